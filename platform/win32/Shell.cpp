#include "platform/Shell.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include "platform/Error.h"

namespace platform {

bool StartsWindowsPrograms() {
  return true;
}

void PrepareShellStart() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
}

Process ShellOpen(const std::wstring& program, const std::wstring& parameters,
                  const std::wstring& directory) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = program.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = directory.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) throw ShellStartError(program, GetLastError());
  // A document handed to a running program over DDE has no process of its own to wait for.
  if (info.hProcess == nullptr) throw ShellStartError(program, ERROR_INVALID_HANDLE);
  return Process(info.hProcess);
}

}  // namespace platform
