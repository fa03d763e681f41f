#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace package {

// CRC-32C (Castagnoli) as the one-file package stores it: Crc32c(0, "123456789", 9) is
// 0xE3069283. `crc` is the value of the bytes before, so a stream is checked piece by piece:
// crc = Crc32c(crc, piece, size).
uint32_t Crc32c(uint32_t crc, const void* data, size_t size);

// The CRC32C of a whole text of bytes.
inline uint32_t Crc32cOf(std::string_view bytes) {
  return Crc32c(0, bytes.data(), bytes.size());
}

// Whether the processor's SSE4.2 crc32 instruction serves Crc32c; tests force the table with
// UseCrc32cInstruction(false) and compare.
bool Crc32cInstructionAvailable();
void UseCrc32cInstruction(bool use);

}  // namespace package
