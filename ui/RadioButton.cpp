/*
 * Keeps one button checked among those sharing a parent. A click takes the same path as
 * SetChecked(true): the state is stored and sent, the siblings are cleared, then OnClick runs.
 */
#include "ui/Application.h"
#include "ui/Button.h"

namespace ui {

RadioButton::RadioButton(Control* parent, Rect bounds, std::wstring_view caption)
    : Control(parent, bounds, L"BUTTON", BS_RADIOBUTTON | WS_TABSTOP, 0, caption) {}

void RadioButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  if (window_) SendMessageW(window_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (!checked) return;
  if (parent_) {
    for (Control* sibling : parent_->Children()) {
      auto* other = dynamic_cast<RadioButton*>(sibling);
      if (other && other != this && other->checked_) {
        other->checked_ = false;
        if (other->window_) SendMessageW(other->window_, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
  }
  // Called last, so the handler finds the group settled; unchecking, or checking a checked button,
  // returns before this.
  if (OnClick) OnClick();
}

void RadioButton::WindowCreated() {
  if (checked_) SendMessageW(window_, BM_SETCHECK, BST_CHECKED, 0);
}

void RadioButton::HandleCommand(WORD code) {
  if (code == BN_CLICKED && Enabled()) Dispatch([this] { SetChecked(true); });
}

}  // namespace ui
