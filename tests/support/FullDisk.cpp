/*
 * Reads the drive from the environment and ends it with a backslash: "T:" and "T:\" both give
 * "T:\".
 */
#include "tests/support/FullDisk.h"

#include <windows.h>

namespace testsupport {

std::optional<std::wstring> FullDiskRoot() {
  wchar_t drive[16];
  DWORD length = GetEnvironmentVariableW(L"PARCELO_FULL_DISK", drive, 16);
  if (length == 0 || length >= 16) return std::nullopt;
  std::wstring root(drive, length);
  if (root.back() != L'\\') root += L'\\';
  return root;
}

}  // namespace testsupport
