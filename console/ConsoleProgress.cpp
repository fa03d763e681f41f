/*
 * Remembers the phase and the last percentage, and prints only when one of them changes.
 */
#include "console/ConsoleProgress.h"

#include "platform/Text.h"

namespace console {

void ConsoleProgress::SetPhase(std::wstring_view text) {
  phase_ = text;
  // Without this, a new phase starting at the percentage where the last one stopped would not show
  // it.
  percent_.reset();
  Print(std::nullopt);
}

void ConsoleProgress::SetTotalBar(int percent) {
  if (percent_ == percent) return;
  Print(percent);
}

void ConsoleProgress::Print(std::optional<int> percent) {
  percent_ = percent;
  std::wstring line = phase_;
  if (percent) line += L" " + platform::DecimalText(*percent) + L"%";
  if (output_.OutIsConsole())
    output_.SetStatus(line);
  else
    output_.Out(line);
}

}  // namespace console
