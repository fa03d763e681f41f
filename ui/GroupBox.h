#pragma once

#include <string_view>

#include "ui/Control.h"

namespace ui {

// A group frame whose controls are its child windows: hiding it hides them, and showing it
// again leaves a child hidden that was hidden. Their notifications are passed on to the
// controls as a form's are (a plain group box would swallow them).
class GroupBox : public Control {
 public:
  GroupBox(Control* parent, Rect bounds, std::wstring_view caption = {});
};

}  // namespace ui
