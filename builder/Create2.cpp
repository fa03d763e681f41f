#include "builder/Create2.h"

#include "ui/MessageQueue.h"

TForm2::TForm2(ui::Application& app, ui::Form* owner)
    : ui::Form(app, {.caption = L"Создание...",
                     .bounds = {292, 240, 357, 164},
                     .closeHides = true,
                     .owner = owner}) {}

void TForm2::Show() {
  ui::Form::Show();
}

void TForm2::Close() {
  ui::Form::Close();
}

void TForm2::ProcessMessages() {
  if (!ui::ProcessMessages()) throw ui::Terminated{};
}
