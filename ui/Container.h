#pragma once

#include <string_view>

#include "ui/Control.h"

namespace ui {

// A window of our own class that holds controls (a group box, a tab sheet): it paints its
// parent's background and passes its children's WM_COMMAND, WM_NOTIFY and WM_CTLCOLOR* on
// to their wrappers, as a form does.
class Container : public Control {
 protected:
  Container(Control* parent, Rect bounds, std::wstring_view text);
  // Draws what stands on the background, which is already filled.
  virtual void Paint(HDC /*dc*/) {}

 private:
  static const wchar_t* WindowClass();
  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace ui
