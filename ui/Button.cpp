/*
 * Passes a BN_CLICKED routed back by the parent on to OnClick; a programmatic Click takes the same
 * path and test.
 */
#include "ui/Button.h"

#include "ui/Application.h"

namespace ui {

Button::Button(Control* parent, Rect bounds, std::wstring_view caption)
    : Control(parent, bounds, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, caption) {}

void Button::Click() {
  if (Enabled() && OnClick) Dispatch(OnClick);
}

void Button::HandleCommand(WORD code) {
  if (code == BN_CLICKED) Click();
}

}  // namespace ui
