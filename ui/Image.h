#pragma once

#include "ui/Control.h"

namespace ui {

// A picture from the executable's resources: a bitmap, or an icon drawn at its size.
class Image : public Control {
 public:
  enum class Kind { Bitmap, Icon };
  Image(Control* parent, Rect bounds, int resourceId, Kind kind = Kind::Bitmap);
  ~Image() override;

 protected:
  void WindowCreated() override;

 private:
  HANDLE picture_ = nullptr;  // owned
  Kind kind_;
};

// A sunken horizontal divider line.
class Bevel : public Control {
 public:
  Bevel(Control* parent, Rect bounds);

 protected:
  void WindowCreated() override;
};

}  // namespace ui
