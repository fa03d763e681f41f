#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/Handles.h"

namespace ui {

class Form;

// A key with Ctrl, and Shift when asked: Ctrl+S is {'S'}, Ctrl+Shift+S {'S', true}.
struct Shortcut {
  WORD key = 0;  // a virtual key: a capital letter or digit
  bool shift = false;
};

// "Ctrl+Shift+S".
std::wstring ShortcutText(const Shortcut& shortcut);

struct Command {
  std::wstring caption;
  Shortcut shortcut;
  std::function<void()> onExecute;
};

// Commands of a form that stand outside its designed controls: items at the top of the
// window's system menu, above a separator and the standard items; the same items as the
// context menu of the form's free area (its own background, its tab sheets, frames and
// labels); and their keys, which the message queue translates before the dialog keys, so
// that they work with the focus in an edit. Greyed, they do nothing by any of the three ways.
// One set per form, living no longer than the form. The form calls in through virtual
// functions, so that a program whose forms have no commands (the launcher) links none of this.
class FormCommands {
 public:
  FormCommands(Form& form, std::vector<Command> commands);
  virtual ~FormCommands();
  FormCommands(const FormCommands&) = delete;
  FormCommands& operator=(const FormCommands&) = delete;

  bool Enabled() const { return enabled_; }
  // Greys or restores every item; the keys follow.
  void SetEnabled(bool enabled);

  // The id that the items send; false for ids of others.
  virtual bool Execute(UINT id);
  // The context menu at a screen point (-1, -1: from the keyboard, at the form's middle).
  virtual void ShowContextMenu(POINT point);
  // A key message for the form's windows turned into its command; true when it was one.
  virtual bool TranslateKey(MSG& message) const;

  HMENU ContextMenu() const { return contextMenu_.get(); }
  static UINT IdOf(size_t index) { return kFirstId + static_cast<UINT>(index) * kIdStep; }

 private:
  // Below the system commands (SC_*, from 0xF000), with the four low bits free, which
  // WM_SYSCOMMAND uses for itself; above every control id.
  static constexpr UINT kFirstId = 0xE000;
  static constexpr UINT kIdStep = 0x10;

  void InsertItems(HMENU menu, UINT position) const;

  Form& form_;
  std::vector<Command> commands_;
  MenuHandle contextMenu_;
  AcceleratorHandle keys_;  // empty when no command has a key
  bool enabled_ = true;
};

}  // namespace ui
