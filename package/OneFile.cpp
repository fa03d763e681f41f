/*
 * Turns the header of a one-file package into bytes and back. The encoder appends the fields
 * lowest byte first and closes with a CRC over everything before it. Decoding takes two steps: the
 * first 24 bytes yield the entry count and the full header size, then the whole header is checked
 * against its CRC before its remaining fields are used. The decoder's fixed offsets mirror the
 * order of the encoder's Put calls, so the two must change together.
 */
#include "package/OneFile.h"

#include <cstring>

#include "package/Crc32c.h"
#include "package/LittleEndian.h"

namespace package {
namespace {

constexpr uint32_t kReadMeFlag = 1;
constexpr uint32_t kLicenseFlag = 2;
constexpr size_t kEncodingOffset = 68;

// Format 2 has the four-byte text encoding at offset 68, which moves the entry CRCs on to 72.
size_t EntryCrcsOffset(uint32_t format) {
  return format == 1 ? 68 : 72;
}

// Appends the low `size` bytes of the value, lowest first: 0x0102 in 4 bytes becomes 02 01 00 00.
void Put(std::vector<std::byte>& out, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::byte>(value >> (8 * i)));
}

}  // namespace

std::vector<std::byte> EncodeOneFileHeader(const OneFileHeader& header) {
  std::vector<std::byte> out;
  size_t size = OneFileHeaderSize(header.entryCrcs.size(), header.format);
  out.reserve(size);
  for (unsigned char c : kOneFileMagic) out.push_back(static_cast<std::byte>(c));
  Put(out, header.format, 4);
  Put(out, size, 4);
  Put(out, (header.hasReadMe ? kReadMeFlag : 0) | (header.hasLicense ? kLicenseFlag : 0), 4);
  Put(out, header.entryCrcs.size(), 4);
  Put(out, header.setupIniSize, 8);
  Put(out, header.readMeSize, 8);
  Put(out, header.licenseSize, 8);
  Put(out, header.dataSize, 8);
  Put(out, header.setupIniCrc, 4);
  Put(out, header.readMeCrc, 4);
  Put(out, header.licenseCrc, 4);
  if (header.format != 1) Put(out, kUtf8CodePage, 4);
  for (uint32_t crc : header.entryCrcs) Put(out, crc, 4);
  // The CRC is computed before Put appends it, so it covers all bytes but its own four.
  Put(out, Crc32c(0, out.data(), out.size()), 4);
  return out;
}

std::optional<OneFileHeaderStart> ReadOneFileHeaderStart(std::span<const std::byte> first24) {
  if (first24.size() < 24 || std::memcmp(first24.data(), kOneFileMagic, 8) != 0)
    return std::nullopt;
  const auto format = static_cast<uint32_t>(ReadLittleEndian(first24, 8, 4));
  if ((format != 1 && format != 2) ||
      (ReadLittleEndian(first24, 16, 4) & ~(kReadMeFlag | kLicenseFlag)))
    return std::nullopt;
  uint64_t count = ReadLittleEndian(first24, 20, 4);
  // Bounding the count by division first keeps 4 * count from wrapping, even with a 32-bit size_t.
  // The stored size must then match exactly: three entries in format 2 need 76 + 12 = 88.
  if (count > (kOneFileMaxPartSize - OneFileHeaderSize(0, format)) / 4 ||
      ReadLittleEndian(first24, 12, 4) != OneFileHeaderSize(count, format))
    return std::nullopt;
  return OneFileHeaderStart{static_cast<size_t>(count), OneFileHeaderSize(count, format), format};
}

std::optional<OneFileHeader> DecodeOneFileHeader(std::span<const std::byte> bytes) {
  auto start = ReadOneFileHeaderStart(bytes);
  // The exact length also keeps every fixed offset read below within the span.
  if (!start || bytes.size() != start->headerSize) return std::nullopt;
  size_t crcAt = start->headerSize - 4;
  if (ReadLittleEndian(bytes, crcAt, 4) != Crc32c(0, bytes.data(), crcAt)) return std::nullopt;
  OneFileHeader header;
  header.format = start->format;
  if (header.format != 1 && ReadLittleEndian(bytes, kEncodingOffset, 4) != kUtf8CodePage)
    return std::nullopt;
  uint32_t flags = static_cast<uint32_t>(ReadLittleEndian(bytes, 16, 4));
  header.hasReadMe = flags & kReadMeFlag;
  header.hasLicense = flags & kLicenseFlag;
  header.setupIniSize = ReadLittleEndian(bytes, 24, 8);
  header.readMeSize = ReadLittleEndian(bytes, 32, 8);
  header.licenseSize = ReadLittleEndian(bytes, 40, 8);
  header.dataSize = ReadLittleEndian(bytes, 48, 8);
  header.setupIniCrc = static_cast<uint32_t>(ReadLittleEndian(bytes, 56, 4));
  header.readMeCrc = static_cast<uint32_t>(ReadLittleEndian(bytes, 60, 4));
  header.licenseCrc = static_cast<uint32_t>(ReadLittleEndian(bytes, 64, 4));
  for (uint64_t size :
       {header.setupIniSize, header.readMeSize, header.licenseSize, header.dataSize})
    if (size > kOneFileMaxPartSize) return std::nullopt;
  if ((!header.hasReadMe && (header.readMeSize || header.readMeCrc)) ||
      (!header.hasLicense && (header.licenseSize || header.licenseCrc)))
    return std::nullopt;
  header.entryCrcs.resize(start->entryCount);
  for (size_t i = 0; i < start->entryCount; ++i)
    header.entryCrcs[i] =
        static_cast<uint32_t>(ReadLittleEndian(bytes, EntryCrcsOffset(header.format) + 4 * i, 4));
  return header;
}

uint64_t OneFilePartsSize(const OneFileHeader& header) {
  return header.setupIniSize + header.readMeSize + header.licenseSize + header.dataSize;
}

}  // namespace package
