#pragma once

#include <windows.h>

#include <cstdint>

namespace ui {

// How long a pending message may wait while long work runs.
inline constexpr uint64_t kMessageIntervalMs = 10;

// Handles the window messages waiting for this thread, as long work does between its steps
// so that the windows stay painted and answer. Each look at the queue is a round trip to the
// window server under Wine, about 20 microseconds, which is more than the copy of a small
// file costs; so a call within kMessageIntervalMs of the end of the last look (or four times
// its length, when it took longer) returns at once. Nobody sees a repaint or a click handled
// 10 ms later; a look after every block would be seen.
// Texts that controls keep back (Label::SetText, ListView::SetRowCount) are put on screen first.
// Safe to call from inside a handler.
//
// Returns false once the program is ending: a WM_QUIT met in the queue is posted again for
// the message loop and every later call returns false at once. Long work then stops (throw
// ui::Terminated), since its window is gone.
bool ProcessMessages();

// The same without the throttle: for a wait that sleeps until input arrives, where every
// wake must empty the queue.
bool ProcessAllMessages();

// Waits until `event` is signalled, handling this thread's messages as they arrive: the
// queue is emptied whenever input wakes the wait, and looked at as ProcessMessages does when
// the event does. Once the program is ending, only the event is waited for.
void WaitFor(HANDLE event);

// Whether a WM_QUIT has been met by ProcessMessages or ProcessAllMessages.
bool Terminating();

// Hands one message from the queue to its window; keys go to the active form first: its
// command keys (FormCommands), then IsDialogMessage, so that Tab and the arrow keys move
// between its controls. The message loop and ProcessMessages both come through here.
void DispatchQueued(MSG& message);

// The form whose window takes IsDialogMessage's keys: the active one, or nullptr.
void SetDialogWindow(HWND window);
HWND DialogWindow();

// Thrown by long work that finds the program ending; the event dispatch ends the handler
// without a report.
struct Terminated {};

}  // namespace ui
