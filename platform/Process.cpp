/*
 * Waits for a program without a time limit and reads its exit code, which is STILL_ACTIVE until it
 * ends.
 */
#include "platform/Process.h"

#include "platform/Error.h"

namespace platform {

void Process::WaitForEnd() const {
  if (WaitForSingleObject(handle_.Get(), INFINITE) == WAIT_FAILED)
    throw Error(SystemMessage(GetLastError()));
}

DWORD Process::ExitCode() const {
  DWORD code = 0;
  if (!GetExitCodeProcess(handle_.Get(), &code)) throw Error(SystemMessage(GetLastError()));
  return code;
}

}  // namespace platform
