#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/IniReader.h"
#include "platform/Error.h"
#include "setup/InstallView.h"

namespace setup {

// The page number of the installation page.
inline constexpr uint8_t kInstallPage = 6;

class FileWriters;

// A data.dat that does not hold exactly what setup.ini describes: its length differs from
// FileSize (found before anything is written), or bytes are left after the last entry.
class DamagedPackageError : public platform::Error {
 public:
  explicit DamagedPackageError(std::wstring_view dataPath);
};

// Cuts every entry of data.dat in `startDirectory` into the folder that `folderText` names,
// under its relative name from `setupIni`, creating missing folders on the way, and leaves
// the page in its completion state. Sets `pageNumber` to kInstallPage first.
//
// The window's thread reads, checks and shows every entry in order and decides; `writers`
// create, write and close the files. Every failure throws the platform's error of the
// earliest entry that failed, once no writer runs: the entries before it are complete, no
// file of it stays, a later one is complete or absent.
void Install(const std::wstring& startDirectory, package::IniReader& setupIni,
             const std::wstring& folderText, uint8_t& pageNumber, InstallView& view,
             FileWriters& writers);
// The same with the writers that suit the machine.
void Install(const std::wstring& startDirectory, package::IniReader& setupIni,
             const std::wstring& folderText, uint8_t& pageNumber, InstallView& view);

}  // namespace setup
