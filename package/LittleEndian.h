#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace package {

// The unsigned number of `size` bytes (at most 8) at `offset`, lowest byte first, as PE headers
// and the one-file header store their fields. The caller has checked the bounds.
inline uint64_t ReadLittleEndian(std::span<const std::byte> bytes, size_t offset, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
  return value;
}

}  // namespace package
