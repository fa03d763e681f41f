/*
 * Walks the headers of a PE image to find where its file data ends and where its certificate table
 * is recorded. It goes from the DOS header to the PE header, the optional header and the section
 * table, checking each step's bounds before reading. Headers cut short before the end of the
 * section table give nullopt.
 */
#include "package/PeLayout.h"

#include <algorithm>

#include "package/LittleEndian.h"

namespace package {
namespace {

constexpr size_t kSectionHeaderSize = 40;
constexpr uint32_t kSecurityDirectory = 4;

}  // namespace

std::optional<PeLayout> PeLayoutOf(std::span<const std::byte> headers) {
  if (headers.size() < 64 || ReadLittleEndian(headers, 0, 2) != 0x5A4D)
    return std::nullopt;  // "MZ"
  size_t pe = ReadLittleEndian(headers, 60, 4);
  // Testing pe against the size first keeps the subtraction from wrapping around.
  if (pe > headers.size() || headers.size() - pe < 24 || ReadLittleEndian(headers, pe, 4) != 0x4550)
    return std::nullopt;  // "PE\0\0"
  size_t sections = ReadLittleEndian(headers, pe + 6, 2);
  size_t optionalSize = ReadLittleEndian(headers, pe + 20, 2);
  size_t optional = pe + 24;
  if (headers.size() - optional < optionalSize) return std::nullopt;
  uint64_t magic = optionalSize >= 2 ? ReadLittleEndian(headers, optional, 2) : 0;
  size_t directories;  // offset of the data directories in the optional header
  if (magic == 0x10B)
    directories = 96;
  else if (magic == 0x20B)
    directories = 112;
  else
    return std::nullopt;
  // This also covers the reads of the directory count and SizeOfHeaders, both below offset
  // `directories`.
  if (optionalSize < directories) return std::nullopt;
  uint64_t directoryCount = ReadLittleEndian(headers, optional + directories - 4, 4);
  PeLayout layout;
  layout.imageEnd = ReadLittleEndian(headers, optional + 60, 4);  // SizeOfHeaders
  // Entries take 8 bytes each, so this is 128 for magic 0x10B and 144 for 0x20B.
  size_t security = directories + 8 * kSecurityDirectory;
  if (directoryCount > kSecurityDirectory && optionalSize >= security + 8) {
    layout.securityEntryOffset = optional + security;
    layout.certificateOffset = ReadLittleEndian(headers, optional + security, 4);
    layout.certificateSize = ReadLittleEndian(headers, optional + security + 4, 4);
  }
  size_t table = optional + optionalSize;
  // Dividing the space left avoids a product that could overflow; table is already known to lie
  // within the headers.
  if (sections > (headers.size() - table) / kSectionHeaderSize) return std::nullopt;
  for (size_t i = 0; i < sections; ++i) {
    size_t section = table + i * kSectionHeaderSize;
    uint64_t rawSize = ReadLittleEndian(headers, section + 16, 4);
    uint64_t rawStart = ReadLittleEndian(headers, section + 20, 4);
    // A section without raw data takes no file space, so its start is ignored. Sections may come
    // in any order, hence the maximum.
    if (rawSize) layout.imageEnd = std::max(layout.imageEnd, rawStart + rawSize);
  }
  return layout;
}

}  // namespace package
