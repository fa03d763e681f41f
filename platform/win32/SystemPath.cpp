/*
 * Builds the form of a path that file calls take, without checking that the path exists.
 */
#include "platform/win32/SystemPath.h"

#include <windows.h>

#include "platform/FileSystem.h"

namespace platform {

std::wstring SystemPath(std::wstring path) {
  constexpr size_t kPlainLimit = MAX_PATH - 12;
  if (path.size() < kPlainLimit || path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\"))
    return path;
  std::wstring full = FullPath(path);
  // Resolving ".." may have made the path short enough.
  if (full.size() < kPlainLimit) return full;
  if (full.starts_with(L"\\\\")) return full.replace(0, 2, L"\\\\?\\UNC\\");
  return full.insert(0, L"\\\\?\\");
}

}  // namespace platform
