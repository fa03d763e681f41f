#include "platform/Process.h"

#include <cerrno>

namespace platform {

// ShellOpen starts no program on POSIX, so that no process is ever held here.
Process::~Process() = default;

void Process::WaitForEnd() const {}

uint32_t Process::ExitCode() const {
  throw Error(SystemMessage(ECHILD));
}

}  // namespace platform
