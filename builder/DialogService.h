#pragma once

#include <windows.h>

#include <string_view>

namespace builder {

// The message boxes of the builder, so that the long operations can be run without a screen.
class DialogService {
 public:
  virtual ~DialogService() = default;
  // A box with its own caption; `flags` as for MessageBoxW (buttons and icon). Returns the
  // button pressed, such as IDOK.
  virtual int ShowMessageBox(std::wstring_view text, std::wstring_view caption, UINT flags) = 0;
  // A plain notice: the application's title as caption, no icon, one OK button.
  virtual void ShowMessage(std::wstring_view text) = 0;
};

}  // namespace builder
