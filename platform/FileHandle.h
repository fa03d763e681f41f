#pragma once

#include <cstdint>
#include <utility>

namespace platform {

// Owns an open file of the system: a HANDLE on Windows, a descriptor on POSIX, kept as a
// number so that the headers above the platform name neither. -1 is no file on both.
class FileHandle {
 public:
  using Native = intptr_t;
  static constexpr Native kNone = -1;

  FileHandle() = default;
  explicit FileHandle(Native native) : native_(native) {}
  FileHandle(FileHandle&& other) noexcept : native_(std::exchange(other.native_, kNone)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.native_, kNone));
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Reset(); }

  Native Get() const { return native_; }
  explicit operator bool() const { return native_ != kNone; }
  Native Release() { return std::exchange(native_, kNone); }
  // Closes the file it holds, if any, and takes `native`.
  void Reset(Native native = kNone);

 private:
  Native native_ = kNone;
};

}  // namespace platform
