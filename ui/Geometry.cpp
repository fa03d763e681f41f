/*
 * Converts lengths between the forms' 96-DPI pixels and screen pixels by one DPI, read on first
 * use; MulDiv rounds to nearest.
 */
#include "ui/Geometry.h"

#include <windows.h>

namespace ui {

int ScreenDpi() {
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    const int value = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  return dpi;
}

int Scale(int value) {
  return MulDiv(value, ScreenDpi(), 96);
}

int Unscale(int value) {
  return MulDiv(value, 96, ScreenDpi());
}

}  // namespace ui
