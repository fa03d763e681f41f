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

// The instruction takes three times as long to give its result as to take the next one, so
// three lanes of kLane bytes run side by side; the CRC of the first lane is then carried over
// the next lane's bytes by one operator ("append kLane zero bytes", linear over GF(2)),
// tabled byte by byte, and joined with the next lane's CRC by XOR.
constexpr size_t kLane = 4096;
static_assert((kLane & (kLane - 1)) == 0, "the operator is made by squaring");
uint32_t laneShift[4][256];

uint32_t MatrixTimes(const uint32_t* matrix, uint32_t vector) {
  uint32_t sum = 0;
  for (; vector; vector >>= 1, ++matrix)
    if (vector & 1) sum ^= *matrix;
  return sum;
}

void MatrixSquare(uint32_t* square, const uint32_t* matrix) {
  for (int n = 0; n < 32; ++n) square[n] = MatrixTimes(matrix, matrix[n]);
}

void FillLaneShift() {
  uint32_t odd[32], even[32];
  odd[0] = kPolynomial;  // one zero bit
  for (int n = 1; n < 32; ++n) odd[n] = 1u << (n - 1);
  MatrixSquare(even, odd);  // two
  MatrixSquare(odd, even);  // four
  // Squared in turns from one zero byte up to kLane of them, which ends in `even`.
  for (size_t bytes = 1;; bytes *= 4) {
    MatrixSquare(even, odd);
    if (bytes == kLane) break;
    MatrixSquare(odd, even);
    if (bytes * 2 == kLane) {
      std::memcpy(even, odd, sizeof even);
      break;
    }
  }
  for (uint32_t n = 0; n < 256; ++n)
    for (int k = 0; k < 4; ++k) laneShift[k][n] = MatrixTimes(even, n << (8 * k));
}

uint32_t ShiftOverLane(uint32_t state) {
  return laneShift[0][state & 0xFF] ^ laneShift[1][(state >> 8) & 0xFF] ^
         laneShift[2][(state >> 16) & 0xFF] ^ laneShift[3][state >> 24];
}

__attribute__((target("sse4.2"))) uint32_t InstructionUpdate(uint32_t state,
                                                             const unsigned char* bytes,
                                                             size_t size) {
  uint64_t wide = state;
  for (; size >= 3 * kLane; bytes += 3 * kLane, size -= 3 * kLane) {
    uint64_t second = 0, third = 0;
    for (size_t at = 0; at < kLane; at += 8) {
      uint64_t words[3];
      std::memcpy(&words[0], bytes + at, 8);
      std::memcpy(&words[1], bytes + kLane + at, 8);
      std::memcpy(&words[2], bytes + 2 * kLane + at, 8);
      wide = _mm_crc32_u64(wide, words[0]);
      second = _mm_crc32_u64(second, words[1]);
      third = _mm_crc32_u64(third, words[2]);
    }
    wide =
        ShiftOverLane(ShiftOverLane(static_cast<uint32_t>(wide)) ^ static_cast<uint32_t>(second)) ^
        static_cast<uint32_t>(third);
  }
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

bool Crc32cInstructionAvailable() {
  return HasInstruction();
}

void UseCrc32cInstruction(bool use) {
  mode = use && HasInstruction() ? 1 : 2;
  if (mode == 1 && laneShift[0][1] == 0) FillLaneShift();
}

uint32_t Crc32c(uint32_t crc, const void* data, size_t size) {
  if (mode == 0) UseCrc32cInstruction(true);
  auto bytes = static_cast<const unsigned char*>(data);
  uint32_t state = ~crc;
  state = mode == 1 ? InstructionUpdate(state, bytes, size) : TableUpdate(state, bytes, size);
  return ~state;
}

}  // namespace package
