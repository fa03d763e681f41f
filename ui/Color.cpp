/*
 * Looks up system colours at call time, by the index in their low byte.
 */
#include "ui/Color.h"

namespace ui {

COLORREF ToColorRef(ColorValue color) {
  if (IsSystemColor(color)) return GetSysColor(static_cast<int>(color & 0xFF));
  return static_cast<COLORREF>(color) & 0x00FFFFFFu;
}

}  // namespace ui
