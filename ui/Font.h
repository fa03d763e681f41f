#pragma once

#include <windows.h>

#include <string>

#include "package/FontValue.h"
#include "ui/Color.h"

namespace ui {

using package::FontValue;
static_assert(package::kRussianCharset == RUSSIAN_CHARSET);

// The forms' own font: "MS Sans Serif", 8 points, Russian character set, window-text colour.
inline FontValue DefaultFont() {
  return {};
}

// The LOGFONT of a font at `dpi` dots per inch: its height is -MulDiv(size, dpi, 72).
LOGFONTW ToLogFont(const FontValue& font, int dpi);

// Owns an HFONT made from a FontValue at the screen's DPI.
class FontHandle {
 public:
  FontHandle() = default;
  explicit FontHandle(const FontValue& font);
  FontHandle(FontHandle&& other) noexcept;
  FontHandle& operator=(FontHandle&& other) noexcept;
  FontHandle(const FontHandle&) = delete;
  FontHandle& operator=(const FontHandle&) = delete;
  ~FontHandle();

  HFONT Get() const { return font_; }

 private:
  HFONT font_ = nullptr;
};

}  // namespace ui
