/*
 * Waits for a started process through the handle it owns. ExitCode belongs after WaitForEnd, since
 * a running process gives STILL_ACTIVE, 259, instead.
 */
#include "platform/Process.h"

#include <windows.h>

namespace platform {

Process::~Process() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

void Process::WaitForEnd() const {
  if (WaitForSingleObject(handle_, INFINITE) == WAIT_FAILED)
    throw Error(SystemMessage(GetLastError()));
}

uint32_t Process::ExitCode() const {
  DWORD code = 0;
  if (!GetExitCodeProcess(handle_, &code)) throw Error(SystemMessage(GetLastError()));
  return code;
}

}  // namespace platform
