/*
 * Turns calls on the builder's progress window and dialogs into log lines, in call order, with no
 * window opened. The log is held by reference and must outlive both recorders; given one log, they
 * show how their calls interleave. The progress setters also keep the latest value in a public
 * field.
 */
#include "tests/support/BuildRecorders.h"

#include <windows.h>

namespace testsupport {

void RecordingProgress::Show() {
  log_.push_back(L"show");
}

void RecordingProgress::Close() {
  log_.push_back(L"close");
}

void RecordingProgress::SetPhase(std::wstring_view text) {
  log_.push_back(L"phase:" + (phase = text));
}

void RecordingProgress::SetFileName(std::wstring_view text) {
  log_.push_back(L"name:" + (fileName = text));
}

void RecordingProgress::SetTotalBar(int percent) {
  log_.push_back(L"total:" + std::to_wstring(total = percent));
}

void RecordingProgress::SetFileBar(int percent) {
  log_.push_back(L"bar:" + std::to_wstring(bar = percent));
}

void RecordingProgress::ProcessMessages() {
  log_.push_back(L"messages");
}

void RecordingProgress::WaitFor(const platform::Process& program) {
  // Logged before the wait, so whatever is logged during it comes later.
  log_.push_back(L"wait");
  program.WaitForEnd();
}

int RecordingDialogs::ShowMessageBox(std::wstring_view text, std::wstring_view caption,
                                     unsigned flags) {
  log_.push_back(L"box:" + std::wstring(text) + L"|" + std::wstring(caption) + L"|" +
                 std::to_wstring(flags));
  return IDOK;
}

void RecordingDialogs::ShowMessage(std::wstring_view text) {
  log_.push_back(L"notice:" + std::wstring(text));
}

}  // namespace testsupport
