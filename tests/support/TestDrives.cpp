/*
 * Reads the roots of the prepared test drives from environment variables, each ending in a
 * backslash.
 */
#include "tests/support/TestDrives.h"

#include <windows.h>

namespace testsupport {

namespace {

std::optional<std::wstring> RootFromVariable(const wchar_t* name) {
  wchar_t value[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
  // Zero means unset or empty; MAX_PATH or more means the value did not fit.
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  std::wstring root(value, length);
  if (root.back() != L'\\') root += L'\\';
  return root;
}

}  // namespace

std::optional<std::wstring> FullDiskRoot() {
  return RootFromVariable(L"PARCELO_FULL_DISK");
}

std::optional<std::wstring> NetworkShareRoot() {
  return RootFromVariable(L"PARCELO_UNC_SHARE");
}

}  // namespace testsupport
