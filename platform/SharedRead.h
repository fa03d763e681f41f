#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What tells a file that changed since it was read: whether it exists, its size and the time
// of its last write (in the system's own units).
struct FileStamp {
  bool exists = false;
  uint64_t size = 0;
  int64_t written = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::wstring& path);

enum class SharedReadResult {
  Read,
  Missing,  // no such file in an existing folder: Windows' "file not found"
  Failed,   // anything else that keeps the file from being read (a missing folder, a folder)
};

// The file's whole content, read while other programs may go on reading, writing or deleting
// it, as the profile functions read an INI file. `bytes` holds what was read.
SharedReadResult ReadShared(const std::wstring& path, std::string& bytes);

}  // namespace platform
