#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/Handles.h"

namespace ui {

class Form;

// A window of ours with a parent: the base of every control. Controls are members of their
// form, declared in creation order, so creation order is also Z-order and tab order. The
// parent routes WM_COMMAND, WM_NOTIFY and WM_CTLCOLOR* back to the control that sent them
// (Control::FromHandle), which fires its own event through ui::Dispatch.
//
// On a form with controlsOnDemand a control's window waits until it is needed (FormStyle):
// meanwhile the wrapper keeps its text, font, colours, enabled state, visibility and bounds
// and puts them into the window when it is made, which takes its declared place in the
// Z-order, just below the nearest earlier sibling that has a window.
class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The window, made now if it was waiting (with its parent's).
  HWND Handle() const;
  int Id() const { return id_; }
  Form& OwnerForm() const { return *form_; }

  bool Visible() const;  // the control's own visibility, whatever its parent's
  virtual void SetVisible(bool visible);
  bool Enabled() const;
  virtual void SetEnabled(bool enabled);
  void SetFocus();

  // The window text, as the control shows it now.
  std::wstring Text() const;
  // Sets the window text unless it is already that text.
  void SetText(std::wstring_view text);

  const FontValue& GetFont() const { return font_; }
  // A font of the control's own; otherwise it uses its parent's, in the end the form's.
  virtual void SetFont(const FontValue& font);
  // The HFONT the control draws with (not owned by the caller).
  HFONT FontHandleOf() const;
  // The background of controls that paint through WM_CTLCOLOR*.
  ColorValue BackColor() const { return backColor_; }
  void SetBackColor(ColorValue color);

  // The wrapper of one of our windows, or nullptr: the one way from a window to its form or
  // control. It is a window property of our own name, so that no window of the system's or
  // of another library (their GWLP_USERDATA is their own) is taken for one of ours.
  static Control* FromHandle(HWND window);
  Control* Parent() const { return parent_; }
  const std::vector<Control*>& Children() const { return children_; }
  // The design bounds (96-DPI pixels) in the parent's client area.
  const Rect& Bounds() const { return bounds_; }
  void SetBounds(Rect bounds);

  // Reflected from the parent.
  virtual void HandleCommand(WORD /*code*/) {}
  virtual LRESULT HandleNotify(const NMHDR& /*header*/) { return 0; }
  virtual HBRUSH HandleCtlColor(HDC dc);

  // Puts kept-back state on screen; called by ui::FlushDeferred for controls that asked.
  virtual void Flush() {}

 protected:
  // A child window of `parent` at `bounds` (96-DPI pixels, scaled here). A nullptr parent
  // is only for Form, which creates its own top-level window.
  Control(Control* parent, Rect bounds, const wchar_t* className, DWORD style, DWORD exStyle,
          std::wstring_view text);
  Control() = default;  // Form

  // The window that children of this control are created in (a group box, a tab sheet).
  virtual HWND ClientHandle() const { return window_; }
  // Sends what the kind of control needs once its window exists. A window made on demand
  // gets the most derived one; a constructor whose window was made at once calls its own.
  virtual void WindowCreated() {}
  // Whether the window waits to be made.
  bool Waiting() const { return creation_ != nullptr; }
  // Makes the windows that wait below this control: those that show, or all of them.
  void CreateChildWindows(bool shownOnly);
  // The window text, put without reading it back first; kept while the window waits.
  void PutText(std::wstring_view text);
  // Asks for Flush at the next servicing of the message queue.
  void Defer();
  // Told of a control whose window was made after this one's in the same parent.
  virtual void SiblingCreated(Control& /*sibling*/) {}
  // The brush of BackColor(), owned by the control.
  HBRUSH BackBrush() const;
  // WM_ERASEBKGND: the whole client area in BackColor().
  LRESULT EraseBackground(HDC dc) const;
  // WM_CTLCOLOR* with the font's colour (grey when disabled) on BackColor().
  HBRUSH PaintColors(HDC dc, ColorValue textColor, bool transparent) const;

  HWND window_ = nullptr;
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
  Rect bounds_;
  Form* form_ = nullptr;
  int id_ = 0;
  FontValue font_ = DefaultFont();
  FontHandle fontHandle_;
  ColorValue backColor_ = kButtonFace;
  mutable BrushHandle brush_;  // made for backColor_ on first use

  friend class Form;
  friend void FlushDeferred();

 private:
  // What CreateWindowEx needs, kept while the window waits; the style carries the
  // visibility and the enabled state.
  struct Creation {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
    std::wstring text;
  };

  // Marks a window as ours (nullptr: no longer).
  static void Attach(HWND window, Control* control);
  [[noreturn]] static void ThrowCreationError();
  void CreateWindowNow();
  void SetStyleBit(DWORD bit, bool set);
  void WindowGone();
  bool deferred_ = false;
  std::unique_ptr<Creation> creation_;  // while the window waits
};

// Calls Flush of every control that deferred something; ProcessMessages and the message
// loop call it before they look at the queue.
void FlushDeferred();

// Hands a WM_COMMAND, WM_NOTIFY or WM_CTLCOLOR* that a parent window received to the
// control that sent it. True when it was one of ours; `result` is then the answer.
bool ReflectToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace ui
