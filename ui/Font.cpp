#include "ui/Font.h"

#include <utility>

#include "ui/Geometry.h"

namespace ui {

LOGFONTW ToLogFont(const FontValue& font, int dpi) {
  LOGFONTW logFont{};
  logFont.lfHeight = -MulDiv(font.size, dpi, 72);
  logFont.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  logFont.lfItalic = font.italic;
  logFont.lfUnderline = font.underline;
  logFont.lfStrikeOut = font.strikeOut;
  logFont.lfCharSet = font.charset;
  logFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logFont.lfQuality = DEFAULT_QUALITY;
  logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  lstrcpynW(logFont.lfFaceName, font.name.c_str(), LF_FACESIZE);
  return logFont;
}

FontHandle::FontHandle(const FontValue& font) {
  const LOGFONTW logFont = ToLogFont(font, ScreenDpi());
  font_ = CreateFontIndirectW(&logFont);
}

FontHandle::FontHandle(FontHandle&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}

FontHandle& FontHandle::operator=(FontHandle&& other) noexcept {
  // Without this check a self-move would delete the font and keep its dead handle.
  if (this != &other) {
    if (font_) DeleteObject(font_);
    font_ = std::exchange(other.font_, nullptr);
  }
  return *this;
}

FontHandle::~FontHandle() {
  if (font_) DeleteObject(font_);
}

}  // namespace ui
