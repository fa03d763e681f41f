#pragma once

#include <windows.h>

namespace ui {

// The visual style the common controls draw with, from uxtheme.dll loaded out of the system
// folder on first use (a static import would be looked for in the program's folder first).
// Empty when the controls are not themed: the classic look, or comctl32 before version 6.
class ThemeData {
 public:
  ThemeData(HWND window, const wchar_t* classList);
  ~ThemeData();
  ThemeData(const ThemeData&) = delete;
  ThemeData& operator=(const ThemeData&) = delete;

  explicit operator bool() const { return theme_ != nullptr; }
  void DrawBackground(HDC dc, int part, int state, const RECT& rect) const;
  // The colour in the middle of a part drawn at `size`, for a background of one colour.
  COLORREF MiddleColor(int part, int state, SIZE size) const;

 private:
  HANDLE theme_ = nullptr;  // owned
};

}  // namespace ui
