#pragma once

#include <functional>
#include <string_view>

#include "ui/Control.h"

namespace ui {

// A push button. Never the window's default button.
class Button : public Control {
 public:
  Button(Control* parent, Rect bounds, std::wstring_view caption);
  std::function<void()> OnClick;
  void Click();  // as the user's click: fires OnClick when enabled
  void HandleCommand(WORD code) override;
};

// A check box. OnClick runs when the state changes, by the user or by SetChecked; setting
// the state it already has runs nothing (BM_SETCHECK alone would notify nobody). The
// wrapper holds the state (BS_CHECKBOX, not AUTO); SetChecked runs OnClick before it
// returns, so that what it throws reaches its caller.
class CheckBox : public Control {
 public:
  CheckBox(Control* parent, Rect bounds, std::wstring_view caption);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  std::function<void()> OnClick;
  void HandleCommand(WORD code) override;

 protected:
  void WindowCreated() override;

 private:
  bool checked_ = false;
};

// A radio button; the radio buttons of one parent form a group. Selecting one, by the user
// or by SetChecked(true), clears the others and runs OnClick of the newly selected button
// only, and only when its selection really changes.
class RadioButton : public Control {
 public:
  RadioButton(Control* parent, Rect bounds, std::wstring_view caption);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  std::function<void()> OnClick;
  void HandleCommand(WORD code) override;

 protected:
  void WindowCreated() override;

 private:
  bool checked_ = false;
};

}  // namespace ui
