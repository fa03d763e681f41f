#include "builder/Create2.h"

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

void TForm2::SetCloseBoxEnabled(bool enabled) {
  closable_ = enabled;
  EnableMenuItem(GetSystemMenu(Handle(), FALSE), SC_CLOSE,
                 MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}
