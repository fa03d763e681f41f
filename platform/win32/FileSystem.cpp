/*
 * Answers questions about files, folders and drives, creates and deletes them, and replaces a file
 * in one step. For a replacement, CreateFileBeside opens a temporary file in the target's own
 * folder, the caller fills and closes it, and MoveIntoPlace renames it over the target, which
 * keeps its old content until then. Failures come back as false, -1 or an exception, depending on
 * the function.
 */
#include "platform/FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/win32/Handle.h"
#include "platform/win32/SystemPath.h"

namespace platform {
namespace {

// An empty card reader or disc drive would otherwise ask the user to insert a disk.
class NoDiskPrompts {
 public:
  // The error mode belongs to the thread, so the old one is kept and put back when the guard goes
  // out of scope.
  NoDiskPrompts() { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &oldMode_); }
  ~NoDiskPrompts() { SetThreadErrorMode(oldMode_, nullptr); }
  NoDiskPrompts(const NoDiskPrompts&) = delete;
  NoDiskPrompts& operator=(const NoDiskPrompts&) = delete;

 private:
  DWORD oldMode_ = 0;
};

// Drives count from 1, so 3 gives "C:\". The callers check the range of 1 to 26 first.
std::wstring DriveRoot(int drive) {
  return {static_cast<wchar_t>(L'A' + drive - 1), L':', L'\\'};
}

// Makes a new empty file in `folder` (ending in "\\") under a name of its own, "prcXXXX.tmp" as
// GetTempFileNameW makes them, which takes no folder past MAX_PATH - 14 characters, and keeps
// it open for reading and writing, with no other program let in; the error, if any.
DWORD CreateTemporaryFile(const std::wstring& folder, std::wstring& name, FileHandle& file) {
  // The tick count only picks where to start. The loop then tries each of the 65536 numbers once,
  // wrapping from FFFF to 0000; number 0x1A2B gives "prc1A2B.tmp".
  const unsigned start = GetTickCount();
  for (unsigned tried = 0; tried < 0x10000; ++tried) {
    const unsigned unique = (start + tried) & 0xFFFF;
    name = folder + L"prc";
    for (int shift = 12; shift >= 0; shift -= 4)
      name += L"0123456789ABCDEF"[(unique >> shift) & 15];
    name += L".tmp";
    // CREATE_NEW fails when the name is taken, so testing and claiming it are one step and no
    // other program can slip in between.
    file.Reset(reinterpret_cast<FileHandle::Native>(
        CreateFileW(SystemPath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (file) return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    // Other errors, such as a missing folder or denied access, would come back for every number,
    // so they end the search at once.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
  }
  return ERROR_FILE_EXISTS;
}

}  // namespace

bool FileExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit too: without the first test a
  // missing path would pass as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Works from the end of the path upwards. With only "C:\a" there, "C:\a\b\c" fails as path not
// found, the call for "C:\a\b" makes that folder, and the last line then makes "c".
bool ForceDirectories(const std::wstring& path) {
  std::wstring folder = path;
  while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  if (folder.empty()) return false;
  // Try the folder itself first: when its parent exists, that is the only call.
  if (CreateDirectoryW(SystemPath(folder).c_str(), nullptr)) return true;
  DWORD error = GetLastError();
  // A file of that name gives the same error, so the kind is checked.
  if (error == ERROR_ALREADY_EXISTS) return DirectoryExists(folder);
  if (error != ERROR_PATH_NOT_FOUND) return DirectoryExists(folder);
  size_t cut = folder.find_last_of(L"\\/");
  // No parent is left to make, as in "a" or "\a".
  if (cut == std::wstring::npos || cut == 0) return false;
  std::wstring parent = folder.substr(0, cut);
  if (parent.size() == 2 && parent[1] == L':') return false;  // a missing drive
  if (!ForceDirectories(parent)) return false;
  // Another program may have made the folder since the first try, which counts as success.
  return CreateDirectoryW(SystemPath(folder).c_str(), nullptr) || DirectoryExists(folder);
}

bool RemoveFile(const std::wstring& path) {
  return DeleteFileW(SystemPath(path).c_str()) != 0;
}

void DeleteFileIfExists(const std::wstring& path) {
  if (DeleteFileW(SystemPath(path).c_str())) return;
  const DWORD code = GetLastError();
  // Where the folder is missing the file is missing too, so both errors count as done.
  if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
    throw FileDeleteError(path, code);
}

// A file that is already there is emptied, and the handle is closed again on return.
bool TryCreateEmptyFile(const std::wstring& path) {
  UniqueHandle handle(CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(handle);
}

FileStream CreateFileBeside(const std::wstring& path) {
  // Made full so that a bare name such as "a.txt" also has a folder to put the temporary file in.
  const std::wstring full = FullPath(path);
  // The rename that puts the new file in place would replace a read-only file too.
  const DWORD attributes = GetFileAttributesW(SystemPath(full).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
    throw FileWriteError(path, ERROR_ACCESS_DENIED);
  std::wstring temporary;
  FileHandle file;
  if (const DWORD error = CreateTemporaryFile(FolderOf(full), temporary, file);
      error != ERROR_SUCCESS)
    throw FileWriteError(path, error);
  // The stream goes by the temporary name, which MoveIntoPlace needs later.
  return FileStream(std::move(temporary), std::move(file));
}

// The stream from CreateFileBeside has to be closed before this call: it shares the file with
// nobody, so the rename would fail. On failure the temporary file is deleted and the target stays
// as it was.
void MoveIntoPlace(const std::wstring& temporary, const std::wstring& path) {
  if (MoveFileExW(SystemPath(temporary).c_str(), SystemPath(FullPath(path)).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return;
  // Read before DeleteFileW, which may overwrite it.
  const DWORD error = GetLastError();
  DeleteFileW(SystemPath(temporary).c_str());
  throw FileWriteError(path, error);
}

std::wstring CurrentDirectory() {
  // This size counts the closing null and the second call's length does not: for "C:\a" they are 5
  // and 4.
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring text(size, L'\0');
  DWORD length = GetCurrentDirectoryW(size, text.data());
  text.resize(length);
  return text;
}

std::wstring ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path that was cut short returns the whole buffer size, so 260 of 260 leads to a try with
    // 520. A failure returns 0 and gives an empty path.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: a longer path than the buffer
  }
}

std::wstring ProgramDataFolder(std::wstring_view, std::wstring_view) {
  return FolderOf(ExecutablePath());
}

bool ChangeDirectory(const std::wstring& path) {
  return SetCurrentDirectoryW(path.c_str()) != 0;
}

std::wstring FullPath(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  // A path that the system cannot resolve, the empty one included, comes back unchanged.
  if (size == 0) return path;
  std::wstring text(size, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), size, text.data(), nullptr);
  text.resize(length);
  return text;
}

std::wstring WithSystemSeparators(std::wstring path) {
  return path;
}

bool HasDrives() {
  return true;
}

// Windows' own look-up ignores case, so the path already finds its file and there is nothing to
// choose between.
std::wstring FindIgnoringCase(const std::wstring& path, bool& several) {
  several = false;
  return path;
}

bool DriveRootExists(int drive) {
  if (drive < 1 || drive > 26) return false;
  NoDiskPrompts noPrompts;
  return DirectoryExists(DriveRoot(drive));
}

// The bytes this user may still fill, which a quota can make fewer than the drive has free; -1
// when the drive cannot be asked.
int64_t DiskFree(int drive, const std::wstring&) {
  if (drive < 1 || drive > 26) return -1;
  NoDiskPrompts noPrompts;
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(DriveRoot(drive).c_str(), &available, nullptr, nullptr)) return -1;
  return static_cast<int64_t>(available.QuadPart);
}

std::wstring IncludeTrailingBackslash(std::wstring_view path) {
  std::wstring result(path);
  // Only "\" counts as an ending: "C:/a/" becomes "C:/a/\".
  if (result.empty() || result.back() != L'\\') result += L'\\';
  return result;
}

}  // namespace platform
