#include "ui/MessageQueue.h"

#include <windows.h>

namespace ui {

void ProcessMessages() {
  // The GUI thread's own clock of its last look; other threads have queues of their own.
  thread_local uint64_t lastLook = 0;
  const uint64_t now = GetTickCount64();
  if (lastLook != 0 && now - lastLook < kMessageIntervalMs) return;
  lastLook = now;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace ui
