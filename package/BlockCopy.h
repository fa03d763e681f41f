#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/Stream.h"

namespace package {

// Payload moves in blocks of 200000 bytes (decimal), one read and one write each.
constexpr size_t kCopyBlockSize = 200000;

// Called after each full block with the source's position and its length at the start.
using WholeCopyNotify = std::function<void(int64_t position, int64_t length)>;
// Called after each full block with the bytes moved so far by this copy.
using CountedCopyNotify = std::function<void(int64_t moved)>;

// Appends the rest of `source` to `dest`. A remainder of exactly one block goes out as the
// last piece, which is never followed by a notification. `buffer` holds at least one block.
// Returns the length of that last piece.
int64_t CopyWhole(platform::Stream& source, platform::Stream& dest, std::span<std::byte> buffer,
                  const WholeCopyNotify& notify);

// The pieces of a counted copy of `count` bytes, in order: full blocks, each followed by a
// notification, then a last piece of at most one block unless nothing is left. `move` moves
// one piece of the size given.
void CountedPieces(int64_t count, const std::function<void(size_t size)>& move,
                   const CountedCopyNotify& notify);

// A progress-bar position: the truncation of (part / whole) x 100 in double, clamped to
// 0..100 so that a too small or missing whole cannot overflow the bar; 0 when whole <= 0.
int Percent(int64_t part, int64_t whole);

}  // namespace package
