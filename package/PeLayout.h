#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace package {

// Where a PE file's image ends and what its security directory names: the facts that tell a
// bare launcher (nothing after the image but its signature) from a one-file package.
struct PeLayout {
  uint64_t imageEnd = 0;           // SizeOfHeaders, or the end of the last section's raw data
  uint64_t certificateOffset = 0;  // the security directory: a file offset, 0 when unsigned
  uint64_t certificateSize = 0;
  size_t securityEntryOffset = 0;  // where the security directory stands in the headers
};

// How many bytes of the file's start PeLayoutOf needs at most: the headers and section table
// of any file it accepts lie within them.
inline constexpr size_t kPeHeadersReadSize = 4096;

// The layout from the first bytes of the file (up to kPeHeadersReadSize); nullopt when they are
// not the headers of a PE32 or PE32+ image whose section table lies within them.
std::optional<PeLayout> PeLayoutOf(std::span<const std::byte> headers);

}  // namespace package
