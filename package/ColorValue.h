#pragma once

#include <cstdint>

namespace package {

// A colour as the package stores it: 0x00BBGGRR for an RGB value, or 0xFF0000nn for the
// system colour nn (COLOR_WINDOWTEXT, COLOR_BTNFACE, ...), which is negative as int32_t.
using ColorValue = int32_t;

constexpr ColorValue SystemColor(int index) {
  return static_cast<ColorValue>(0xFF000000u | static_cast<uint32_t>(index));
}

constexpr bool IsSystemColor(ColorValue color) {
  return (static_cast<uint32_t>(color) & 0xFF000000u) == 0xFF000000u;
}

// The colour of a window's text, COLOR_WINDOWTEXT: the colour of every memo's font until the
// author picks another.
inline constexpr ColorValue kWindowText = SystemColor(8);  // -16777208

}  // namespace package
