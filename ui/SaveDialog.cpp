/*
 * Asks for a name to save under. Execute passes the dialog to the application's Dialogs();
 * RunSaveDialog turns its fields into a system request and writes the chosen name back.
 */
#include <windows.h>

#include <commdlg.h>

#include <algorithm>

#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/Dialogs.h"

namespace ui {

bool SaveDialog::Execute() {
  return Application::Instance().Dialogs().RunSaveDialog(*this);
}

bool SystemDialogs::RunSaveDialog(SaveDialog& dialog) {
  FlushDeferred();
  std::wstring buffer(dialog.fileName);
  // The chosen name overwrites the initial one in place, so the buffer gets at least 32,768
  // characters, with a null after the initial name.
  buffer.resize(std::max<size_t>(buffer.size() + 1, 32768), L'\0');
  const std::wstring filter = OpenDialogFilter(dialog.filter);
  OPENFILENAMEW request{};
  request.lStructSize = sizeof(request);
  request.hwndOwner = Application::Instance().MainWindow();
  request.lpstrFilter = dialog.filter.empty() ? nullptr : filter.c_str();
  request.nFilterIndex = 1;
  request.lpstrFile = buffer.data();
  request.nMaxFile = static_cast<DWORD>(buffer.size());
  request.lpstrInitialDir = dialog.initialDir.empty() ? nullptr : dialog.initialDir.c_str();
  request.lpstrDefExt = dialog.defaultExt.empty() ? nullptr : dialog.defaultExt.c_str();
  request.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR |
                  OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  if (!GetSaveFileNameW(&request)) return false;
  // Read up to the first null, which drops the padding; when no name was chosen, fileName is left
  // unchanged.
  dialog.fileName = buffer.c_str();
  return true;
}

}  // namespace ui
