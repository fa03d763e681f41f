#pragma once

#include <windows.h>

#include "package/Color.h"

namespace ui {

using Color = package::Color;
using package::IsSystemColor;
using package::kWindowText;
using package::SystemColor;

static_assert(kWindowText == SystemColor(COLOR_WINDOWTEXT));
inline constexpr Color kButtonFace = SystemColor(COLOR_BTNFACE);
inline constexpr Color kWindow = SystemColor(COLOR_WINDOW);
inline constexpr Color kWhite = 0x00FFFFFF;
inline constexpr Color kGreen = 0x00008000;

// The RGB value to draw with: GetSysColor for a system colour.
COLORREF ToColorRef(Color color);

}  // namespace ui
