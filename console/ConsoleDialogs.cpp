/*
 * Sends a box's caption and text as one message through Err, which first ends any progress line.
 */
#include "console/ConsoleDialogs.h"

namespace console {

int ConsoleDialogs::ShowMessageBox(std::wstring_view text, std::wstring_view caption, unsigned) {
  output_.Err(std::wstring(caption) + L" " + std::wstring(text));
  return builder::kPressedOk;
}

}  // namespace console
