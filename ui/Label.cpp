#include "ui/Label.h"

namespace ui {
namespace {

// One memory DC measures every label, for the program's life: a window's DC costs several
// round trips to the window server each time it is taken, and a label is measured at each
// change of its text.
HDC MeasuringDC() {
  static const struct Owned {
    HDC dc = CreateCompatibleDC(nullptr);
    ~Owned() { DeleteDC(dc); }
  } measuring;
  return measuring.dc;
}

}  // namespace

Label::Label(Control* parent, Rect bounds, std::wstring_view caption, LabelStyle style)
    : Control(parent, bounds, L"STATIC",
              SS_NOPREFIX | (style.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP), 0, caption),
      caption_(caption),
      shown_(caption),
      style_(style) {
  if (style_.autoSize) FitToText();
}

void Label::SetText(std::wstring_view text) {
  caption_ = text;
  if (caption_ != shown_) Defer();
}

void Label::Flush() {
  if (caption_ == shown_ || (!window_ && !Waiting())) return;
  PutText(caption_);
  shown_ = caption_;
  if (style_.autoSize) FitToText();
}

void Label::WindowCreated() {
  // Sized in screen pixels, which the design bounds may round away.
  if (style_.autoSize) FitToText();
}

void Label::SetTextColor(ColorValue color) {
  if (font_.color == color) return;
  font_.color = color;
  if (window_) InvalidateRect(window_, nullptr, TRUE);
}

void Label::SetFont(const FontValue& font) {
  Control::SetFont(font);
  if (style_.autoSize) FitToText();
}

HBRUSH Label::HandleCtlColor(HDC dc) {
  return PaintColors(dc, font_.color, true);
}

// Sized as the text draws in the label's font; a wrapping label keeps its width.
void Label::FitToText() {
  HDC dc = MeasuringDC();
  HGDIOBJ oldFont = SelectObject(dc, FontHandleOf());
  RECT area{0, 0, style_.wordWrap ? Scale(bounds_.width) : 0, 0};
  UINT format = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
  format |= style_.wordWrap ? DT_WORDBREAK : DT_SINGLELINE;
  if (shown_.empty()) {
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    area.bottom = metrics.tmHeight;
  } else {
    DrawTextW(dc, shown_.c_str(), static_cast<int>(shown_.size()), &area, format);
  }
  SelectObject(dc, oldFont);
  bounds_.width = Unscale(area.right);
  bounds_.height = Unscale(area.bottom);
  if (window_)
    SetWindowPos(window_, nullptr, 0, 0, area.right, area.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace ui
