/*
 * Runs the progress window on the build's own thread: the build pumps messages between steps or
 * while a process runs, and a pump that reports the end unwinds it as ui::Terminated.
 */
#include "builder/Create2.h"

#include "platform/Error.h"
#include "ui/MessageQueue.h"

TForm2::TForm2(ui::Application& app, ui::Form* owner)
    : ui::Form(app, {.caption = L"Создание...",
                     .bounds = {292, 240, 357, 164},
                     .closeHides = true,
                     .owner = owner}) {
  OnCloseQuery = [this] { return closable_; };
}

void TForm2::Show() {
  ui::Form::Show();
}

void TForm2::Close() {
  ui::Form::Close();
}

void TForm2::ProcessMessages() {
  if (!ui::ProcessMessages()) throw ui::Terminated{};
}

void TForm2::WaitFor(const platform::Process& program) {
  HANDLE handle = program.Handle();
  for (;;) {
    // Input already in the queue counts as well, or a message left there would sleep on.
    const DWORD woken =
        MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // The process has ended; WAIT_OBJECT_0 + 1 means messages instead, which are handled below
    // before waiting again.
    if (woken == WAIT_OBJECT_0) return;
    if (woken == WAIT_FAILED) throw platform::Error(platform::SystemMessage(GetLastError()));
    if (!ui::ProcessAllMessages()) throw ui::Terminated{};
  }
}

void TForm2::SetCloseBoxEnabled(bool enabled) {
  // OnCloseQuery reads this flag, so close requests that bypass the greyed menu item are refused
  // too.
  closable_ = enabled;
  EnableMenuItem(GetSystemMenu(Handle(), FALSE), SC_CLOSE,
                 MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}
