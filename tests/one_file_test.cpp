// The one-file package's building blocks: its checksum, its header and the PE facts that tell
// a bare launcher from a package.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/Crc32c.h"
#include "package/OneFile.h"
#include "package/PeLayout.h"
#include "platform/FileSystem.h"
#include "support/TempDir.h"
#include "support/WindowDriver.h"

namespace {

using package::Crc32c;

// Both ways of computing give the published check values, also piece by piece and at
// every length and alignment the 8-byte loop meets.
TEST(Crc32c, InstructionAndTableAgreeOnKnownValues) {
  std::vector<unsigned char> bytes(1000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
  std::vector<uint32_t> byInstruction;
  for (bool instruction : {true, false}) {
    package::UseCrc32cInstruction(instruction);
    EXPECT_EQ(Crc32c(0, "123456789", 9), 0xE3069283u);
    EXPECT_EQ(Crc32c(0, "", 0), 0u);
    std::vector<unsigned char> zeros(32, 0);
    EXPECT_EQ(Crc32c(0, zeros.data(), zeros.size()), 0x8A9136AAu);  // RFC 3720 B.4
    size_t n = 0;
    for (size_t offset = 0; offset < 9; ++offset)
      for (size_t size : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 500u}) {
        const unsigned char* at = bytes.data() + offset;
        uint32_t whole = Crc32c(0, at, size);
        EXPECT_EQ(whole, Crc32c(Crc32c(0, at, size / 3), at + size / 3, size - size / 3));
        if (instruction)
          byInstruction.push_back(whole);
        else
          EXPECT_EQ(whole, byInstruction[n++]) << offset << " " << size;
      }
  }
  package::UseCrc32cInstruction(true);
}

// Past three lanes of 4096 bytes the instruction runs three streams side by side and joins
// them: the result stays that of the table, at every edge of the lanes.
TEST(Crc32c, LanesGiveTheTablesResult) {
  if (!package::Crc32cInstructionAvailable()) GTEST_SKIP() << "no SSE4.2 here";
  const std::string bytes = testsupport::Pattern(100003, 5);
  for (size_t size : {12287u, 12288u, 12289u, 12288u * 2 + 7u, 100000u}) {
    for (size_t offset : {0u, 3u}) {
      package::UseCrc32cInstruction(false);
      const uint32_t table = Crc32c(0, bytes.data() + offset, size);
      package::UseCrc32cInstruction(true);
      EXPECT_EQ(Crc32c(0, bytes.data() + offset, size), table) << size << " at " << offset;
      EXPECT_EQ(
          Crc32c(Crc32c(0, bytes.data() + offset, 5000), bytes.data() + offset + 5000, size - 5000),
          table)
          << size << " in two pieces";
    }
  }
}

package::OneFileHeader SampleHeader() {
  package::OneFileHeader header;
  header.hasLicense = true;
  header.setupIniSize = 412;
  header.licenseSize = 0;  // present and empty
  header.dataSize = 2147483647;
  header.setupIniCrc = 0x11223344;
  header.entryCrcs = {1, 0xFFFFFFFF, 0x80000000};
  return header;
}

TEST(OneFileHeader, RoundTripsThroughItsBytes) {
  auto bytes = package::EncodeOneFileHeader(SampleHeader());
  ASSERT_EQ(bytes.size(), 76u + 4 * 3);
  EXPECT_EQ(std::memcmp(bytes.data(), "Parcelo\x1A", 8), 0);
  auto start = package::ReadOneFileHeaderStart(bytes);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->entryCount, 3u);
  EXPECT_EQ(start->headerSize, bytes.size());
  auto back = package::DecodeOneFileHeader(bytes);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->hasReadMe);
  EXPECT_TRUE(back->hasLicense);
  EXPECT_EQ(back->setupIniSize, 412u);
  EXPECT_EQ(back->dataSize, 2147483647u);
  EXPECT_EQ(back->setupIniCrc, 0x11223344u);
  EXPECT_EQ(back->entryCrcs, SampleHeader().entryCrcs);
  EXPECT_EQ(package::OneFilePartsSize(*back), 412u + 2147483647u);
  EXPECT_EQ(back->format, 2u);
  EXPECT_EQ(package::OneFileTextEncoding(*back), package::TextEncoding::kUtf8);
}

// The worked example of docs/one-file.md, byte for byte: format 2, no ReadMe.txt, setup.ini of
// 500 bytes, the licence "Hello", one entry "123456789".
TEST(OneFileHeader, DocumentedExample) {
  package::OneFileHeader header;
  header.hasLicense = true;
  header.setupIniSize = 500;
  header.licenseSize = 5;
  header.dataSize = 9;
  header.setupIniCrc = 0x0A0B0C0D;
  header.licenseCrc = package::Crc32cOf(std::string_view("Hello"));
  header.entryCrcs = {package::Crc32cOf(std::string_view("123456789"))};
  std::string hex;
  for (std::byte b : package::EncodeOneFileHeader(header)) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[std::to_integer<int>(b) >> 4];
    hex += kDigits[std::to_integer<int>(b) & 15];
  }
  EXPECT_EQ(hex,
            "50617263656C6F1A020000005000000002000000010000"
            "00F4010000000000000000000000000000050000000000"
            "000009000000000000000D0C0B0A000000001B0ED981E9"
            "FD0000839206E3BDF37730");
}

// Format 1, which the builder no longer writes, reads as before: no text encoding, the entry
// CRCs at 68.
TEST(OneFileHeader, FormatOneReadsAsBefore) {
  package::OneFileHeader header = SampleHeader();
  header.format = 1;
  const auto bytes = package::EncodeOneFileHeader(header);
  ASSERT_EQ(bytes.size(), 72u + 4 * 3);
  EXPECT_EQ(bytes[68], std::byte{1}) << "the first entry's CRC";
  const auto back = package::DecodeOneFileHeader(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->format, 1u);
  EXPECT_EQ(back->entryCrcs, SampleHeader().entryCrcs);
  EXPECT_EQ(package::OneFileTextEncoding(*back), package::TextEncoding::kAnsi);
}

// The header with a field set to `value`, and with its CRC made right again.
std::vector<std::byte> Poked(std::vector<std::byte> bytes, size_t offset, uint64_t value,
                             int size) {
  for (int i = 0; i < size; ++i) bytes.at(offset + i) = std::byte(value >> (8 * i));
  return bytes;
}
std::vector<std::byte> Resealed(const std::vector<std::byte>& bytes) {
  return Poked(bytes, bytes.size() - 4, Crc32c(0, bytes.data(), bytes.size() - 4), 4);
}

// Any change to a header is refused: a flipped bit by its CRC, a lying field even with its
// CRC made right again.
TEST(OneFileHeader, RefusesDamageAndLies) {
  const auto good = package::EncodeOneFileHeader(SampleHeader());
  for (size_t bit = 0; bit < good.size() * 8; ++bit) {
    auto bytes = good;
    bytes[bit / 8] ^= std::byte{static_cast<unsigned char>(1u << (bit % 8))};
    EXPECT_FALSE(package::DecodeOneFileHeader(bytes)) << "bit " << bit;
  }
  auto with = [&](size_t offset, uint64_t value, int size) {
    return Resealed(Poked(good, offset, value, size));
  };
  ASSERT_TRUE(package::DecodeOneFileHeader(Resealed(good)));
  struct Case {
    const char* what;
    std::vector<std::byte> bytes;
  } cases[] = {
      {"format 3", with(8, 3, 4)},
      {"format 1 with a format 2 header", with(8, 1, 4)},
      {"header size off by 4", with(12, 76 + 4 * 3 + 4, 4)},
      {"text encoding 1251", with(68, 1251, 4)},
      {"text encoding 0", with(68, 0, 4)},
      {"text encoding UTF-16", with(68, 1200, 4)},
      {"an unknown flag", with(16, 4 | 2, 4)},
      {"more entries than CRCs", with(20, 4, 4)},
      {"setup.ini too large", with(24, 2147483648u, 8)},
      {"data size negative", with(48, uint64_t(-1), 8)},
      {"an absent text with a size", with(32, 1, 8)},
      {"an absent text with a CRC", with(60, 1, 4)},
  };
  for (const Case& c : cases) EXPECT_FALSE(package::DecodeOneFileHeader(c.bytes)) << c.what;
  EXPECT_FALSE(package::DecodeOneFileHeader(std::span(good).first(good.size() - 1)));
  EXPECT_FALSE(package::ReadOneFileHeaderStart(std::span(good).first(23)));
}

TEST(OneFileHeader, PaddingEndsOnEightBytes) {
  for (uint64_t end : {0u, 1u, 7u, 8u, 9u, 4096u, 4101u})
    EXPECT_EQ((end + package::OneFilePadding(end)) % 8, 0u) << end;
  EXPECT_EQ(package::OneFilePadding(16), 0u);
  EXPECT_EQ(package::OneFilePadding(17), 7u);
}

std::vector<std::byte> FileStart(const std::string& file) {
  std::vector<std::byte> bytes(std::min(file.size(), package::kPeHeadersReadSize));
  std::memcpy(bytes.data(), file.data(), bytes.size());
  return bytes;
}

// The shipped launcher ends with its image and names no certificate table; its headers
// cut short or made no PE are refused.
TEST(PeLayout, ShippedLauncherEndsWithItsImage) {
  const std::string launcher = testsupport::ReadFile(
      platform::FullPath(testsupport::BesideTestExecutable(L"..\\dist")) + L"\\Parcelo.dat");
  auto layout = package::PeLayoutOf(FileStart(launcher));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->imageEnd, launcher.size());
  EXPECT_EQ(layout->certificateOffset, 0u);
  EXPECT_EQ(layout->certificateSize, 0u);
  EXPECT_GT(layout->securityEntryOffset, 0u);

  auto headers = FileStart(launcher);
  EXPECT_FALSE(package::PeLayoutOf(std::span(headers).first(200)));
  headers[0] = std::byte{'X'};
  EXPECT_FALSE(package::PeLayoutOf(headers));
}

}  // namespace
