#include "ui/MessageQueue.h"

#include <algorithm>

#include "ui/Control.h"
#include "ui/Edit.h"
#include "ui/Form.h"

namespace ui {
namespace {

// Each thread has a queue of its own, and its own WM_QUIT.
thread_local bool terminating = false;
thread_local HWND dialogWindow = nullptr;

// Milliseconds of the performance counter: Wine's GetTickCount64 can stand still for a
// while after the program starts.
uint64_t NowMs() {
  static const int64_t frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<uint64_t>(counter.QuadPart / (frequency / 1000));
}

}  // namespace

bool ProcessMessages() {
  if (terminating) return false;
  // The GUI thread's own clock; other threads have queues of their own.
  thread_local uint64_t nextLook = 0;
  const uint64_t now = NowMs();
  if (now < nextLook) return true;
  const bool going = ProcessAllMessages();
  // The work gets at least four times what the look took: under Wine a look that brings a
  // list view's row count on screen takes about 7 ms, and one counted from its start would
  // leave the work no time at all.
  const uint64_t done = NowMs();
  nextLook = done + std::max<uint64_t>(kMessageIntervalMs, 4 * (done - now));
  return going;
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

void WaitFor(HANDLE event) {
  for (;;) {
    if (terminating) {
      WaitForSingleObject(event, INFINITE);
      return;
    }
    // Input already in the queue counts as well, or a message left there would sleep on.
    const DWORD woken =
        MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0) {
      ProcessMessages();
      return;
    }
    ProcessAllMessages();
  }
}

bool Terminating() {
  return terminating;
}

void DispatchQueued(MSG& message) {
  // A multi-line edit served by IsDialogMessage takes Esc as a dialog's Cancel and sends
  // WM_CLOSE to its parent: the form would close unasked, a tab sheet would be destroyed.
  // Esc means nothing on our forms.
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE &&
      dynamic_cast<Memo*>(Control::FromHandle(message.hwnd)))
    return;
  if (dialogWindow) {
    // The active form's command keys go first: IsDialogMessage would hand them to the
    // focused edit as characters.
    const auto* form = dynamic_cast<const Form*>(Control::FromHandle(dialogWindow));
    if (form && form->TranslateKey(message)) return;
    if (IsDialogMessageW(dialogWindow, &message)) return;
  }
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
