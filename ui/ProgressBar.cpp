/*
 * Keeps the position in position_, so that it can be set without a window and sent when one is
 * made.
 */
#include "ui/ProgressBar.h"

#include <commctrl.h>

namespace ui {

ProgressBar::ProgressBar(Control* parent, Rect bounds)
    : Control(parent, bounds, PROGRESS_CLASSW, PBS_SMOOTH, 0, {}) {
  if (window_) ProgressBar::WindowCreated();
}

void ProgressBar::WindowCreated() {
  SendMessageW(window_, PBM_SETRANGE32, 0, 100);
  // A new bar already stands at 0, so only another position is sent.
  if (position_ != 0) SendMessageW(window_, PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void ProgressBar::SetPosition(int position) {
  if (position == position_) return;
  position_ = position;
  if (window_) SendMessageW(window_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

}  // namespace ui
