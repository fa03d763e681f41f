/*
 * Moves data through the caller's buffer in fixed blocks and reports after each full block except
 * the last piece, which goes out silently.
 */
#include "package/BlockCopy.h"

#include <cassert>
#include <cmath>

namespace package {
namespace {

void Move(platform::Stream& source, platform::Stream& dest, std::span<std::byte> buffer,
          size_t count) {
  source.ReadBuffer(buffer.data(), count);
  dest.WriteBuffer(buffer.data(), count);
}

}  // namespace

int64_t CopyWhole(platform::Stream& source, platform::Stream& dest, std::span<std::byte> buffer,
                  const WholeCopyNotify& notify) {
  // Gone when NDEBUG is defined, so the caller must keep to this size.
  assert(buffer.size() >= kCopyBlockSize);
  const int64_t length = source.Size();
  // Strictly greater: 400000 bytes go as one block with a notification, then a last piece of
  // 200000 without one.
  while (length - source.Position() > static_cast<int64_t>(kCopyBlockSize)) {
    Move(source, dest, buffer, kCopyBlockSize);
    if (notify) notify(source.Position(), length);
  }
  // Zero or less when the source already stands at or past its end; nothing is moved then and 0 is
  // returned.
  const int64_t rest = length - source.Position();
  if (rest > 0) Move(source, dest, buffer, static_cast<size_t>(rest));
  return rest > 0 ? rest : 0;
}

void CountedPieces(int64_t count, const std::function<void(size_t size)>& move,
                   const CountedCopyNotify& notify) {
  int64_t moved = 0;
  while (count - moved > static_cast<int64_t>(kCopyBlockSize)) {
    move(kCopyBlockSize);
    moved += kCopyBlockSize;
    if (notify) notify(moved);
  }
  if (count - moved > 0) move(static_cast<size_t>(count - moved));
}

int Percent(int64_t part, int64_t whole) {
  if (whole <= 0) return 0;
  // Dividing as double avoids overflow in part * 100; 2 of 3 gives 66. The clamps come before the
  // cast, since converting a double outside int's range is undefined.
  double value = std::trunc(static_cast<double>(part) / static_cast<double>(whole) * 100.0);
  if (!(value > 0)) return 0;
  if (value > 100) return 100;
  return static_cast<int>(value);
}

}  // namespace package
