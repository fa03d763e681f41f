/*
 * Checks how a copy is cut into blocks, when progress is reported and how amounts become
 * percentages. One table of sizes drives two copy routines: CopyWhole runs between in-memory
 * streams that log the size of each request, while CountedPieces hands piece sizes to a lambda
 * that does the moving. Both must give the same pieces and the same progress points. Two further
 * tests use real files to show that a failed read or write comes out as an exception.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "package/BlockCopy.h"
#include "platform/Error.h"
#include "platform/FileStream.h"
#include "tests/support/TempDir.h"

namespace {

using package::kCopyBlockSize;

// A memory stream that records the size of every read and write.
class RecordingStream : public platform::Stream {
 public:
  explicit RecordingStream(std::string bytes = {}, size_t shortBy = 0)
      : bytes_(std::move(bytes)), shortBy_(shortBy) {}
  void ReadBuffer(void* buffer, size_t count) override {
    // Logged before the bounds check, so a read that throws is recorded too.
    reads.push_back(count);
    if (position_ + count > bytes_.size() - shortBy_)
      throw platform::FileReadError(L"memory", ERROR_HANDLE_EOF);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
  }
  void WriteBuffer(const void* buffer, size_t count) override {
    writes.push_back(count);
    bytes_.append(static_cast<const char*>(buffer), count);
    // Reads and writes share one position, so the tests use a stream as a source or as a
    // destination, not as both.
    position_ += count;
  }
  int64_t Position() const override { return static_cast<int64_t>(position_); }
  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
  const std::string& Bytes() const { return bytes_; }

  std::vector<size_t> reads, writes;

 private:
  std::string bytes_;
  size_t shortBy_;
  size_t position_ = 0;
};

// A full block is reported only when more data follows it: 400000 bytes make two pieces but one
// report, at 200000.
struct CopyCase {
  size_t size;
  std::vector<size_t> pieces;          // every read, in order
  std::vector<int64_t> notifications;  // positions (whole) or moved counts (counted)
};

const CopyCase kCases[] = {
    {0, {}, {}},
    {1, {1}, {}},
    {kCopyBlockSize, {kCopyBlockSize}, {}},
    {kCopyBlockSize + 1, {kCopyBlockSize, 1}, {200000}},
    {2 * kCopyBlockSize, {kCopyBlockSize, kCopyBlockSize}, {200000}},
    {5 * kCopyBlockSize / 2,
     {kCopyBlockSize, kCopyBlockSize, kCopyBlockSize / 2},
     {200000, 400000}},
};

TEST(BlockCopy, WholeSourceBlocksAndNotifications) {
  std::vector<std::byte> buffer(1000000);
  for (const CopyCase& c : kCases) {
    SCOPED_TRACE(c.size);
    std::string data = testsupport::Pattern(c.size);
    RecordingStream source(data), dest;
    std::vector<int64_t> seen;
    int64_t last = package::CopyWhole(source, dest, buffer, [&](int64_t position, int64_t length) {
      EXPECT_EQ(length, static_cast<int64_t>(c.size));
      seen.push_back(position);
    });
    EXPECT_EQ(seen, c.notifications);
    EXPECT_EQ(source.reads, c.pieces);
    EXPECT_EQ(dest.writes, c.pieces) << "one write per read";
    EXPECT_EQ(dest.Bytes(), data);
    // The return value is the size of the last piece, not the total: 1 for kCopyBlockSize + 1
    // bytes, 0 for an empty source.
    EXPECT_EQ(last, c.pieces.empty() ? 0 : static_cast<int64_t>(c.pieces.back()));
  }
}

TEST(BlockCopy, CountedPiecesAndNotifications) {
  for (const CopyCase& c : kCases) {
    SCOPED_TRACE(c.size);
    std::vector<size_t> pieces;
    std::vector<int64_t> seen;
    package::CountedPieces(
        static_cast<int64_t>(c.size), [&](size_t size) { pieces.push_back(size); },
        [&](int64_t moved) {
          // The piece is already in the list when its report arrives, so a report sent before its
          // block was moved would fail here.
          EXPECT_EQ(static_cast<int64_t>(kCopyBlockSize * pieces.size()), moved)
              << "after its block";
          seen.push_back(moved);
        });
    EXPECT_EQ(seen, c.notifications);
    EXPECT_EQ(pieces, c.pieces);
  }
}

TEST(BlockCopy, ShortSourceThrowsNamingTheFile) {
  testsupport::TempDir dir;
  std::wstring path = dir / L"data.dat";
  // The file holds 200005 bytes and 400000 are asked for: the first block is read in full, the
  // second finds 5 bytes and must throw.
  testsupport::WriteFile(path, testsupport::Pattern(kCopyBlockSize + 5));
  auto source = platform::FileStream::OpenRead(path);
  std::vector<std::byte> buffer(kCopyBlockSize);
  try {
    package::CountedPieces(
        2 * kCopyBlockSize, [&](size_t size) { source.ReadBuffer(buffer.data(), size); }, nullptr);
    FAIL() << "a short source must not give a short copy silently";
  } catch (const platform::FileReadError& e) {
    EXPECT_NE(e.Message().find(path), std::wstring::npos);
  }
}

TEST(BlockCopy, ShortWriteThrows) {
  testsupport::TempDir dir;
  std::wstring path = dir / L"out.bin";
  auto dest = platform::FileStream::Create(path);
  dest.Close();  // any write now fails, as on a full disk
  RecordingStream source(testsupport::Pattern(10));
  std::vector<std::byte> buffer(kCopyBlockSize);
  EXPECT_THROW(package::CopyWhole(source, dest, buffer, nullptr), platform::FileWriteError);
}

// Results are cut, not rounded, so 200000 of 200001 gives 99. A whole of zero or less gives 0
// instead of dividing, and anything outside 0 to 100 is clamped, even a quotient too large for an
// int.
TEST(Percent, TruncatesInDoubleAndClamps) {
  struct Case {
    int64_t part, whole;
    int expected;
  } cases[] = {
      {29, 100, 28},  // 0.29 * 100 is 28.999... in double
      {200000, 200001, 99},
      {200000, 450000, 44},
      {400000, 450000, 88},
      {1, 11, 9},
      {11, 11, 100},
      {0, 5, 0},
      {650000, 1000000, 65},
      {5, 0, 0},
      {5, -1, 0},
      {3000000, 1, 100},
      {-5, 10, 0},
      {int64_t{5} << 40, 1, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(package::Percent(c.part, c.whole), c.expected) << c.part << "/" << c.whole;
}

}  // namespace
