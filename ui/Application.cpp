/*
 * Runs the program's message loop and reports exceptions that reach it. The constructor registers
 * the object as the one Instance returns and sets the title from the executable's name; Run then
 * shows the main form and dispatches messages until WM_QUIT. Exceptions from the loop, and those
 * caught by Dispatch in the header, both end in ShowException, which uses the replaceable dialog
 * service.
 */
#include "ui/Application.h"

#include <commctrl.h>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "ui/Form.h"
#include "ui/MessageQueue.h"

namespace ui {
namespace {

Application* instance = nullptr;

std::wstring FromUtf8(const char* text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  // Passing -1 makes the size include the terminator: "abc" gives 4 and is cut back to 3. Size 1
  // is an empty text and 0 a failed conversion.
  if (size <= 1) return {};
  std::wstring result(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), size);
  result.resize(static_cast<size_t>(size - 1));
  return result;
}

}  // namespace

Application::Application() : title_(TitleFromExecutableName(platform::ExecutablePath())) {
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                                    ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&classes);
  instance = this;
}

Application::~Application() {
  // Leaves the pointer alone if a later Application has taken it over.
  if (instance == this) instance = nullptr;
}

Application& Application::Instance() {
  // Valid only while an Application exists; there is no null check.
  return *instance;
}

HWND Application::MainWindow() const {
  return mainForm_ ? mainForm_->Handle() : nullptr;
}

int Application::Run() {
  if (mainForm_ && !mainForm_->Destroyed()) mainForm_->Show();
  for (;;) {
    // The last resort: handlers run through Dispatch, this catches what our own code throws.
    try {
      MSG message;
      for (;;) {
        FlushDeferred();
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // GetMessageW gives 0 for WM_QUIT and -1 for an error, which ends the program with 1.
        if (got == 0 || got == -1) return got == 0 ? static_cast<int>(message.wParam) : 1;
        DispatchQueued(message);
      }
    } catch (...) {
      // After the report the outer loop starts the message loop again, so an exception does not
      // end the program.
      ShowException(std::current_exception());
    }
  }
}

void Application::ShowException(std::exception_ptr error) {
  std::wstring message;
  try {
    // Rethrowing lets the catch clauses sort the error by type.
    std::rethrow_exception(error);
  } catch (const Terminated&) {
    return;
  } catch (const platform::Error& platformError) {
    message = platformError.Message();
  } catch (const std::exception& otherError) {
    message = FromUtf8(otherError.what());
  } catch (...) {
    message = L"Неизвестная ошибка";
  }
  Dialogs().ShowMessageBox(platform::ErrorReportText(message), title_, MB_OK | MB_ICONERROR);
}

HICON Application::MainIcon() const {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                       0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

std::wstring TitleFromExecutableName(std::wstring_view fileName) {
  const size_t slash = fileName.find_last_of(L"\\/");
  if (slash != std::wstring_view::npos) fileName.remove_prefix(slash + 1);
  std::wstring title(fileName.substr(0, fileName.find(L'.')));
  // Skipped for titles of one character or none, which have nothing after the first to change.
  if (title.size() > 1) CharLowerBuffW(title.data() + 1, static_cast<DWORD>(title.size() - 1));
  return title;
}

}  // namespace ui
