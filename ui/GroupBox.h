#pragma once

#include <string_view>

#include "ui/Container.h"

namespace ui {

// A group frame whose controls are its child windows: hiding it hides them, and showing it
// again leaves a child hidden that was hidden. Their notifications are passed on to the
// controls as a form's are (a plain group box would swallow them). A control created later
// beside it that lies across its top edge is its title (a check box): it stands above the
// frame, whose line stops at it.
class GroupBox : public Container {
 public:
  GroupBox(Control* parent, Rect bounds, std::wstring_view caption = {});

 protected:
  void Paint(HDC dc) override;
  void SiblingCreated(Control& sibling) override;
};

}  // namespace ui
