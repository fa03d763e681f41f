#include "ui/Form.h"

#include <windowsx.h>

#include "ui/Button.h"
#include "ui/Commands.h"
#include "ui/Label.h"
#include "ui/MessageQueue.h"
#include "ui/PageControl.h"
#include "ui/Placement.h"

namespace ui {
namespace {

constexpr wchar_t kFormClass[] = L"ParceloForm";
constexpr wchar_t kIconFormClass[] = L"ParceloIconForm";
// A call that Post queued; our own window class has no other use for WM_APP.
constexpr UINT kPostedCall = WM_APP;

// Where a right click means the form rather than a control: its background, a tab sheet, a
// frame, a label, the tabs.
bool IsFreeArea(HWND window) {
  Control* control = Control::FromHandle(window);
  return dynamic_cast<Container*>(control) || dynamic_cast<Label*>(control) ||
         dynamic_cast<PageControl*>(control);
}

}  // namespace

ATOM Form::RegisterWindowClass(const wchar_t* name, HICON icon) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = StaticWndProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = icon;
  // The same picture, scaled down for the title bar; without it the system would make a
  // small copy of its own.
  windowClass.hIconSm = icon;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = name;
  return RegisterClassExW(&windowClass);
}

Form::Form(Application& app, const FormStyle& style)
    : app_(app), closeHides_(style.closeHides), controlsOnDemand_(style.controlsOnDemand) {
  ATOM formClass = 0;
  if (style.programIcon) {
    static const ATOM iconClass = RegisterWindowClass(kIconFormClass, app.MainIcon());
    formClass = iconClass;
  } else {
    static const ATOM plainClass = RegisterWindowClass(kFormClass, nullptr);
    formClass = plainClass;
  }
  form_ = this;
  font_ = style.font;
  fontHandle_ = FontHandle(style.font);
  backColor_ = style.color;
  bounds_ = style.bounds;

  const DWORD windowStyle = WS_CAPTION | WS_SYSMENU | WS_BORDER | WS_CLIPCHILDREN |
                            (style.minimizeBox ? WS_MINIMIZEBOX : 0);
  const DWORD exStyle = WS_EX_CONTROLPARENT | (style.dialogFrame ? WS_EX_DLGMODALFRAME : 0);
  RECT frame{0, 0, Scale(style.bounds.width), Scale(style.bounds.height)};
  AdjustWindowRectEx(&frame, windowStyle, FALSE, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // The designed place, unless the screen is too small for it.
  const POINT place =
      FitOnScreen({Scale(style.bounds.left), Scale(style.bounds.top),
                   Scale(style.bounds.left) + width, Scale(style.bounds.top) + height});
  const HWND owner = style.owner ? style.owner->Handle() : nullptr;
  CreateWindowExW(exStyle, MAKEINTATOM(formClass), style.caption.c_str(), windowStyle, place.x,
                  place.y, width, height, owner, nullptr, GetModuleHandleW(nullptr), this);
  if (!window_) ThrowCreationError();
  if (!app_.MainForm()) app_.SetMainForm(this);
}

Form::~Form() {
  // The object going ends nothing by itself; only a window closed while it lives does.
  if (app_.MainForm() == this) app_.SetMainForm(nullptr);
  // The derived form's members, which its handler would use, are gone by now.
  OnDestroy = nullptr;
  posted_.clear();
  if (window_) DestroyWindow(window_);
}

void Form::Show() {
  if (!controlsOnDemand_) {
    ShowWindow(window_, SW_SHOW);
    return;
  }
  CreateShownControls();
  ShowWindow(window_, SW_SHOW);
  if (restPosted_) return;
  restPosted_ = true;
  Post([this] {
    // Posted calls come before painting: what shows is painted first.
    RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    CreateChildWindows(false);
  });
}

void Form::Hide() {
  ShowWindow(window_, SW_HIDE);
}

void Form::Close() {
  if (!window_) return;
  bool allowed = true;
  if (OnCloseQuery) {
    allowed = false;
    Dispatch([&] { allowed = OnCloseQuery(); });
  }
  if (!allowed || !window_) return;
  if (closeHides_) {
    Hide();
  } else {
    DestroyWindow(window_);
  }
}

void Form::Post(std::function<void()> call) {
  if (!window_) return;
  posted_.push_back(std::move(call));
  if (!PostMessageW(window_, kPostedCall, 0, 0)) posted_.pop_back();
}

void Form::RunPosted() {
  if (posted_.empty()) return;
  std::function<void()> call = std::move(posted_.front());
  posted_.pop_front();
  Dispatch(call);
}

bool Form::TranslateKey(MSG& message) const {
  return commands_ && commands_->TranslateKey(message);
}

void Form::SetIcon(HICON icon) {
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

LRESULT CALLBACK Form::StaticWndProc(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) noexcept {
  // Bound from the first message that carries the form, so that WM_CREATE and the sizing
  // during CreateWindowEx reach it; a few messages before that get the default handling.
  if (message == WM_NCCREATE) {
    auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->window_ = window;
    Attach(window, form);
  }
  // Only forms make windows of the form classes.
  auto* form = static_cast<Form*>(FromHandle(window));
  if (!form) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    Attach(window, nullptr);
    if (DialogWindow() == window) SetDialogWindow(nullptr);
    form->WindowGone();
    return DefWindowProcW(window, message, wParam, lParam);
  }
  LRESULT result = 0;
  Dispatch([&] { result = form->WndProc(message, wParam, lParam); });
  return result;
}

LRESULT Form::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ReflectToControl(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_ERASEBKGND:
      return EraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_COMMAND:
      // Enter, turned into IDOK by IsDialogMessage since no button is the default one.
      if (LOWORD(wParam) == IDOK && lParam == 0) ClickFocusedButton();
      // A command's key, from TranslateAccelerator.
      if (HIWORD(wParam) == 1 && lParam == 0 && commands_) commands_->Execute(LOWORD(wParam));
      return 0;
    case WM_SYSCOMMAND:
      if (commands_ && commands_->Execute(static_cast<UINT>(wParam & 0xFFF0))) return 0;
      return DefWindowProcW(window_, message, wParam, lParam);
    case WM_CONTEXTMENU:
      if (commands_ && ContextMenu(reinterpret_cast<HWND>(wParam), lParam)) return 0;
      return DefWindowProcW(window_, message, wParam, lParam);
    case kPostedCall:
      RunPosted();
      return 0;
    case WM_ACTIVATE:
      Activated(wParam);
      // Gives the window the focus, which WM_SETFOCUS hands on to a control.
      return DefWindowProcW(window_, message, wParam, lParam);
    case WM_SETFOCUS:
      // Not to a control hidden meanwhile (its tab changed): no key would reach it there.
      if (focus_ && IsWindow(focus_) && IsChild(window_, focus_) && IsWindowVisible(focus_)) {
        ::SetFocus(focus_);
      } else if (HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) {
        ::SetFocus(first);
      }
      return 0;
    case WM_NEXTDLGCTL:
      // Tab in a multi-line edit, handed to its parent as in a dialog, which would move on.
      if (LOWORD(lParam)) {
        ::SetFocus(reinterpret_cast<HWND>(wParam));
      } else if (HWND next = GetNextDlgTabItem(window_, GetFocus(), wParam != 0)) {
        ::SetFocus(next);
      }
      return 0;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_DESTROY:
      posted_.clear();
      if (OnDestroy) OnDestroy();
      if (app_.MainForm() == this) PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void Form::Activated(WPARAM state) {
  if (LOWORD(state) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(window_, focus)) focus_ = focus;
    if (DialogWindow() == window_) SetDialogWindow(nullptr);
  } else {
    SetDialogWindow(window_);
  }
}

bool Form::ContextMenu(HWND clicked, LPARAM point) {
  const POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  const bool keyboard = at.x == -1 && at.y == -1;
  // A right click on the title bar keeps the system menu.
  if (clicked == window_ && !keyboard &&
      DefWindowProcW(window_, WM_NCHITTEST, 0, point) != HTCLIENT)
    return false;
  if (clicked != window_ && !IsFreeArea(clicked)) return false;
  commands_->ShowContextMenu(at);
  return true;
}

void Form::ClickFocusedButton() {
  if (auto* button = dynamic_cast<Button*>(Control::FromHandle(GetFocus()))) button->Click();
}

}  // namespace ui
