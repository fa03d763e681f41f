#include "ui/MessageQueue.h"

#include "ui/Control.h"

namespace ui {
namespace {

// Each thread has a queue of its own, and its own WM_QUIT.
thread_local bool terminating = false;
thread_local HWND dialogWindow = nullptr;

}  // namespace

bool ProcessMessages() {
  if (terminating) return false;
  // The GUI thread's own clock of its last look; other threads have queues of their own.
  thread_local uint64_t lastLook = 0;
  const uint64_t now = GetTickCount64();
  if (lastLook != 0 && now - lastLook < kMessageIntervalMs) return true;
  lastLook = now;
  return ProcessAllMessages();
}

bool ProcessAllMessages() {
  if (terminating) return false;
  FlushDeferred();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The message loop further out must still see it.
      terminating = true;
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    DispatchQueued(message);
  }
  return true;
}

bool Terminating() {
  return terminating;
}

void DispatchQueued(MSG& message) {
  if (dialogWindow && IsDialogMessageW(dialogWindow, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void SetDialogWindow(HWND window) {
  dialogWindow = window;
}

HWND DialogWindow() {
  return dialogWindow;
}

}  // namespace ui
