#pragma once

namespace ui {

// A control's place in its parent's client area, in the forms' 96-DPI pixels.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The screen's dots per inch, asked once.
int ScreenDpi();
// A length in 96-DPI pixels at the screen's DPI: MulDiv(value, dpi, 96). The one place
// where the forms' coordinates are scaled.
int Scale(int value);
// Back from screen pixels to 96-DPI ones.
int Unscale(int value);

}  // namespace ui
