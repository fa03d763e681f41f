#pragma once

#include <string>
#include <string_view>

#include "ui/Control.h"

namespace ui {

struct LabelStyle {
  bool autoSize = true;  // sized to its text; otherwise the bounds stay
  bool wordWrap = false;
};

// A static text drawn on its parent's background. SetText keeps the text and puts it on
// screen when the message queue is next serviced (ui::FlushDeferred): long work sets
// labels far more often than anyone could see, and each WM_SETTEXT costs a round trip to
// the window server. A disabled label has the greyed look.
class Label : public Control {
 public:
  Label(Control* parent, Rect bounds, std::wstring_view caption, LabelStyle style = {});
  // The text as last set, whether or not it is on screen yet.
  const std::wstring& Caption() const { return caption_; }
  void SetText(std::wstring_view text);
  void SetTextColor(ColorValue color);  // the font's colour
  void SetFont(const FontValue& font) override;
  HBRUSH HandleCtlColor(HDC dc) override;
  void Flush() override;

 protected:
  void WindowCreated() override;

 private:
  void FitToText();

  std::wstring caption_;
  std::wstring shown_;  // the text on screen
  LabelStyle style_;
};

}  // namespace ui
