#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Font.h"

namespace ui {

class OpenDialog;
class SaveDialog;

// Every modal dialog of the programs goes through this service, so that tests answer them
// with a script and see what was shown. The application holds one (SystemDialogs unless
// replaced); the dialogs are owned by the application's main window.
class DialogService {
 public:
  virtual ~DialogService() = default;
  // A message box with its own caption; `flags` as for MessageBoxW (buttons, icon, default
  // button). Returns the button pressed, such as IDOK or IDYES.
  virtual int ShowMessageBox(std::wstring_view text, std::wstring_view caption, UINT flags) = 0;
  // A plain notice: the application's title as caption, no icon, one OK button.
  virtual void ShowMessage(std::wstring_view text) = 0;
  // Shows the open dialog with its filter, multi-select option and initial folder; on
  // confirmation stores the chosen paths with dialog.SetFiles and returns true.
  virtual bool RunOpenDialog(OpenDialog& dialog) = 0;
  // Shows the save dialog with its settings; on confirmation dialog.fileName is the chosen
  // full path and it returns true.
  virtual bool RunSaveDialog(SaveDialog& dialog) = 0;
  // The font dialog started from `font`; on confirmation `font` is the choice.
  virtual bool RunFontDialog(FontValue& font) = 0;
  // The folder browser; see ui::BrowseForFolder.
  virtual std::optional<std::wstring> BrowseForFolder(std::wstring_view instruction) = 0;
};

// The real dialogs of the system.
class SystemDialogs final : public DialogService {
 public:
  int ShowMessageBox(std::wstring_view text, std::wstring_view caption, UINT flags) override;
  void ShowMessage(std::wstring_view text) override;
  bool RunOpenDialog(OpenDialog& dialog) override;
  bool RunSaveDialog(SaveDialog& dialog) override;
  bool RunFontDialog(FontValue& font) override;
  std::optional<std::wstring> BrowseForFolder(std::wstring_view instruction) override;
};

// The open dialog's filter "a|b|c|d" as OPENFILENAME wants it: NUL-separated, two NULs at
// the end.
std::wstring OpenDialogFilter(std::wstring_view filter);
// The paths of a multi-select answer: the folder and then each name, NUL-separated, or one
// full path when one file was picked.
std::vector<std::wstring> OpenDialogFiles(const wchar_t* answer);

// The CHOOSEFONT starting point and result of a font at `dpi`, apart from the dialog itself.
LOGFONTW FontDialogStart(const FontValue& font, int dpi);
FontValue FontDialogResult(const LOGFONTW& chosen, int pointSizeTenths, COLORREF color);

}  // namespace ui
