#pragma once

#include <optional>
#include <string>

#include "builder/ProgressDisplay.h"
#include "console/ConsoleOutput.h"

namespace console {

// The build's progress on the console: its phase and the percentage of the upper bar on one
// line that rewrites itself, or, redirected, one line each time either changes. The file
// names and the lower bar are left out: a line per file would bury the log.
class ConsoleProgress final : public builder::ProgressDisplay {
 public:
  explicit ConsoleProgress(ConsoleOutput& output) : output_(output) {}

  void Show() override {}
  void Close() override { output_.EndStatus(); }
  void SetPhase(std::wstring_view text) override;
  void SetFileName(std::wstring_view) override {}
  void SetTotalBar(int percent) override;
  void SetFileBar(int) override {}
  // No windows to keep painted.
  void ProcessMessages() override {}
  void WaitFor(const platform::Process& program) override { program.WaitForEnd(); }

 private:
  void Print(std::optional<int> percent);

  ConsoleOutput& output_;
  std::wstring phase_;
  // Unknown at the start of a phase: the bar's value then belongs to the phase before.
  std::optional<int> percent_;
};

}  // namespace console
