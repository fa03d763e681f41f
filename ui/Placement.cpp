/*
 * Moves a window's corner so that the window stays in view, each axis by itself.
 */
#include "ui/Placement.h"

#include <algorithm>

namespace ui {
namespace {

LONG FitAxis(LONG start, LONG end, LONG areaStart, LONG areaEnd) {
  // Tested first, since std::clamp needs its bounds in order. With an area of 0 to 1000, a frame
  // from 900 to 1200 starts at 700.
  if (end - start > areaEnd - areaStart) return areaStart;
  return std::clamp(start, areaStart, areaEnd - (end - start));
}

}  // namespace

POINT FitInto(const RECT& frame, const RECT& workArea) {
  return {FitAxis(frame.left, frame.right, workArea.left, workArea.right),
          FitAxis(frame.top, frame.bottom, workArea.top, workArea.bottom)};
}

POINT FitOnScreen(const RECT& frame) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromRect(&frame, MONITOR_DEFAULTTONEAREST), &monitor))
    return {frame.left, frame.top};
  return FitInto(frame, monitor.rcWork);
}

}  // namespace ui
