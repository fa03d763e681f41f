#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "package/Utf8.h"

namespace package {

inline constexpr unsigned char kOneFileMagic[8] = {'P', 'a', 'r', 'c', 'e', 'l', 'o', 0x1A};
// The format the builder writes; format 1 is read as before.
inline constexpr uint32_t kOneFileFormat = 2;

// The header of a one-file package (docs/one-file.md): what follows the launcher's image.
struct OneFileHeader {
  // 2 writes setup.ini and the texts in UTF-8; 1 (read, never written) in the ANSI code page.
  uint32_t format = kOneFileFormat;
  bool hasReadMe = false;
  bool hasLicense = false;
  uint64_t setupIniSize = 0;
  uint64_t readMeSize = 0;
  uint64_t licenseSize = 0;
  uint64_t dataSize = 0;
  uint32_t setupIniCrc = 0;
  uint32_t readMeCrc = 0;
  uint32_t licenseCrc = 0;
  std::vector<uint32_t> entryCrcs;  // one per entry of data.dat, in order
};

// The header without its entry CRCs: 68 bytes of fields (72 with format 2's text encoding),
// then its own CRC.
inline constexpr size_t kOneFileFixedHeaderSize = 76;
// Each part at most what the launcher installs: setup.ini's sizes are signed 32-bit.
inline constexpr uint64_t kOneFileMaxPartSize = 2147483647;
inline constexpr size_t kOneFileAlignment = 8;

inline size_t OneFileHeaderSize(size_t entryCount, uint32_t format = kOneFileFormat) {
  return (format == 1 ? 72 : kOneFileFixedHeaderSize) + 4 * entryCount;
}

// How the header's format holds setup.ini and the texts.
inline TextEncoding OneFileTextEncoding(const OneFileHeader& header) {
  return header.format == 1 ? TextEncoding::kAnsi : TextEncoding::kUtf8;
}

// The header's bytes, its own CRC32C last.
std::vector<std::byte> EncodeOneFileHeader(const OneFileHeader& header);

// The number of entries and the header's size, read from its first 24 bytes: nullopt when they
// are not a header of format 1 or 2 (magic, format number, flags, a size that does not match
// n).
struct OneFileHeaderStart {
  size_t entryCount = 0;
  size_t headerSize = 0;
  uint32_t format = kOneFileFormat;
};
std::optional<OneFileHeaderStart> ReadOneFileHeaderStart(std::span<const std::byte> first24);

// The whole header, checked: its own CRC32C, flags and sizes within their bounds, absent texts
// of size 0, format 2's text encoding UTF-8. nullopt when any of that fails.
std::optional<OneFileHeader> DecodeOneFileHeader(std::span<const std::byte> bytes);

// The size of the parts after the header (texts and data), which the bounds keep from
// overflowing.
uint64_t OneFilePartsSize(const OneFileHeader& header);

// The zero bytes that bring a package ending at file offset `end` to the next multiple of 8.
inline size_t OneFilePadding(uint64_t end) {
  return static_cast<size_t>((kOneFileAlignment - end % kOneFileAlignment) % kOneFileAlignment);
}

}  // namespace package
