#include "ui/ProgressBar.h"

#include <commctrl.h>

namespace ui {

ProgressBar::ProgressBar(Control* parent, Rect bounds)
    : Control(parent, bounds, PROGRESS_CLASSW, PBS_SMOOTH, 0, {}) {
  SendMessageW(window_, PBM_SETRANGE32, 0, 100);
}

void ProgressBar::SetPosition(int position) {
  if (position == position_) return;
  position_ = position;
  SendMessageW(window_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

}  // namespace ui
