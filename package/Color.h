#pragma once

#include <cstdint>

namespace package {

// A colour as the package stores it: 0x00BBGGRR for an RGB value, or 0xFF0000nn for the
// system colour nn (COLOR_WINDOWTEXT, COLOR_BTNFACE, ...), which is negative as int32_t.
using Color = int32_t;

constexpr Color SystemColor(int index) {
  return static_cast<Color>(0xFF000000u | static_cast<uint32_t>(index));
}

constexpr bool IsSystemColor(Color color) {
  return (static_cast<uint32_t>(color) & 0xFF000000u) == 0xFF000000u;
}

// The colour of a window's text, COLOR_WINDOWTEXT: the colour of every memo's font until the
// author picks another.
inline constexpr Color kWindowText = SystemColor(8);  // -16777208

}  // namespace package
