#pragma once

#include <windows.h>

namespace ui {

// The top left corner of a window whose frame, at its designed place, is `frame` (screen
// pixels): unchanged where the frame lies inside `workArea`; along an axis where it passes an
// edge, moved inside; where it is larger than the work area, at the work area's left or top.
POINT FitInto(const RECT& frame, const RECT& workArea);

// The same within the work area of the monitor nearest to the frame.
POINT FitOnScreen(const RECT& frame);

}  // namespace ui
