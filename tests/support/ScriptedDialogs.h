#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Application.h"
#include "ui/DialogService.h"
#include "ui/Dialogs.h"
#include "ui/Font.h"

namespace testsupport {

enum class DialogKind { MessageBox, Message, OpenDialog, SaveDialog, FontDialog, FolderBrowser };

// One dialog as the program showed it.
struct ShownDialog {
  DialogKind kind = DialogKind::MessageBox;
  std::wstring text{};     // message box and notice text, folder browser instruction
  std::wstring caption{};  // message box caption
  UINT flags = 0;          // message box flags (buttons, icon, default button)
  // The open or save dialog's settings at the moment it was shown.
  std::wstring filter{};
  bool multiSelect = false;
  bool mustExist = false;
  std::wstring initialDir{};
  std::wstring fileName{};  // the name the save dialog proposed
  ui::FontValue font{};     // the font given to the font dialog
  bool scripted = false;    // false: nobody expected it, and it was cancelled
  int answer = 0;           // the message box button returned
};

// A dialog service for tests: each kind of dialog takes its answers from a queue, in order,
// and everything shown is recorded. A dialog without a scripted answer fails the test
// (ADD_FAILURE naming it) and is cancelled (IDCANCEL, else IDNO, else the only button), so
// that a test never hangs on a modal window. Answers left unused at destruction fail too.
// An answer can be a function, called while the dialog is "on screen", to look at the
// program's state at that moment or act on it. A notice (ShowMessage) has only OK: it needs
// no answer and is recorded.
class ScriptedDialogs final : public ui::DialogService {
 public:
  ScriptedDialogs() = default;
  // Puts itself in place as the application's dialog service until destroyed.
  explicit ScriptedDialogs(ui::Application& application);
  ~ScriptedDialogs() override;
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // The button pressed (IDOK, IDYES, ...); it must be one of the box's buttons.
  void AnswerMessageBox(int button);
  void AnswerMessageBox(std::function<int(const ShownDialog&)> answer);
  // The paths the open dialog stores with SetFiles (more than one fails the test when the
  // dialog is not multi-select); a function that answers nothing cancels the dialog.
  void AnswerOpenDialog(std::vector<std::wstring> paths);
  void AnswerOpenDialog(
      std::function<std::optional<std::vector<std::wstring>>(const ShownDialog&)> answer);
  void CancelOpenDialog();
  // The full path the save dialog returns; a function that answers nothing cancels it.
  void AnswerSaveDialog(std::wstring path);
  void AnswerSaveDialog(std::function<std::optional<std::wstring>(const ShownDialog&)> answer);
  void CancelSaveDialog();
  void AnswerFontDialog(ui::FontValue font);
  void AnswerFontDialog(std::function<std::optional<ui::FontValue>(const ShownDialog&)> answer);
  void CancelFontDialog();
  void AnswerFolderBrowser(std::wstring path);
  void AnswerFolderBrowser(std::function<std::optional<std::wstring>(const ShownDialog&)> answer);
  void CancelFolderBrowser();

  const std::vector<ShownDialog>& Shown() const { return shown_; }
  std::vector<ShownDialog> Shown(DialogKind kind) const;
  // The texts of the message boxes and notices shown, in order.
  std::vector<std::wstring> MessageTexts() const;
  size_t PendingAnswers() const;
  void Clear();

  int ShowMessageBox(std::wstring_view text, std::wstring_view caption, UINT flags) override;
  void ShowMessage(std::wstring_view text) override;
  bool RunOpenDialog(ui::OpenDialog& dialog) override;
  bool RunSaveDialog(ui::SaveDialog& dialog) override;
  bool RunFontDialog(ui::FontValue& font) override;
  std::optional<std::wstring> BrowseForFolder(std::wstring_view instruction) override;

 private:
  void Record(ShownDialog dialog);

  ui::Application* application_ = nullptr;
  std::vector<ShownDialog> shown_;
  std::deque<std::function<int(const ShownDialog&)>> messageBoxAnswers_;
  std::deque<std::function<std::optional<std::vector<std::wstring>>(const ShownDialog&)>>
      openAnswers_;
  std::deque<std::function<std::optional<std::wstring>(const ShownDialog&)>> saveAnswers_;
  std::deque<std::function<std::optional<ui::FontValue>(const ShownDialog&)>> fontAnswers_;
  std::deque<std::function<std::optional<std::wstring>(const ShownDialog&)>> folderAnswers_;
};

std::string ToString(DialogKind kind);
// The buttons that MessageBoxW shows for `flags`, in its order.
std::vector<int> MessageBoxButtons(UINT flags);

}  // namespace testsupport
