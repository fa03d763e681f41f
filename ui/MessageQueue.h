#pragma once

#include <cstdint>

namespace ui {

// How long a pending message may wait while long work runs.
inline constexpr uint64_t kMessageIntervalMs = 10;

// Handles the window messages waiting for this thread, as long work does between its steps
// so that the windows stay painted and answer. Each look at the queue is a round trip to the
// window server under Wine, about 20 microseconds, which is more than the copy of a small
// file costs; so a call within kMessageIntervalMs of the last look returns at once. Nobody
// sees a repaint or a click handled 10 ms later; a look after every block would be seen.
// Safe to call from inside a handler.
void ProcessMessages();

}  // namespace ui
