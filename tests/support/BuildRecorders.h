#pragma once

#include <string>
#include <vector>

#include "builder/DialogService.h"
#include "builder/ProgressDisplay.h"

namespace testsupport {

using Log = std::vector<std::wstring>;

// A progress window that shows nothing.
class QuietProgress : public builder::ProgressDisplay {
 public:
  void Show() override {}
  void Close() override {}
  void SetPhase(std::wstring_view) override {}
  void SetFileName(std::wstring_view) override {}
  void SetTotalBar(int) override {}
  void SetFileBar(int) override {}
  void ProcessMessages() override {}
  void WaitFor(const platform::Process& program) override { program.WaitForEnd(); }
};

// Writes every call into the log and keeps what the window would show.
class RecordingProgress : public builder::ProgressDisplay {
 public:
  explicit RecordingProgress(Log& log) : log_(log) {}
  void Show() override;
  void Close() override;
  void SetPhase(std::wstring_view text) override;
  void SetFileName(std::wstring_view text) override;
  void SetTotalBar(int percent) override;
  void SetFileBar(int percent) override;
  void ProcessMessages() override;
  // Logged as "wait", then waits without handling messages.
  void WaitFor(const platform::Process& program) override;

  std::wstring phase, fileName;
  int total = 0, bar = 0;

 private:
  Log& log_;
};

// Logs a message box as "box:text|caption|flags" (answered OK) and a notice as "notice:text".
class RecordingDialogs : public builder::DialogService {
 public:
  explicit RecordingDialogs(Log& log) : log_(log) {}
  int ShowMessageBox(std::wstring_view text, std::wstring_view caption, unsigned flags) override;
  void ShowMessage(std::wstring_view text) override;

 private:
  Log& log_;
};

}  // namespace testsupport
