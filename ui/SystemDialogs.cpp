/*
 * Shows message boxes owned by the main window, the short form going through the full one.
 */
#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/DialogService.h"

namespace ui {

int SystemDialogs::ShowMessageBox(std::wstring_view text, std::wstring_view caption, UINT flags) {
  FlushDeferred();
  // A view may lack the terminating null that MessageBoxW needs, hence the copies.
  return MessageBoxW(Application::Instance().MainWindow(), std::wstring(text).c_str(),
                     std::wstring(caption).c_str(), flags);
}

void SystemDialogs::ShowMessage(std::wstring_view text) {
  ShowMessageBox(text, Application::Instance().Title(), MB_OK);
}

}  // namespace ui
