#pragma once

#include <utility>

#include "platform/Error.h"

namespace platform {

// A started program, known by its process handle (a HANDLE on Windows), which it owns.
class Process {
 public:
  explicit Process(void* handle) : handle_(handle) {}
  Process(Process&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Process& operator=(Process&&) = delete;
  Process(const Process&) = delete;
  ~Process();

  // Sleeps until the process has ended.
  void WaitForEnd() const;
  uint32_t ExitCode() const;
  // For a wait that also serves a window's messages.
  void* Handle() const { return handle_; }

 private:
  void* handle_;
};

}  // namespace platform
