/*
 * Registers the window class that containers share and handles its messages. WndProc finds the
 * wrapper from the window and runs HandleMessage through Dispatch; that first offers the message
 * to the child control that sent it, then handles painting and focus itself and leaves the rest to
 * Windows.
 */
#include "ui/Container.h"

#include "ui/Application.h"
#include "ui/Form.h"

namespace ui {
namespace {

constexpr wchar_t kContainerClass[] = L"ParceloContainer";

}  // namespace

const wchar_t* Container::WindowClass() {
  // Registration runs on the first call only; its outcome is kept, so after a failure later calls
  // return nullptr too.
  static const ATOM registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WndProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kContainerClass;
    return RegisterClassExW(&windowClass);
  }();
  return registered ? kContainerClass : nullptr;
}

Container::Container(Control* parent, Rect bounds, std::wstring_view text)
    : Control(parent, bounds, WindowClass(), WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, text) {}

LRESULT CALLBACK Container::WndProc(HWND window, UINT message, WPARAM wParam,
                                    LPARAM lParam) noexcept {
  // Until CreateWindowEx has returned the wrapper is not bound: default handling.
  auto* container = static_cast<Container*>(FromHandle(window));
  if (!container) return DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  Dispatch([&] { result = container->HandleMessage(message, wParam, lParam); });
  return result;
}

LRESULT Container::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ReflectToControl(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_ERASEBKGND:
      return EraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_PAINT: {
      // BeginPaint and EndPaint are needed even when Paint draws nothing: they validate the
      // region, without which WM_PAINT would keep coming.
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      Paint(dc);
      EndPaint(window_, &paint);
      return 0;
    }
    // The font lives in the wrapper, where children find it through FontHandleOf; the window needs
    // no copy.
    case WM_SETFONT:
      return 0;
    case WM_NEXTDLGCTL:
      // From a multi-line edit inside: the form moves the focus.
      return SendMessageW(form_->Handle(), message, wParam, lParam);
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace ui
