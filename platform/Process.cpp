#include "platform/Process.h"

#include "platform/Error.h"

namespace platform {

bool Process::WaitForEndOrInput() const {
  HANDLE handle = handle_.Get();
  const DWORD result =
      MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (result == WAIT_FAILED) throw Error(SystemMessage(GetLastError()));
  return result == WAIT_OBJECT_0;
}

DWORD Process::ExitCode() const {
  DWORD code = 0;
  if (!GetExitCodeProcess(handle_.Get(), &code)) throw Error(SystemMessage(GetLastError()));
  return code;
}

}  // namespace platform
