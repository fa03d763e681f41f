/*
 * Backs a control with a Win32 child window that is made at construction or only when first
 * needed. Until then creation_ holds its class, style and text, and getters and setters work on
 * that record; CreateWindowNow consumes it, and from then on they go to window_. A window property
 * leads from an HWND back to its wrapper, which is how ReflectToControl hands a parent's
 * notifications to the child that sent them. Deferred work collects in a per-thread list that
 * FlushDeferred empties.
 */
#include "ui/Control.h"

#include <algorithm>
#include <utility>

#include "platform/Error.h"
#include "ui/Application.h"
#include "ui/Form.h"

namespace ui {
namespace {

// The property that marks a window as ours and holds its wrapper.
constexpr wchar_t kControlProperty[] = L"Parcelo.Control";

// Controls waiting for Flush; windows belong to their thread, and so does this list.
thread_local std::vector<Control*> deferredControls;

}  // namespace

Control::Control(Control* parent, Rect bounds, const wchar_t* className, DWORD style, DWORD exStyle,
                 std::wstring_view text)
    : parent_(parent), bounds_(bounds) {
  form_ = parent->form_;
  id_ = form_->NextControlId();
  font_ = parent->font_;
  backColor_ = parent->backColor_;
  creation_.reset(new Creation{className, style | WS_VISIBLE, exStyle, std::wstring(text)});
  // The control joins children_ only after this, so a creation that throws leaves no dangling
  // pointer in the parent.
  if (!form_->ControlsOnDemand()) CreateWindowNow();
  parent_->children_.push_back(this);
}

Control::~Control() {
  if (deferred_) std::erase(deferredControls, this);
  if (parent_) std::erase(parent_->children_, this);
  // A form destroys its own window; a control's goes here, and its children's with it.
  if (window_ && form_ != this) {
    // Detached first, so that messages sent during DestroyWindow no longer find a wrapper that is
    // being destroyed.
    Attach(window_, nullptr);
    DestroyWindow(window_);
  }
  // Children may outlive this object: with no parent pointer and no window, their own destructors
  // touch neither.
  for (Control* child : children_) {
    child->parent_ = nullptr;
    child->WindowGone();
  }
}

// The window and its children are gone (the form's WM_NCDESTROY): the wrappers stay, and
// the windows that waited never come.
void Control::WindowGone() {
  window_ = nullptr;
  creation_.reset();
  for (Control* child : children_) child->WindowGone();
}

// Asking for the handle creates a waiting window, so code that must not force one reads window_
// instead. After WindowGone the result is null.
HWND Control::Handle() const {
  if (creation_) const_cast<Control*>(this)->CreateWindowNow();
  return window_;
}

void Control::CreateWindowNow() {
  // The parent's window first; made now, it brings this one along when this one shows.
  if (parent_->Waiting()) parent_->Handle();
  if (!creation_) return;
  // Taking the record out first makes creation a one-time step: messages that arrive during
  // CreateWindowExW find creation_ empty, so Handle() cannot start a second window.
  const std::unique_ptr<Creation> creation = std::move(creation_);
  window_ = CreateWindowExW(creation->exStyle, creation->className, creation->text.c_str(),
                            creation->style | WS_CHILD | WS_CLIPSIBLINGS, Scale(bounds_.left),
                            Scale(bounds_.top), Scale(bounds_.width), Scale(bounds_.height),
                            parent_->ClientHandle(), reinterpret_cast<HMENU>(INT_PTR{id_}),
                            GetModuleHandleW(nullptr), nullptr);
  if (!window_) ThrowCreationError();
  Attach(window_, this);
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandleOf()), FALSE);
  const bool onDemand = form_->ControlsOnDemand();
  if (onDemand) {
    // A new child window goes to the bottom: this one goes to its declared place.
    Control* earlier = nullptr;
    // With siblings A, B, C where A and C have windows, creating B stops at B with earlier = A, so
    // B goes right behind A and ahead of C.
    for (Control* sibling : parent_->children_) {
      if (sibling == this) break;
      if (sibling->window_) earlier = sibling;
    }
    SetWindowPos(window_, earlier ? earlier->window_ : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  for (Control* sibling : parent_->children_) {
    if (sibling == this) break;
    if (sibling->window_) sibling->SiblingCreated(*this);
  }
  // When the constructor creates the window, the derived part does not exist yet and its
  // WindowCreated override could not be reached, so that path skips this.
  if (onDemand) {
    WindowCreated();
    CreateChildWindows(true);
  }
}

// With shownOnly false, hidden children get windows too. It also descends into children that
// already had a window, whose own descendants may still be waiting.
void Control::CreateChildWindows(bool shownOnly) {
  for (Control* child : children_) {
    if (child->creation_ && (!shownOnly || child->Visible())) child->CreateWindowNow();
    if (child->window_) child->CreateChildWindows(shownOnly);
  }
}

void Control::ThrowCreationError() {
  // Read before anything else, since later calls may overwrite the thread's last error.
  const DWORD error = GetLastError();
  std::wstring message = L"Не удалось создать окно";
  if (error != ERROR_SUCCESS) message += L". " + platform::SystemMessage(error);
  throw platform::Error(std::move(message));
}

void Control::Attach(HWND window, Control* control) {
  if (control) {
    SetPropW(window, kControlProperty, control);
  } else {
    RemovePropW(window, kControlProperty);
  }
}

Control* Control::FromHandle(HWND window) {
  return window ? static_cast<Control*>(GetPropW(window, kControlProperty)) : nullptr;
}

// Tests the control's own style bit, not IsWindowVisible, so a shown control inside a hidden
// parent still counts as visible.
bool Control::Visible() const {
  if (creation_) return (creation_->style & WS_VISIBLE) != 0;
  return window_ && (GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Control::SetVisible(bool visible) {
  if (creation_) {
    SetStyleBit(WS_VISIBLE, visible);
    // Shown, it is needed now; inside a parent that waits it comes with the parent.
    if (visible && parent_->window_) CreateWindowNow();
    return;
  }
  if (Visible() != visible) ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
}

bool Control::Enabled() const {
  if (creation_) return (creation_->style & WS_DISABLED) == 0;
  return window_ && IsWindowEnabled(window_);
}

void Control::SetEnabled(bool enabled) {
  if (creation_) {
    SetStyleBit(WS_DISABLED, !enabled);
  } else if (Enabled() != enabled) {
    EnableWindow(window_, enabled);
  }
}

void Control::SetStyleBit(DWORD bit, bool set) {
  creation_->style = set ? creation_->style | bit : creation_->style & ~bit;
}

void Control::SetFocus() {
  ::SetFocus(Handle());
}

std::wstring Control::Text() const {
  if (creation_) return creation_->text;
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window_)), L'\0');
  if (!text.empty()) {
    // The reported length can exceed the real one, so the string is cut to what was copied. The +
    // 1 counts the terminator: for 2 characters the call is given 3.
    text.resize(static_cast<size_t>(
        GetWindowTextW(window_, text.data(), static_cast<int>(text.size()) + 1)));
  }
  return text;
}

void Control::SetText(std::wstring_view text) {
  // Writing equal text is skipped, which spares a repaint and, in an edit, an EN_CHANGE.
  if (Text() != text) PutText(text);
}

void Control::PutText(std::wstring_view text) {
  if (creation_) {
    creation_->text = text;
  } else if (window_) {
    SetWindowTextW(window_, std::wstring(text).c_str());
  }
}

void Control::SetFont(const FontValue& font) {
  font_ = font;
  fontHandle_ = FontHandle(font);
  if (!window_) return;
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle_.Get()), TRUE);
  InvalidateRect(window_, nullptr, TRUE);
}

HFONT Control::FontHandleOf() const {
  if (fontHandle_.Get() || !parent_) return fontHandle_.Get();
  return parent_->FontHandleOf();
}

void Control::SetBackColor(ColorValue color) {
  if (color == backColor_) return;
  backColor_ = color;
  brush_.reset();
  if (window_) InvalidateRect(window_, nullptr, TRUE);
}

void Control::SetBounds(Rect bounds) {
  bounds_ = bounds;
  if (!window_) return;
  SetWindowPos(window_, nullptr, Scale(bounds.left), Scale(bounds.top), Scale(bounds.width),
               Scale(bounds.height), SWP_NOZORDER | SWP_NOACTIVATE);
}

HBRUSH Control::BackBrush() const {
  // Made on first use and kept until SetBackColor drops it; the control stays the owner, also when
  // a WM_CTLCOLOR* reply returns it.
  if (!brush_) brush_.reset(CreateSolidBrush(ToColorRef(backColor_)));
  return brush_.get();
}

LRESULT Control::EraseBackground(HDC dc) const {
  RECT client;
  GetClientRect(window_, &client);
  FillRect(dc, &client, BackBrush());
  return 1;
}

HBRUSH Control::PaintColors(HDC dc, ColorValue textColor, bool transparent) const {
  ::SetTextColor(dc,
                 IsWindowEnabled(window_) ? ToColorRef(textColor) : GetSysColor(COLOR_GRAYTEXT));
  SetBkColor(dc, ToColorRef(backColor_));
  if (transparent) SetBkMode(dc, TRANSPARENT);
  return BackBrush();
}

HBRUSH Control::HandleCtlColor(HDC dc) {
  return PaintColors(dc, font_.color, true);
}

void Control::Defer() {
  if (deferred_) return;
  deferred_ = true;
  deferredControls.push_back(this);
}

void FlushDeferred() {
  // A Flush may defer again (a label resized by its text): those wait for the next round.
  std::vector<Control*> controls;
  controls.swap(deferredControls);
  // All flags are cleared before the first Flush, so that a Flush can queue any control again,
  // itself or one later in this batch.
  for (Control* control : controls) control->deferred_ = false;
  for (Control* control : controls) control->Flush();
}

bool ReflectToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      // Menu and accelerator commands carry a null lParam, so FromHandle gives null and the caller
      // gets false with result untouched.
      if (Control* control = Control::FromHandle(reinterpret_cast<HWND>(lParam))) {
        control->HandleCommand(HIWORD(wParam));
        result = 0;
        return true;
      }
      return false;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      if (Control* control = Control::FromHandle(header.hwndFrom)) {
        result = control->HandleNotify(header);
        return true;
      }
      return false;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      if (Control* control = Control::FromHandle(reinterpret_cast<HWND>(lParam))) {
        result = reinterpret_cast<LRESULT>(control->HandleCtlColor(reinterpret_cast<HDC>(wParam)));
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace ui
