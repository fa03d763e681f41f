/*
 * Reads a whole file while other programs may have it open, and stamps a path with its size and
 * write time so that a change can be noticed. Each call opens or asks afresh and keeps no handle.
 */
#include "platform/SharedRead.h"

#include <windows.h>

#include "platform/win32/Handle.h"
#include "platform/win32/SystemPath.h"

namespace platform {

FileStamp StampOf(const std::wstring& path) {
  FileStamp stamp;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data)) {
    stamp.exists = true;
    stamp.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // Counts steps of 100 ns from the start of 1601.
    stamp.written =
        static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                             data.ftLastWriteTime.dwLowDateTime);
  }
  return stamp;
}

SharedReadResult ReadShared(const std::wstring& path, std::string& bytes) {
  bytes.clear();
  // Sharing everything lets the open succeed beside a program that is writing the file, unless
  // that program itself refuses readers.
  const UniqueHandle file(CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // A missing folder gives ERROR_PATH_NOT_FOUND and so counts as Failed, not Missing.
  if (!file)
    return GetLastError() == ERROR_FILE_NOT_FOUND ? SharedReadResult::Missing
                                                  : SharedReadResult::Failed;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size)) return SharedReadResult::Failed;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD done = 0;
  // An empty file skips the read, and done stays 0.
  if (!bytes.empty() &&
      !ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr)) {
    bytes.clear();
    return SharedReadResult::Failed;
  }
  // A file that another program shortened meanwhile: what it still holds.
  bytes.resize(done);
  return SharedReadResult::Read;
}

}  // namespace platform
