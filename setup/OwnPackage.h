#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "package/OneFile.h"
#include "platform/Error.h"
#include "platform/FileStream.h"

namespace setup {

// A one-file package that fails a check: at start (its header, its sizes, setup.ini, the
// texts, what follows the package, or a setup file that cannot be read), or at an entry of
// data.dat whose bytes are not those that the header records. Another copy of the setup file
// is the user's only remedy.
class DamagedSetupFileError : public platform::Error {
 public:
  explicit DamagedSetupFileError(std::wstring_view setupFile, std::wstring_view entryName = {});
};

// A one-file package whose parts before data.dat are checked; data.dat's entries are checked
// as they are installed.
struct OneFilePackage {
  platform::FileStream file;  // the setup file, held open with no writer let in
  package::OneFileHeader header;
  // The parts' bytes, in the text encoding of the header's format; format 2's are valid UTF-8.
  std::string setupIni;
  std::optional<std::string> readMe;  // none when the package has no such text
  std::optional<std::string> license;
  int64_t dataOffset = 0;
};

// What a setup file holds: nullopt when nothing follows the launcher's image but the
// certificate table that its security directory names, a launcher whose package is the
// current folder; otherwise its one-file package. Reads the headers, setup.ini and the texts,
// never data.dat. Throws DamagedSetupFileError for anything else, also for a file that cannot
// be read.
std::optional<OneFilePackage> ReadOwnPackage(platform::FileStream file);
// The same of the running program's own file, opened through its module path.
std::optional<OneFilePackage> OpenOwnPackage();

}  // namespace setup
