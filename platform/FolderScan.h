#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Error.h"

namespace platform {

// One entry of a folder's listing.
struct FolderEntry {
  std::wstring name;
  bool folder = false;  // a folder, or a link that leads to one
  bool link = false;    // a symbolic link, a junction or another reparse point
  int64_t size = 0;     // a file's length as the listing gives it: a link's own on Windows
  // A name that the system gave in bytes that are not UTF-8 (POSIX): `name` then shows them
  // with U+FFFD in place of each wrong byte, and opens nothing.
  bool nameNotUtf8 = false;
  // Another entry of the folder has the same name but for its letter case (POSIX), which
  // Windows could not hold beside it.
  bool caseTwin = false;
  // Neither a file nor a folder, links followed (POSIX): a named pipe, a socket or a device,
  // found without opening it. The code of its refusal (CauseOf tells which); 0 for the rest.
  ErrorCode notAFile = 0;
};

// Calls `found` for every entry of the folder but "." and "..": on Windows in the order of the
// system's listing, on POSIX, whose listings have no order, in upper-case ordinal order
// (CompareText) as NTFS lists them. `found` may list further folders meanwhile. Returns 0 when
// the listing came to its end, else the error that stopped it.
ErrorCode ListFolder(const std::wstring& folder,
                     const std::function<void(const FolderEntry& entry)>& found);

// The length of a file opened as the build opens it, links followed; false with the error
// that prevents that. On POSIX a named pipe, a socket or a device is refused unopened.
bool MeasureFile(const std::wstring& path, int64_t& size, ErrorCode& error);

// Two paths lead to one folder when volume (device) and file index (inode) agree.
struct FolderId {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FolderId&) const = default;
};

// The folder that `path` leads to, links followed; nothing, with the error, when it cannot
// be asked.
std::optional<FolderId> IdentifyFolder(const std::wstring& path, ErrorCode& error);

}  // namespace platform
