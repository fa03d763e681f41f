// Default.SFX of the stand-in archiver: the front of every self-extracting archive it makes.
// Reads the files and the script appended to its own executable, asks the script's question,
// unpacks into a fresh folder under the temporary folder, runs the script's program there
// and removes the folder again.
#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "package/AnsiText.h"
#include "platform/FileSystem.h"
#include "tools/fakerar/SfxFormat.h"

namespace fakerar {
namespace {

enum SfxExit : DWORD {
  kBadArchive = 90,    // no trailer, or a part of the archive cannot be read
  kBadScript = 91,     // a command the stand-in does not know, or one missing
  kUnpackFailed = 92,  // the temporary folder or a file in it could not be written
  kStartFailed = 93,   // the Setup= program could not be started
};

// Carries the exit code up to wWinMain; Run catches it on the way to remove the temporary folder.
struct Failure {
  DWORD code;
};

// Once ParseScript returns, title and program are not empty; the question may be.
struct Script {
  std::wstring question;
  std::wstring title;
  std::wstring program;
};

struct Packed {
  std::wstring name;
  std::string bytes;
};

// Holds the running executable open for reading as long as it lives. As the constructor throws on
// a failed open, the destructor sees only valid handles.
class Self {
 public:
  Self() {
    handle_ = CreateFileW(platform::ExecutablePath().c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) throw Failure{kBadArchive};
  }
  Self(const Self&) = delete;
  Self& operator=(const Self&) = delete;
  ~Self() { CloseHandle(handle_); }

  // Reads exactly `size` bytes at an absolute offset. A range that runs past the end of the file
  // comes back short and is reported as kBadArchive; size 0 only moves the file pointer.
  void Read(uint64_t offset, void* into, size_t size) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD read = 0;
    if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) ||
        (size > 0 &&
         (!ReadFile(handle_, into, static_cast<DWORD>(size), &read, nullptr) || read != size)))
      throw Failure{kBadArchive};
  }
  std::string Read(uint64_t offset, uint64_t size) {
    std::string bytes(static_cast<size_t>(size), '\0');
    Read(offset, bytes.data(), bytes.size());
    return bytes;
  }
  uint64_t Size() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) throw Failure{kBadArchive};
    return static_cast<uint64_t>(size.QuadPart);
  }

 private:
  HANDLE handle_;
};

// "text" at `at`; moves `at` past the closing quote.
std::wstring QuotedAt(const std::wstring& text, size_t& at) {
  if (at >= text.size() || text[at] != L'"') throw Failure{kBadScript};
  const size_t end = text.find(L'"', at + 1);
  if (end == std::wstring::npos) throw Failure{kBadScript};
  // In "a","b" with `at` 0 the closing quote is at 2, so the piece is one character long and `at`
  // becomes 3, on the comma.
  std::wstring piece = text.substr(at + 1, end - at - 1);
  at = end + 1;
  return piece;
}

// Silent=1, Setup=NAME (quoted or not) and TempMode="question","title"; ";" starts a remark.
Script ParseScript(const std::wstring& comment) {
  Script script;
  bool silent = false;
  // Either line-end character ends a line; the empty piece between CR and LF is skipped below.
  for (size_t start = 0; start < comment.size();) {
    size_t end = comment.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = comment.size();
    const std::wstring line = comment.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == L';') continue;
    const size_t equals = line.find(L'=');
    if (equals == std::wstring::npos) throw Failure{kBadScript};
    const std::wstring key = line.substr(0, equals);
    std::wstring value = line.substr(equals + 1);
    if (key == L"Silent" && value == L"1") {
      silent = true;
    } else if (key == L"Setup" && !value.empty()) {
      size_t at = 0;
      script.program = value[0] == L'"' ? QuotedAt(value, at) : value;
      // `at` stays 0 for an unquoted name, which is taken whole. For a quoted one it must have
      // reached the end, so text after the closing quote is refused.
      if (at != 0 && at != value.size()) throw Failure{kBadScript};
    } else if (key == L"TempMode") {
      size_t at = 0;
      script.question = QuotedAt(value, at);
      // The comma must follow the first closing quote directly; at++ steps over it to the title's
      // opening quote.
      if (at >= value.size() || value[at++] != L',') throw Failure{kBadScript};
      script.title = QuotedAt(value, at);
      if (at != value.size()) throw Failure{kBadScript};
    } else {
      // Also reached by Silent with a value other than 1 and by Setup with no value.
      throw Failure{kBadScript};
    }
  }
  // This extractor has no window of its own and unpacks only into a temporary folder.
  if (!silent || script.title.empty() || script.program.empty()) throw Failure{kBadScript};
  return script;
}

// Creating the folder is itself the test for a free name: CreateDirectoryW fails when the name is
// taken, so success means the folder is new. Only a taken name is worth another try; a different
// error ends the loop at once.
std::wstring FreshTemporaryFolder() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) throw Failure{kUnpackFailed};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // "RarSFX" and eight hex digits make 14 characters, 15 with the terminator.
    wchar_t name[16];
    wsprintfW(name, L"RarSFX%08X", random());
    // GetTempPathW ends the path with a backslash, so the name is appended directly.
    const std::wstring folder = std::wstring(temp, length) + name;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw Failure{kUnpackFailed};
}

// Empties the folder depth first, since RemoveDirectoryW removes only an empty one. Failures are
// passed over: what cannot be deleted stays, and the exit code does not change.
void RemoveFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // Following these two would recurse into the same folder again or climb out of it.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveFolder(path);
      } else {
        // DeleteFileW refuses a read-only file, and the program that ran here may have left one.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    // An open search handle keeps the folder in use, so it is closed before the folder is removed.
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

void Unpack(const std::vector<Packed>& files, const std::wstring& folder) {
  for (const Packed& file : files) {
    // CREATE_NEW fails if the name is already there, so two entries with the same name end in
    // kUnpackFailed instead of one overwriting the other.
    HANDLE out = CreateFileW((folder + L"\\" + file.name).c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) throw Failure{kUnpackFailed};
    DWORD written = 0;
    const bool ok = file.bytes.empty() ||
                    (WriteFile(out, file.bytes.data(), static_cast<DWORD>(file.bytes.size()),
                               &written, nullptr) &&
                     written == file.bytes.size());
    // Closed before the throw: the file is opened without sharing, and RemoveFolder could not
    // delete it while the handle is open.
    CloseHandle(out);
    if (!ok) throw Failure{kUnpackFailed};
  }
}

DWORD RunIn(const std::wstring& folder, const std::wstring& program) {
  const std::wstring path = folder + L"\\" + program;
  // The quotes keep a path with blanks together as one argument. The string is not const because
  // CreateProcessW may write to the command line buffer.
  std::wstring commandLine = L"\"" + path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process))
    throw Failure{kStartFailed};
  CloseHandle(process.hThread);
  // Blocks until the program ends, because the caller removes the folder right after. Only this
  // process is waited for, not others it starts.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = kStartFailed;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return code;
}

// Reads every file and checks the script before asking the question, so a damaged archive or a bad
// script fails without a dialog and without touching the disk.
DWORD Run() {
  Self self;
  SfxTrailer trailer;
  const uint64_t size = self.Size();
  // Keeps the subtraction below from wrapping around. The packed trailer takes 44 bytes, so in a
  // file of 1000 it is read at 956.
  if (size < sizeof trailer) throw Failure{kBadArchive};
  self.Read(size - sizeof trailer, &trailer, sizeof trailer);
  if (!std::equal(std::begin(kSfxMagic), std::end(kSfxMagic), trailer.magic))
    throw Failure{kBadArchive};

  std::vector<Packed> files;
  uint64_t directory = trailer.directoryStart;
  // Two cursors advance together, one through the directory and one through the data. Files of 30
  // and 12 bytes starting at 1000 are read at 1000 and 1030, while the directory cursor moves 12
  // bytes for each entry plus two for each character of its name.
  uint64_t data = trailer.filesStart;
  for (uint32_t i = 0; i < trailer.fileCount; ++i) {
    SfxEntry entry;
    self.Read(directory, &entry, sizeof entry);
    directory += sizeof entry;
    std::wstring name(entry.nameLength, L'\0');
    self.Read(directory, name.data(), name.size() * sizeof(wchar_t));
    directory += name.size() * sizeof(wchar_t);
    files.push_back({name, self.Read(data, entry.size)});
    data += entry.size;
  }
  const Script script =
      ParseScript(package::FromAnsi(self.Read(trailer.commentStart, trailer.commentSize)));

  // Any answer but Yes leaves before the temporary folder is created, so there is nothing to
  // remove.
  if (MessageBoxW(nullptr, script.question.c_str(), script.title.c_str(),
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return ERROR_CANCELLED;
  const std::wstring folder = FreshTemporaryFolder();
  DWORD code = 0;
  try {
    Unpack(files, folder);
    code = RunIn(folder, script.program);
  } catch (const Failure&) {
    // Clears away a half-unpacked folder, or a full one whose program did not start, and then
    // passes the code on.
    RemoveFolder(folder);
    throw;
  }
  RemoveFolder(folder);
  return code;
}

}  // namespace
}  // namespace fakerar

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    // The program's own exit code goes through unchanged.
    return static_cast<int>(fakerar::Run());
  } catch (const fakerar::Failure& failure) {
    return static_cast<int>(failure.code);
  }
}
