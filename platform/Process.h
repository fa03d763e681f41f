#pragma once

#include <windows.h>

#include "platform/Handle.h"

namespace platform {

// A started program, known by its process handle.
class Process {
 public:
  explicit Process(UniqueHandle handle) : handle_(std::move(handle)) {}

  // Sleeps until the process has ended.
  void WaitForEnd() const;
  DWORD ExitCode() const;
  // For a wait that also serves a window's messages.
  HANDLE Handle() const { return handle_.Get(); }

 private:
  UniqueHandle handle_;
};

}  // namespace platform
