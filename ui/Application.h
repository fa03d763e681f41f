#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

#include "ui/DialogService.h"

namespace ui {

class Form;

// The program's application object: its title, its dialog service, the message loop and
// the default error report. One per program, created first in wWinMain.
class Application {
 public:
  // The title starts as the executable's name (TitleFromExecutableName).
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application& Instance();

  const std::wstring& Title() const { return title_; }
  void SetTitle(std::wstring title) { title_ = std::move(title); }

  // The dialog service every modal dialog goes through; tests put a scripted one in place.
  DialogService& Dialogs() { return *dialogs_; }
  void SetDialogs(DialogService& dialogs) { dialogs_ = &dialogs; }
  void ResetDialogs() { dialogs_ = &systemDialogs_; }

  // The first form created is the main form: closing it ends the program.
  Form* MainForm() const { return mainForm_; }
  HWND MainWindow() const;
  void SetMainForm(Form* form) { mainForm_ = form; }

  // Shows the main form and runs the message loop until it is gone; returns WM_QUIT's code.
  int Run();

  // The default error report of an exception thrown in a handler: its message as
  // platform::ErrorReportText gives it, an error icon, one OK button and the title as caption.
  // ui::Terminated shows nothing.
  void ShowException(std::exception_ptr error);

  // The executable's main icon (resource 1), shared, not to be destroyed.
  HICON MainIcon() const;

 private:
  std::wstring title_;
  SystemDialogs systemDialogs_;
  DialogService* dialogs_ = &systemDialogs_;
  Form* mainForm_ = nullptr;
};

// "Setup" of SETUP.EXE: the name up to its first ".", every character after the first in
// lower case.
std::wstring TitleFromExecutableName(std::wstring_view fileName);

// Runs an event handler; an exception it throws ends it and is shown by the error report,
// so that none crosses the Win32 callback that called it.
template <class Handler>
void Dispatch(Handler&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    Application::Instance().ShowException(std::current_exception());
  }
}

}  // namespace ui
