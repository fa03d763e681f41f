#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "package/IniReader.h"
#include "platform/Error.h"
#include "platform/FileStream.h"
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

// data.dat as the installation reads it, front to back: a file of the package folder, or the
// part of a one-file package's setup file that holds it, whose entries carry their CRC32C.
struct PackageData {
  platform::FileStream& file;
  int64_t offset = 0;
  int64_t size = 0;
  // A one-file package's, one per entry; every entry is checked before anything is written,
  // and the damage reported is the setup file's (DamagedSetupFileError).
  const std::vector<uint32_t>* entryCrcs = nullptr;
};

// Cuts every entry of `data` into the folder that `folderText` names, under its relative
// name from `setupIni`, creating missing folders on the way, and leaves the page in its
// completion state. Sets `pageNumber` to kInstallPage first.
//
// The window's thread checks a one-file package's entries first, then reads and shows every
// entry in order and decides; `writers` create, write and close the files. Every failure
// throws the platform's error of the earliest entry that failed, once no writer runs: the
// entries before it are complete, no file of it stays, a later one is complete or absent.
void Install(const PackageData& data, package::IniReader& setupIni, const std::wstring& folderText,
             uint8_t& pageNumber, InstallView& view, FileWriters& writers);
// The same with the writers that suit the machine.
void Install(const PackageData& data, package::IniReader& setupIni, const std::wstring& folderText,
             uint8_t& pageNumber, InstallView& view);
// The data.dat of the package folder `startDirectory`.
void Install(const std::wstring& startDirectory, package::IniReader& setupIni,
             const std::wstring& folderText, uint8_t& pageNumber, InstallView& view,
             FileWriters& writers);
void Install(const std::wstring& startDirectory, package::IniReader& setupIni,
             const std::wstring& folderText, uint8_t& pageNumber, InstallView& view);

}  // namespace setup
