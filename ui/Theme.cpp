/*
 * Draws parts of themed controls through uxtheme functions looked up at run time. The first
 * ThemeData built fills one function table that all later ones share. Only a table marked themed
 * is used to open a theme; otherwise theme_ stays null, so callers test the object before drawing.
 */
#include "ui/Theme.h"

#include <commctrl.h>
#include <shlwapi.h>

namespace ui {
namespace {

struct UxTheme {
  using OpenFunction = HANDLE(WINAPI*)(HWND, LPCWSTR);
  using CloseFunction = HRESULT(WINAPI*)(HANDLE);
  using DrawFunction = HRESULT(WINAPI*)(HANDLE, HDC, int, int, const RECT*, const RECT*);
  using ThemedFunction = BOOL(WINAPI*)();
  OpenFunction open = nullptr;
  CloseFunction close = nullptr;
  DrawFunction draw = nullptr;
  bool themed = false;
};

template <class Function>
Function Find(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Whether the comctl32 this program is bound to (its manifest's) draws themed controls.
bool CommonControlsSix() {
  HMODULE module = nullptr;
  // The reference count is left unchanged, so this handle must not be freed.
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(reinterpret_cast<void (*)()>(&InitCommonControlsEx)), &module);
  const auto version = Find<DLLGETVERSIONPROC>(module, "DllGetVersion");
  DLLVERSIONINFO info{};
  info.cbSize = sizeof(info);
  // Version 5.82 fails here, 6.10 passes.
  return version && SUCCEEDED(version(&info)) && info.dwMajorVersion >= 6;
}

const UxTheme& Library() {
  static const UxTheme library = [] {
    UxTheme found;
    if (!CommonControlsSix()) return found;
    // Stays loaded, since the table keeps pointers into it.
    HMODULE module = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return found;
    const auto themed = Find<UxTheme::ThemedFunction>(module, "IsAppThemed");
    found.open = Find<UxTheme::OpenFunction>(module, "OpenThemeData");
    found.close = Find<UxTheme::CloseFunction>(module, "CloseThemeData");
    found.draw = Find<UxTheme::DrawFunction>(module, "DrawThemeBackground");
    // Set only when all four functions were found, so a non-null theme_ implies that close and
    // draw are set.
    found.themed = themed && found.open && found.close && found.draw && themed();
    return found;
  }();
  return library;
}

}  // namespace

ThemeData::ThemeData(HWND window, const wchar_t* classList) {
  const UxTheme& library = Library();
  if (library.themed) theme_ = library.open(window, classList);
}

ThemeData::~ThemeData() {
  if (theme_) Library().close(theme_);
}

void ThemeData::DrawBackground(HDC dc, int part, int state, const RECT& rect) const {
  // Needs a non-null theme_: without one, draw itself may be null.
  Library().draw(theme_, dc, part, state, &rect, nullptr);
}

COLORREF ThemeData::MiddleColor(int part, int state, SIZE size) const {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one compatible
  // with it would lose the colour.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, size.cx, size.cy};
  DrawBackground(dc, part, state, all);
  // A size of 20 by 10 samples pixel (10, 5).
  const COLORREF color = GetPixel(dc, size.cx / 2, size.cy / 2);
  // A bitmap cannot be deleted while selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return color;
}

}  // namespace ui
