#pragma once

#include <string>

#include "builder/DialogService.h"
#include "console/ConsoleOutput.h"

namespace console {

// The build's message boxes as text. A box (a refused project, a warning) goes at once to
// standard error, after its caption; a notice is kept, since only the end of the build tells
// whether it announces the package or the lack of room.
class ConsoleDialogs final : public builder::DialogService {
 public:
  explicit ConsoleDialogs(ConsoleOutput& output) : output_(output) {}

  // The build asks no questions: every box is answered OK.
  int ShowMessageBox(std::wstring_view text, std::wstring_view caption, unsigned flags) override;
  void ShowMessage(std::wstring_view text) override { notice_ = text; }

  // The last notice shown, empty when there was none.
  const std::wstring& Notice() const { return notice_; }

 private:
  ConsoleOutput& output_;
  std::wstring notice_;
};

}  // namespace console
