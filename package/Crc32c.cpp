#include "package/Crc32c.h"

#include <cpuid.h>
#include <nmmintrin.h>

#include <cstring>

namespace package {
namespace {

constexpr uint32_t kPolynomial = 0x82F63B78;  // reflected

// Built on first use rather than stored: 1 KB less in the launcher's file.
uint32_t table[256];

void FillTable() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ (kPolynomial & (0u - (value & 1)));
    table[i] = value;
  }
}

uint32_t TableUpdate(uint32_t state, const unsigned char* bytes, size_t size) {
  if (table[1] == 0) FillTable();
  for (size_t i = 0; i < size; ++i) state = table[(state ^ bytes[i]) & 0xFF] ^ (state >> 8);
  return state;
}

__attribute__((target("sse4.2"))) uint32_t InstructionUpdate(uint32_t state,
                                                              const unsigned char* bytes,
                                                              size_t size) {
  uint64_t wide = state;
  for (; size >= 8; bytes += 8, size -= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    wide = _mm_crc32_u64(wide, word);
  }
  state = static_cast<uint32_t>(wide);
  for (; size > 0; ++bytes, --size) state = _mm_crc32_u8(state, *bytes);
  return state;
}

bool HasInstruction() {
  unsigned eax, ebx, ecx, edx;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_SSE4_2) != 0;
}

// 0: not asked yet, 1: the instruction, 2: the table.
int mode = 0;

}  // namespace

bool Crc32cInstructionAvailable() { return HasInstruction(); }

void UseCrc32cInstruction(bool use) { mode = use && HasInstruction() ? 1 : 2; }

uint32_t Crc32c(uint32_t crc, const void* data, size_t size) {
  if (mode == 0) UseCrc32cInstruction(true);
  auto bytes = static_cast<const unsigned char*>(data);
  uint32_t state = ~crc;
  state = mode == 1 ? InstructionUpdate(state, bytes, size) : TableUpdate(state, bytes, size);
  return ~state;
}

}  // namespace package
