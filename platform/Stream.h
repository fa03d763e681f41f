#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A byte stream whose reads and writes move their full count or throw.
class Stream {
 public:
  virtual ~Stream() = default;
  virtual void ReadBuffer(void* buffer, size_t count) = 0;
  virtual void WriteBuffer(const void* buffer, size_t count) = 0;
  virtual int64_t Position() const = 0;
  virtual int64_t Size() const = 0;
};

}  // namespace platform
