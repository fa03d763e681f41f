#include "console/ConsoleDialogs.h"

#include <windows.h>

namespace console {

int ConsoleDialogs::ShowMessageBox(std::wstring_view text, std::wstring_view caption, unsigned) {
  output_.Err(std::wstring(caption) + L" " + std::wstring(text));
  return IDOK;
}

}  // namespace console
