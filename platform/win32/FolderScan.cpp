/*
 * Lists a folder entry by entry through a callback, measures a file, and identifies a folder by
 * its volume and file index, so that two paths to the same folder can be recognised. System errors
 * come back as codes, never as exceptions, and each handle is closed by its owner when the
 * function returns.
 */
#include "platform/FolderScan.h"

#include <windows.h>

#include "platform/FileSystem.h"
#include "platform/win32/Handle.h"
#include "platform/win32/SystemPath.h"

namespace platform {
namespace {

// Owns a FindFirstFileExW search.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  ~FindHandle() {
    // A search handle needs FindClose, so UniqueHandle, which calls CloseHandle, cannot own it.
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

bool IsDotName(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

}  // namespace

ErrorCode ListFolder(const std::wstring& folder,
                     const std::function<void(const FolderEntry& entry)>& found) {
  WIN32_FIND_DATAW data;
  // The basic level leaves out the short 8.3 names and the large fetch asks for more entries at a
  // time, which both speed up long listings.
  FindHandle search(FindFirstFileExW(SystemPath(IncludeTrailingBackslash(folder) + L"*").c_str(),
                                     FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
  if (!search.Valid()) {
    // A drive root has no "." entry: an empty one finds nothing at all.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;
  }
  // One entry serves the whole listing, so the callback has to copy what it wants to keep.
  FolderEntry entry;
  do {
    // In a do loop, continue still runs the condition, so the search moves on.
    if (IsDotName(data.cFileName)) continue;
    entry.name = data.cFileName;
    entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // The two halves make one number: high 1 and low 5 give 4294967301.
    entry.size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    found(entry);
  } while (FindNextFileW(search.Get(), &data));
  // The loop also ends when the search fails midway. The callback has then already received the
  // entries before the failure, and the error tells that the list is incomplete.
  const DWORD error = GetLastError();
  return error == ERROR_NO_MORE_FILES ? 0 : error;
}

bool MeasureFile(const std::wstring& path, int64_t& size, ErrorCode& error) {
  // Opened without sharing, so a file that another program has open for reading or writing gives
  // an error instead of a size.
  UniqueHandle file(CreateFileW(SystemPath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER length;
  if (!file || !GetFileSizeEx(file.Get(), &length)) {
    error = GetLastError();
    return false;
  }
  size = length.QuadPart;
  return true;
}

std::optional<FolderId> IdentifyFolder(const std::wstring& path, ErrorCode& error) {
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. Links are followed, so a link
  // to a folder gets the identity of its target.
  UniqueHandle folder(CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!folder || !GetFileInformationByHandle(folder.Get(), &info)) {
    error = GetLastError();
    return std::nullopt;
  }
  return FolderId{info.dwVolumeSerialNumber,
                  (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace platform
