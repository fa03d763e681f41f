/*
 * Brings both ways an edit's text can change to one OnChange: SetText calls it directly, while
 * typing arrives as EN_CHANGE and goes through Dispatch. The settingText_ flag tells the two
 * apart.
 */
#include "ui/Edit.h"

#include "ui/Application.h"

namespace ui {

Edit::Edit(Control* parent, Rect bounds, std::wstring_view text)
    : Edit(parent, bounds, ES_AUTOHSCROLL, text) {}

Edit::Edit(Control* parent, Rect bounds, DWORD style, std::wstring_view text)
    : Control(parent, bounds, L"EDIT", style | WS_TABSTOP, WS_EX_CLIENTEDGE, text) {
  backColor_ = kWindow;
}

void Edit::SetText(std::wstring_view text) {
  if (Text() == text) return;
  // The control sends EN_CHANGE while PutText is still running; the flag makes HandleCommand drop
  // it, so OnChange runs once.
  settingText_ = true;
  PutText(text);
  settingText_ = false;
  if (OnChange) OnChange();
}

void Edit::SetReadOnly(bool readOnly) {
  SendMessageW(Handle(), EM_SETREADONLY, readOnly, 0);
  InvalidateRect(window_, nullptr, TRUE);
}

void Edit::HandleCommand(WORD code) {
  if (code == EN_CHANGE && !settingText_ && OnChange) {
    changeTyped_ = true;
    Dispatch(OnChange);
    changeTyped_ = false;
  } else if (code == EN_KILLFOCUS && OnExit) {
    Dispatch(OnExit);
  }
}

HBRUSH Edit::HandleCtlColor(HDC dc) {
  return PaintColors(dc, font_.color, false);
}

}  // namespace ui
