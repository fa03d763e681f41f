#pragma once

#include <windows.h>

#include "package/ColorValue.h"

namespace ui {

using package::ColorValue;
using package::IsSystemColor;
using package::kWindowText;
using package::SystemColor;

static_assert(kWindowText == SystemColor(COLOR_WINDOWTEXT));
inline constexpr ColorValue kButtonFace = SystemColor(COLOR_BTNFACE);
inline constexpr ColorValue kWindow = SystemColor(COLOR_WINDOW);
inline constexpr ColorValue kWhite = 0x00FFFFFF;
inline constexpr ColorValue kGreen = 0x00008000;

// The RGB value to draw with: GetSysColor for a system colour.
COLORREF ToColorRef(ColorValue color);

}  // namespace ui
