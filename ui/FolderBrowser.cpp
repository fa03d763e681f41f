/*
 * Shows the shell's folder tree through the application's dialog service and turns the chosen item
 * into a path. Cancelling and an item without a file-system path both give nullopt.
 */
#include <windows.h>

#include <objbase.h>
#include <ole2.h>
#include <shlobj.h>

#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/Dialogs.h"

namespace ui {

std::optional<std::wstring> BrowseForFolder(std::wstring_view instruction) {
  return Application::Instance().Dialogs().BrowseForFolder(instruction);
}

std::optional<std::wstring> SystemDialogs::BrowseForFolder(std::wstring_view instruction) {
  FlushDeferred();
  // The shell's dialog needs COM on this thread, once for the program's life.
  [[maybe_unused]] static const HRESULT ole = OleInitialize(nullptr);
  // A view need not end in NUL, which lpszTitle requires.
  const std::wstring title(instruction);
  BROWSEINFOW request{};
  request.hwndOwner = Application::Instance().MainWindow();
  request.lpszTitle = title.c_str();
  request.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE folder = SHBrowseForFolderW(&request);
  if (!folder) return std::nullopt;
  std::wstring path(MAX_PATH, L'\0');
  const bool named = SHGetPathFromIDListW(folder, path.data());
  // The item list is the caller's to free, so it goes before either return.
  CoTaskMemFree(folder);
  if (!named) return std::nullopt;
  path.resize(wcslen(path.c_str()));
  return path;
}

}  // namespace ui
