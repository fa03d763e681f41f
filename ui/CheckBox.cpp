/*
 * Keeps the check state in checked_ and copies it to the window, with clicks and program calls
 * meeting in SetChecked.
 */
#include "ui/Application.h"
#include "ui/Button.h"

namespace ui {

CheckBox::CheckBox(Control* parent, Rect bounds, std::wstring_view caption)
    : Control(parent, bounds, L"BUTTON", BS_CHECKBOX | WS_TABSTOP, 0, caption) {}

void CheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  // Stored before OnClick runs, so the handler reads the new state from Checked().
  checked_ = checked;
  if (window_) SendMessageW(window_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (OnClick) OnClick();
}

void CheckBox::WindowCreated() {
  // Replays a check set before the window existed; a new one starts unchecked.
  if (checked_) SendMessageW(window_, BM_SETCHECK, BST_CHECKED, 0);
}

void CheckBox::HandleCommand(WORD code) {
  if (code == BN_CLICKED && Enabled()) Dispatch([this] { SetChecked(!checked_); });
}

}  // namespace ui
