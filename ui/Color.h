#pragma once

#include <windows.h>

#include <cstdint>

namespace ui {

// A colour as the package stores it: 0x00BBGGRR for an RGB value, or 0xFF0000nn for the
// system colour nn (COLOR_WINDOWTEXT, COLOR_BTNFACE, ...), which is negative as int32_t.
using Color = int32_t;

constexpr Color SystemColor(int index) {
  return static_cast<Color>(0xFF000000u | static_cast<uint32_t>(index));
}
inline constexpr Color kWindowText = SystemColor(COLOR_WINDOWTEXT);  // -16777208
inline constexpr Color kButtonFace = SystemColor(COLOR_BTNFACE);
inline constexpr Color kWindow = SystemColor(COLOR_WINDOW);
inline constexpr Color kWhite = 0x00FFFFFF;
inline constexpr Color kGreen = 0x00008000;

constexpr bool IsSystemColor(Color color) {
  return (static_cast<uint32_t>(color) & 0xFF000000u) == 0xFF000000u;
}

// The RGB value to draw with: GetSysColor for a system colour.
COLORREF ToColorRef(Color color);

}  // namespace ui
