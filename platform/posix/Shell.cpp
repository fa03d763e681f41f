/*
 * Reports that Windows programs cannot start here and refuses each ShellOpen with an ENOEXEC
 * exception.
 */
#include "platform/Shell.h"

#include <cerrno>

namespace platform {

bool StartsWindowsPrograms() {
  return false;
}

void PrepareShellStart() {}

Process ShellOpen(const std::wstring& program, const std::wstring&, const std::wstring&) {
  throw ShellStartError(program, ENOEXEC);
}

}  // namespace platform
