#pragma once

#include <windows.h>

#include "platform/Handle.h"

namespace platform {

// A started program, known by its process handle.
class Process {
 public:
  explicit Process(UniqueHandle handle) : handle_(std::move(handle)) {}

  // Sleeps until the process has ended (true) or input for this thread's windows is waiting
  // in its queue (false), including input that was already there before the call.
  bool WaitForEndOrInput() const;
  DWORD ExitCode() const;

 private:
  UniqueHandle handle_;
};

}  // namespace platform
