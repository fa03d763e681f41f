#pragma once

#include <string_view>

namespace builder {

// The buttons and icons of a box and the button pressed, as MessageBoxW takes and answers them.
inline constexpr unsigned kBoxOk = 0x0;            // MB_OK
inline constexpr unsigned kBoxIconStop = 0x10;     // MB_ICONSTOP
inline constexpr unsigned kBoxIconWarning = 0x30;  // MB_ICONWARNING
inline constexpr int kPressedOk = 1;               // IDOK

// Where the build's message boxes go: in the builder the application's dialog service, on the
// console standard error.
class DialogService {
 public:
  virtual ~DialogService() = default;
  // A message box with its own caption; `flags` as for MessageBoxW (buttons, icon). Returns
  // the button pressed, such as IDOK.
  virtual int ShowMessageBox(std::wstring_view text, std::wstring_view caption, unsigned flags) = 0;
  // A plain notice: the application's title as caption, no icon, one OK button.
  virtual void ShowMessage(std::wstring_view text) = 0;
};

}  // namespace builder
