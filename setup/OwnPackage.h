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
// texts, what follows the package), or at an entry of data.dat whose bytes are not those that
// the header records. Another copy of the setup file is the user's only remedy.
class DamagedSetupFileError : public platform::Error {
 public:
  explicit DamagedSetupFileError(std::wstring_view setupFile, std::wstring_view entryName = {});
};

// A setup file that the system would not open or read, with its reason: nothing says that it
// is damaged.
class UnreadableSetupFileError : public platform::Error {
 public:
  UnreadableSetupFileError(std::wstring_view setupFile, platform::ErrorCode code);
};

// A one-file package whose setup file another program holds open for writing: its bytes could
// change while they are installed. The reason is the system's for the first open.
class HeldSetupFileError : public platform::Error {
 public:
  HeldSetupFileError(std::wstring_view setupFile, platform::ErrorCode code);
};

// A one-file package whose parts before data.dat are checked; data.dat's entries are all
// checked when the installation starts, before anything is written.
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
// never data.dat. Throws DamagedSetupFileError for anything else, UnreadableSetupFileError
// for a read that the system refused.
std::optional<OneFilePackage> ReadOwnPackage(platform::FileStream file);
// The same of the setup file at `path`, held open with no writer let in. When another program
// already writes to it, it is read again with that program let in: a launcher of a folder
// package needs nothing more of its file and goes on, a one-file package is refused with
// HeldSetupFileError. A file that cannot be opened otherwise gives UnreadableSetupFileError.
std::optional<OneFilePackage> OpenSetupFile(const std::wstring& path);
// The running program's own file, through its module path.
std::optional<OneFilePackage> OpenOwnPackage();

}  // namespace setup
