#pragma once

#include <deque>
#include <functional>
#include <string>

#include "ui/Application.h"
#include "ui/Control.h"

namespace ui {

class FormCommands;

struct FormStyle {
  std::wstring caption;
  // left, top: the screen position; width, height: the client area (96-DPI pixels).
  Rect bounds;
  bool minimizeBox = false;  // fixed border, close box; no maximise box ever
  // The fixed dialog border, without an icon in the title bar; false: the single border
  // of a main window, which shows its icon.
  bool dialogFrame = true;
  // The program's icon (Application::MainIcon) in the title bar and on the task bar, held by
  // the window class: set on a window that exists, each size of it is handed on to the
  // window system at once, which costs the start a few milliseconds.
  bool programIcon = false;
  // A secondary form whose close box only hides it, as a progress window.
  bool closeHides = false;
  // Each control's window is made when first needed, for a window that shows a small part
  // of its controls at a time (the pages of a wizard): Show makes those that show, each
  // created in its final state, and the rest follow once the window has been painted. The
  // form's controls are its members, made with it; list views and tab controls, which set
  // up their windows as they are made, are not for such a form.
  bool controlsOnDemand = false;
  ColorValue color = kButtonFace;
  FontValue font = DefaultFont();
  Form* owner = nullptr;  // stays above its owner and goes with it
};

// A top-level window that holds controls. The window exists when the constructor returns,
// so a derived form's controls (members) are created in it; the derived constructor then
// wires the events and runs its FormCreate through ui::Dispatch. The first form made is the
// application's main form: when it is destroyed the message loop ends.
class Form : public Control {
 public:
  Form(Application& app, const FormStyle& style);
  ~Form() override;

  // With controlsOnDemand, makes the windows of the controls that show first.
  void Show();
  void Hide();
  // As the close box: asks OnCloseQuery, then hides (closeHides) or destroys the window.
  void Close();
  bool Destroyed() const { return window_ == nullptr; }

  void SetCaption(std::wstring_view caption) { SetText(caption); }
  void SetIcon(HICON icon);

  // Asked before the window closes by any way; false keeps it open.
  std::function<bool()> OnCloseQuery;
  // The window is being destroyed while the form lives (closed): its controls are still
  // there. A window destroyed by the form's destructor runs nothing.
  std::function<void()> OnDestroy;

  // Runs `call` from the message queue once the current message is handled, as a posted
  // message; calls still waiting when the window goes are dropped.
  void Post(std::function<void()> call);

  // The commands of its system and context menus and their keys (FormCommands sets itself).
  void SetCommands(FormCommands* commands) { commands_ = commands; }
  FormCommands* Commands() const { return commands_; }
  // A key message that is one of the commands' keys, turned into its command.
  bool TranslateKey(MSG& message) const;

  bool ControlsOnDemand() const { return controlsOnDemand_; }
  // With controlsOnDemand: makes the windows of the controls that show now, as Show does
  // first; for a form that arranges their Z-order before it shows.
  void CreateShownControls() { CreateChildWindows(true); }

  // The next control id of this form; never IDOK or IDCANCEL, so Enter and Esc, which
  // IsDialogMessage turns into those ids, press no control.
  int NextControlId() { return nextId_++; }

 protected:
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  // Finds the form through Control::FromHandle; a handler's exception ends in ui::Dispatch.
  static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wParam,
                                        LPARAM lParam) noexcept;
  static ATOM RegisterWindowClass(const wchar_t* name, HICON icon);

  void Activated(WPARAM state);
  void ClickFocusedButton();
  // The commands' context menu for a right click on the window `clicked`; false: not ours.
  bool ContextMenu(HWND clicked, LPARAM point);
  void RunPosted();

  Application& app_;
  bool closeHides_ = false;
  bool controlsOnDemand_ = false;
  bool restPosted_ = false;  // the windows of the hidden controls are asked for
  int nextId_ = 100;
  HWND focus_ = nullptr;  // not owned: the control that had the focus when it was left
  FormCommands* commands_ = nullptr;
  std::deque<std::function<void()>> posted_;
};

}  // namespace ui
