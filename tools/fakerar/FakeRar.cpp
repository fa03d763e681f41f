// WinRAR.exe for tests: makes the self-extracting archive the builder asks for, from the
// extractor module Default.SFX beside it, and then deletes the archived files. Any failure
// leaves every file as it was and writes no partial archive.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "package/AnsiText.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tools/fakerar/FakeRar.h"
#include "tools/fakerar/RarCommand.h"
#include "tools/fakerar/SfxFormat.h"

namespace fakerar {
namespace {

// Thrown at any depth with the exit code the process is to end with. WriteArchive catches it only
// to remove its partial file and throws it on; wWinMain turns it into the return value.
struct Failure {
  ExitCode code;
};

// Owns one open handle. The constructor throws when the open fails, so a constructed File holds a
// valid handle. The code given at construction is also the one its reads and writes fail with,
// which lets one class report kBadInput for sources and kWriteFailed for the archive.
class File {
 public:
  File(const std::wstring& path, DWORD access, DWORD disposition, ExitCode failure)
      : handle_(CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr)),
        failure_(failure) {
    if (handle_ == INVALID_HANDLE_VALUE) throw Failure{failure};
  }
  // A copy would close the same handle twice.
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { CloseHandle(handle_); }

  std::string ReadAll() {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) throw Failure{failure_};
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file skips the read and gives an empty string; a short read counts as a failure.
    if (!bytes.empty() &&
        (!ReadFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size()))
      throw Failure{failure_};
    return bytes;
  }
  void Write(const void* data, size_t size) {
    DWORD written = 0;
    if (size > 0 &&
        (!WriteFile(handle_, data, static_cast<DWORD>(size), &written, nullptr) || written != size))
      throw Failure{failure_};
  }

 private:
  HANDLE handle_;
  ExitCode failure_;
};

std::string ReadWhole(const std::wstring& path) {
  // The temporary File closes before this returns. Its share mode does not allow deletion, so a
  // handle left open would make DeleteInputs fail later.
  return File(path, GENERIC_READ, OPEN_EXISTING, kBadInput).ReadAll();
}

// False for a folder as well as for a path that does not exist.
bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

struct Input {
  std::wstring path;  // as listed
  std::wstring name;  // as stored on disk, without its folder (-ep1)
  std::string bytes;
};

// Splits at either line-end character, so CRLF yields an extra empty piece that is skipped. In
// "a.txt\r\nb.txt" the first path ends at 5, the piece at 6 is empty, and the second path starts
// at 7. Contents are loaded here, so an unreadable file stops the run before anything is written
// or deleted.
std::vector<Input> ReadListed(const std::wstring& listPath) {
  const std::wstring list = package::FromAnsi(ReadWhole(listPath));
  std::vector<Input> inputs;
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = list.size();
    std::wstring path = list.substr(start, end - start);
    start = end + 1;
    if (path.empty()) continue;
    WIN32_FIND_DATAW found;
    // The search supplies the file's name as the disk spells it, without the folder. It would also
    // match a wildcard pattern or a folder; the IsFile check below turns both away.
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) throw Failure{kBadInput};
    FindClose(search);
    if (!IsFile(path)) throw Failure{kBadInput};
    inputs.push_back({path, found.cFileName, ReadWhole(path)});
  }
  if (inputs.empty()) throw Failure{kBadInput};
  return inputs;
}

std::wstring ExtractorModule() {
  const std::wstring path = platform::ExecutablePath();
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"Default.SFX";
}

// Everything into a file beside the archive, which then takes the archive's name in one step.
void WriteArchive(const std::wstring& archive, const std::vector<Input>& inputs,
                  const std::string& comment) {
  // Read before the partial file is created, so a missing module leaves nothing to clean up.
  const std::string module = ReadWhole(ExtractorModule());
  const std::wstring partial = archive + L".partial";
  try {
    // Lives inside the try block, so it is closed before the partial file is deleted or renamed;
    // both would fail on the open handle.
    File out(partial, GENERIC_WRITE, CREATE_ALWAYS, kWriteFailed);
    SfxTrailer trailer{};
    uint64_t offset = module.size();
    out.Write(module.data(), module.size());
    // Offsets count from the start of the finished archive. With a module of 1000 bytes, files of
    // 30 and 12 and a comment of 20, filesStart is 1000, commentStart 1042 and directoryStart
    // 1062.
    trailer.filesStart = offset;
    for (const Input& input : inputs) {
      out.Write(input.bytes.data(), input.bytes.size());
      offset += input.bytes.size();
    }
    trailer.commentStart = offset;
    trailer.commentSize = comment.size();
    out.Write(comment.data(), comment.size());
    trailer.directoryStart = offset + comment.size();
    // Must keep the order of the data above: an entry stores a size but no offset, and the
    // extractor adds up sizes to find each file.
    for (const Input& input : inputs) {
      const SfxEntry entry{input.bytes.size(), static_cast<uint32_t>(input.name.size())};
      out.Write(&entry, sizeof entry);
      out.Write(input.name.data(), input.name.size() * sizeof(wchar_t));
    }
    trailer.fileCount = static_cast<uint32_t>(inputs.size());
    std::copy(std::begin(kSfxMagic), std::end(kSfxMagic), trailer.magic);
    // Comes last, because the extractor finds it by counting back from the end of its own file.
    out.Write(&trailer, sizeof trailer);
  } catch (const Failure&) {
    DeleteFileW(partial.c_str());
    throw;
  }
  // Up to this call an archive already there is untouched, and a failed rename leaves it in place.
  if (!MoveFileExW(partial.c_str(), archive.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(partial.c_str());
    throw Failure{kWriteFailed};
  }
}

// -df: only once the archive holds them.
ExitCode DeleteInputs(const std::vector<Input>& inputs) {
  ExitCode result = kDone;
  for (const Input& input : inputs) {
    // Goes on after a failure, so one locked file does not keep the others from being deleted.
    if (!DeleteFileW(input.path.c_str())) result = kDeleteFailed;
  }
  return result;
}

std::wstring FailureMode() {
  wchar_t value[32] = {};
  const DWORD length = GetEnvironmentVariableW(kFailVariable, value, 32);
  // An unset variable has length 0 and gives an empty mode. A value too long for the buffer
  // returns the size it needs, which is 32 or more, and counts as no mode too.
  return length < 32 ? std::wstring(value, length) : std::wstring();
}

bool IsSet(const wchar_t* variable) {
  // With no buffer the call returns the size needed including the terminator: 0 when unset, 1 when
  // set but empty, more when there is text.
  return GetEnvironmentVariableW(variable, nullptr, 0) > 1;
}

std::wstring ArchivePath(const std::wstring& named) {
  const bool asNamed = platform::EndsWithText(named, L".exe") || !IsSet(kAddExeVariable);
  return asNamed ? named : named + L".exe";
}

// Reads all input before the first write or delete. The command is parsed before the failure mode
// is looked at, so a malformed one gives kBadCommand even in "exit" mode.
ExitCode Run() {
  const std::optional<RarCommand> command = ParseRarCommand(ArgumentsOf(GetCommandLineW()));
  if (!command) return kBadCommand;
  const std::wstring mode = FailureMode();
  if (mode == L"exit") return kToldToFail;
  if (!IsFile(command->icon)) return kNoIcon;
  const std::string comment = ReadWhole(command->comment);
  const std::vector<Input> inputs = ReadListed(command->list);
  const std::wstring archive = ArchivePath(command->archive);
  // Tests the final name, after any ".exe" has been added.
  if (mode == L"exists" && GetFileAttributesW(archive.c_str()) != INVALID_FILE_ATTRIBUTES)
    return kArchiveExists;
  if (mode == L"nodata") {
    // The deletion result is ignored on purpose of this mode: it reports success whatever
    // happened.
    DeleteInputs(inputs);
    return kDone;
  }
  WriteArchive(archive, inputs, comment);
  // Reached only with the archive in place, since WriteArchive throws on failure.
  return DeleteInputs(inputs);
}

}  // namespace
}  // namespace fakerar

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    return fakerar::Run();
  } catch (const fakerar::Failure& failure) {
    return failure.code;
  }
}
