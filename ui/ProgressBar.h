#pragma once

#include "ui/Control.h"

namespace ui {

// A smooth progress bar of range 0 to 100.
class ProgressBar : public Control {
 public:
  ProgressBar(Control* parent, Rect bounds);
  int Position() const { return position_; }
  void SetPosition(int position);  // nothing is sent when it is already there

 protected:
  void WindowCreated() override;

 private:
  int position_ = 0;
};

}  // namespace ui
