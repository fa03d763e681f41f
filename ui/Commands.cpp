/*
 * Builds one list of commands into the form's system menu, a context menu and an accelerator
 * table. An item's id is computed from its index in commands_, and Execute turns the id back into
 * the index, so the list must keep its order while the menus exist. The object registers itself
 * with the form when complete and withdraws at the start of its destructor.
 */
#include "ui/Commands.h"

#include "platform/Error.h"
#include "ui/Form.h"

namespace ui {

std::wstring ShortcutText(const Shortcut& shortcut) {
  std::wstring text = L"Ctrl+";
  if (shortcut.shift) text += L"Shift+";
  // The cast works because virtual key codes of capital letters and digits equal their character
  // codes.
  text += static_cast<wchar_t>(shortcut.key);
  return text;
}

FormCommands::FormCommands(Form& form, std::vector<Command> commands)
    : form_(form), commands_(std::move(commands)) {
  std::vector<ACCEL> keys;
  for (size_t i = 0; i < commands_.size(); ++i) {
    const Shortcut& shortcut = commands_[i].shortcut;
    if (!shortcut.key) continue;
    keys.push_back({.fVirt = static_cast<BYTE>(FVIRTKEY | FCONTROL | (shortcut.shift ? FSHIFT : 0)),
                    .key = shortcut.key,
                    .cmd = static_cast<WORD>(IdOf(i))});
  }
  contextMenu_.reset(CreatePopupMenu());
  // An accelerator table cannot be empty, so without keys keys_ stays null and TranslateKey
  // returns at once.
  if (!keys.empty())
    keys_.reset(CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size())));
  if (!contextMenu_ || (!keys.empty() && !keys_))
    throw platform::Error(L"Не удалось создать меню. " + platform::SystemMessage(GetLastError()));
  InsertItems(contextMenu_.get(), 0);
  if (HMENU system = GetSystemMenu(form_.Handle(), FALSE)) {
    InsertItems(system, 0);
    // The items took positions 0 to size - 1, so the separator goes in at position size, before
    // the standard items.
    InsertMenuW(system, static_cast<UINT>(commands_.size()), MF_BYPOSITION | MF_SEPARATOR, 0,
                nullptr);
  }
  // Last, so that a throw above leaves the form without a pointer to a half-built object.
  form_.SetCommands(this);
}

FormCommands::~FormCommands() {
  form_.SetCommands(nullptr);
  // The system menu is the window's own copy and goes with it; a window still there gets
  // its standard one back.
  if (!form_.Destroyed()) GetSystemMenu(form_.Handle(), TRUE);
}

void FormCommands::InsertItems(HMENU menu, UINT position) const {
  for (size_t i = 0; i < commands_.size(); ++i) {
    std::wstring text = commands_[i].caption;
    if (commands_[i].shortcut.key) text += L"\t" + ShortcutText(commands_[i].shortcut);
    InsertMenuW(menu, position + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, IdOf(i),
                text.c_str());
  }
}

void FormCommands::SetEnabled(bool enabled) {
  enabled_ = enabled;
  const UINT state = MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED);
  HMENU system = form_.Destroyed() ? nullptr : GetSystemMenu(form_.Handle(), FALSE);
  for (size_t i = 0; i < commands_.size(); ++i) {
    EnableMenuItem(contextMenu_.get(), IdOf(i), state);
    if (system) EnableMenuItem(system, IdOf(i), state);
  }
}

bool FormCommands::Execute(UINT id) {
  // The first test also keeps the unsigned subtraction from wrapping. 0xE020 gives index 2; 0xE021
  // is refused as no multiple of the step.
  if (id < kFirstId || (id - kFirstId) % kIdStep != 0) return false;
  const size_t index = (id - kFirstId) / kIdStep;
  if (index >= commands_.size()) return false;
  if (enabled_ && commands_[index].onExecute) Dispatch(commands_[index].onExecute);
  // True even when greyed or without a handler: the id is still one of ours.
  return true;
}

void FormCommands::ShowContextMenu(POINT point) {
  if (point.x == -1 && point.y == -1) {
    RECT client;
    GetClientRect(form_.Handle(), &client);
    point = {client.right / 2, client.bottom / 2};
    ClientToScreen(form_.Handle(), &point);
  }
  // The choice comes back here rather than as a message, so that it runs before anything
  // queued after the click.
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(contextMenu_.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, point.x,
                     point.y, 0, form_.Handle(), nullptr));
  // Zero means the menu was closed without a choice; ids start at kFirstId, so no command has it.
  if (chosen) Execute(chosen);
}

bool FormCommands::TranslateKey(MSG& message) const {
  if (!keys_ || form_.Destroyed()) return false;
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  const HWND window = form_.Handle();
  // Keys for windows outside this form are left alone.
  if (message.hwnd != window && !IsChild(window, message.hwnd)) return false;
  return TranslateAcceleratorW(window, keys_.get(), &message) != 0;
}

}  // namespace ui
