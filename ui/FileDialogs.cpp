/*
 * Runs the system's open and save dialogs and turns their answers into full paths. Execute passes
 * the dialog object to the application's dialog service; SystemDialogs fills a request, lets
 * Windows write into a buffer, and stores the result back only on confirmation. The request holds
 * bare pointers into the filter, the buffer and the dialog's strings, so these must outlive the
 * system call.
 */
#include <windows.h>

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>

#include "platform/Error.h"
#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/Dialogs.h"

namespace ui {
namespace {

// Room for many names picked at once.
constexpr DWORD kFileBufferChars = 65536;

// What the open and the save dialog share: owner, filter (as OpenDialogFilter made it, two
// NULs when there is none), answer buffer, initial folder, and the options that keep the
// current directory and offer no read-only box.
OPENFILENAMEW FileDialogRequest(const std::wstring& filter, std::wstring& buffer,
                                const std::wstring& initialDir) {
  OPENFILENAMEW request{};
  request.lStructSize = sizeof(request);
  request.hwndOwner = Application::Instance().MainWindow();
  // An empty filter comes out of OpenDialogFilter as exactly two NULs, so a longer one has real
  // text.
  request.lpstrFilter = filter.size() > 2 ? filter.c_str() : nullptr;
  request.nFilterIndex = 1;
  request.lpstrFile = buffer.data();
  request.nMaxFile = static_cast<DWORD>(buffer.size());
  request.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  request.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  return request;
}

}  // namespace

std::wstring OpenDialogFilter(std::wstring_view filter) {
  std::wstring result(filter);
  for (wchar_t& c : result) {
    if (c == L'|') c = L'\0';
  }
  // An empty string ends the list: "A|*.a" becomes A, NUL, *.a, NUL, NUL.
  result.append(2, L'\0');
  return result;
}

std::vector<std::wstring> OpenDialogFiles(const wchar_t* answer) {
  std::wstring folder(answer);
  if (folder.empty()) return {};
  const wchar_t* name = answer + folder.size() + 1;
  // Several picks arrive as folder, NUL, name, NUL, name, NUL, NUL; a single pick is one full
  // path, followed at once by the closing NUL.
  if (*name == L'\0') return {folder};
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  std::vector<std::wstring> files;
  for (; *name; name += wcslen(name) + 1) files.push_back(folder + name);
  return files;
}

bool OpenDialog::Execute() {
  return Application::Instance().Dialogs().RunOpenDialog(*this);
}

const std::wstring& OpenDialog::FileName() const {
  static const std::wstring none;
  return files_.empty() ? none : files_.front();
}

bool SystemDialogs::RunOpenDialog(OpenDialog& dialog) {
  FlushDeferred();
  std::wstring buffer(kFileBufferChars, L'\0');
  const std::wstring filter = OpenDialogFilter(dialog.filter);
  OPENFILENAMEW request = FileDialogRequest(filter, buffer, dialog.initialDir);
  if (dialog.multiSelect) request.Flags |= OFN_ALLOWMULTISELECT;
  if (dialog.mustExist) request.Flags |= OFN_FILEMUSTEXIST;
  if (!GetOpenFileNameW(&request)) {
    // Only an overfull buffer is reported as an error; every other failure returns false, just
    // like a cancel.
    if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
      throw platform::Error(L"Выбрано слишком много файлов сразу");
    }
    return false;
  }
  dialog.SetFiles(dialog.multiSelect ? OpenDialogFiles(buffer.c_str())
                                     : std::vector<std::wstring>{buffer.c_str()});
  return true;
}

bool SaveDialog::Execute() {
  return Application::Instance().Dialogs().RunSaveDialog(*this);
}

bool SystemDialogs::RunSaveDialog(SaveDialog& dialog) {
  FlushDeferred();
  std::wstring buffer(dialog.fileName);
  // Keeps room for the proposed name and a NUL: 10 characters give 65536, 70000 give 70001.
  buffer.resize(std::max<size_t>(buffer.size() + 1, kFileBufferChars), L'\0');
  const std::wstring filter = OpenDialogFilter(dialog.filter);
  OPENFILENAMEW request = FileDialogRequest(filter, buffer, dialog.initialDir);
  request.lpstrDefExt = dialog.defaultExt.empty() ? nullptr : dialog.defaultExt.c_str();
  request.Flags |= OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  if (!GetSaveFileNameW(&request)) return false;
  // Assigning from c_str() stops at the first NUL and so drops the padding.
  dialog.fileName = buffer.c_str();
  return true;
}

}  // namespace ui
