/*
 * Replaces the program's modal dialogs with scripted ones. The Answer and Cancel methods append a
 * function to the queue of their dialog kind; fixed values are wrapped in a lambda, so a queue
 * holds one form only. A shown dialog is first recorded in shown_, then the front answer is taken
 * from its queue and called with that record, and the result goes back to the program as if a user
 * had given it. With an empty queue the test fails without stopping and the program sees a
 * cancelled dialog.
 */
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/WindowDriver.h"

namespace testsupport {

namespace {

// Converts to UTF-8 because failure messages are built from narrow text.
std::string Quoted(std::wstring_view text) {
  // Appended, not concatenated: GCC 12 warns falsely (-Wrestrict) on "\"" + std::string.
  std::string quoted(1, '"');
  quoted += Utf8(text);
  quoted += '"';
  return quoted;
}

// What a user does to get rid of a box nobody expected.
int CancelAnswer(UINT flags) {
  const std::vector<int> buttons = MessageBoxButtons(flags);
  // The order matters when a box has both: MB_YESNOCANCEL gives IDCANCEL, while MB_YESNO, which
  // has no Cancel, gives IDNO.
  for (int button : {IDCANCEL, IDNO})
    if (std::find(buttons.begin(), buttons.end(), button) != buttons.end()) return button;
  // Reached for a box with only OK and for MB_ABORTRETRYIGNORE, which gives IDABORT. front() needs
  // a list that isn't empty, which each case of MessageBoxButtons provides.
  return buttons.front();
}

}  // namespace

std::string ToString(DialogKind kind) {
  switch (kind) {
    case DialogKind::MessageBox:
      return "message box";
    case DialogKind::Message:
      return "notice";
    case DialogKind::OpenDialog:
      return "open dialog";
    case DialogKind::SaveDialog:
      return "save dialog";
    case DialogKind::FontDialog:
      return "font dialog";
    case DialogKind::FolderBrowser:
      return "folder browser";
  }
  // Only a value outside the enumerators gets here. The switch has no default, so a compiler can
  // warn about a new kind without a case.
  return "dialog";
}

std::vector<int> MessageBoxButtons(UINT flags) {
  // The mask drops the icon and default-button bits: MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24
  // & 0xF leaves 4, MB_YESNO.
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
      return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    // MB_OK, which is 0, and any type not listed above.
    default:
      return {IDOK};
  }
}

// The application must outlive this object, since the destructor calls it through the stored
// pointer.
ScriptedDialogs::ScriptedDialogs(ui::Application& application) : application_(&application) {
  application.SetDialogs(*this);
}

ScriptedDialogs::~ScriptedDialogs() {
  // Null after the default constructor, which put nothing in place.
  if (application_) application_->ResetDialogs();
  if (PendingAnswers() != 0)
    ADD_FAILURE() << "scripted dialog answers left unused: " << messageBoxAnswers_.size()
                  << " message box, " << openAnswers_.size() << " open dialog, "
                  << saveAnswers_.size() << " save dialog, " << fontAnswers_.size()
                  << " font dialog, " << folderAnswers_.size() << " folder browser";
}

// Whether the box has this button can be checked only when it is shown, since its flags aren't
// known before.
void ScriptedDialogs::AnswerMessageBox(int button) {
  AnswerMessageBox([button](const ShownDialog&) { return button; });
}

void ScriptedDialogs::AnswerMessageBox(std::function<int(const ShownDialog&)> answer) {
  messageBoxAnswers_.push_back(std::move(answer));
}

// An empty list is still an answer, not a cancellation: the dialog then gets no files but returns
// true.
void ScriptedDialogs::AnswerOpenDialog(std::vector<std::wstring> paths) {
  AnswerOpenDialog([paths = std::move(paths)](const ShownDialog&) { return paths; });
}

void ScriptedDialogs::AnswerOpenDialog(
    std::function<std::optional<std::vector<std::wstring>>(const ShownDialog&)> answer) {
  openAnswers_.push_back(std::move(answer));
}

// Queues a cancellation as an expected answer, so the dialog is marked as scripted and the test
// doesn't fail.
void ScriptedDialogs::CancelOpenDialog() {
  AnswerOpenDialog([](const ShownDialog&) { return std::nullopt; });
}

void ScriptedDialogs::AnswerSaveDialog(std::wstring path) {
  AnswerSaveDialog([path = std::move(path)](const ShownDialog&) { return path; });
}

void ScriptedDialogs::AnswerSaveDialog(
    std::function<std::optional<std::wstring>(const ShownDialog&)> answer) {
  saveAnswers_.push_back(std::move(answer));
}

void ScriptedDialogs::CancelSaveDialog() {
  AnswerSaveDialog([](const ShownDialog&) { return std::nullopt; });
}

void ScriptedDialogs::AnswerFontDialog(ui::FontValue font) {
  AnswerFontDialog([font = std::move(font)](const ShownDialog&) { return font; });
}

void ScriptedDialogs::AnswerFontDialog(
    std::function<std::optional<ui::FontValue>(const ShownDialog&)> answer) {
  fontAnswers_.push_back(std::move(answer));
}

void ScriptedDialogs::CancelFontDialog() {
  AnswerFontDialog([](const ShownDialog&) { return std::nullopt; });
}

void ScriptedDialogs::AnswerFolderBrowser(std::wstring path) {
  AnswerFolderBrowser([path = std::move(path)](const ShownDialog&) { return path; });
}

void ScriptedDialogs::AnswerFolderBrowser(
    std::function<std::optional<std::wstring>(const ShownDialog&)> answer) {
  folderAnswers_.push_back(std::move(answer));
}

void ScriptedDialogs::CancelFolderBrowser() {
  AnswerFolderBrowser([](const ShownDialog&) { return std::nullopt; });
}

// Returns copies, which stay valid when further dialogs are shown; the overload without a kind
// returns a reference to the growing list.
std::vector<ShownDialog> ScriptedDialogs::Shown(DialogKind kind) const {
  std::vector<ShownDialog> found;
  for (const auto& dialog : shown_)
    if (dialog.kind == kind) found.push_back(dialog);
  return found;
}

// A box is recorded before its answer runs, so its text comes before those of boxes that the
// answer itself brings up.
std::vector<std::wstring> ScriptedDialogs::MessageTexts() const {
  std::vector<std::wstring> texts;
  for (const auto& dialog : shown_)
    if (dialog.kind == DialogKind::MessageBox || dialog.kind == DialogKind::Message)
      texts.push_back(dialog.text);
  return texts;
}

size_t ScriptedDialogs::PendingAnswers() const {
  return messageBoxAnswers_.size() + openAnswers_.size() + saveAnswers_.size() +
         fontAnswers_.size() + folderAnswers_.size();
}

// Drops unused answers without a failure, so the destructor won't report them. An answer must not
// call this: ShowMessageBox still writes to its entry in shown_ after the answer returns.
void ScriptedDialogs::Clear() {
  shown_.clear();
  messageBoxAnswers_.clear();
  openAnswers_.clear();
  saveAnswers_.clear();
  fontAnswers_.clear();
  folderAnswers_.clear();
}

void ScriptedDialogs::Record(ShownDialog dialog) {
  shown_.push_back(std::move(dialog));
}

int ScriptedDialogs::ShowMessageBox(std::wstring_view text, std::wstring_view caption, UINT flags) {
  ShownDialog shown{.kind = DialogKind::MessageBox};
  shown.text = text;
  shown.caption = caption;
  shown.flags = flags;
  // The position Record is about to fill. An index stays right when shown_ reallocates, which a
  // reference would not.
  const size_t index = shown_.size();
  Record(shown);
  // Stays the result when nothing is scripted or the scripted button isn't on the box.
  int answer = CancelAnswer(flags);
  if (messageBoxAnswers_.empty()) {
    ADD_FAILURE() << "unexpected message box " << Quoted(caption) << ": " << Quoted(text);
  } else {
    // Taken off the queue before the call, so that a box shown by the answer gets the next answer
    // and not this one again.
    auto script = std::move(messageBoxAnswers_.front());
    messageBoxAnswers_.pop_front();
    // The answer may show further dialogs: shown_ can grow meanwhile.
    const int scripted = script(shown_[index]);
    const std::vector<int> buttons = MessageBoxButtons(flags);
    // IDYES scripted for an MB_OKCANCEL box fails the test, and the program gets IDCANCEL, a
    // button it can handle.
    if (std::find(buttons.begin(), buttons.end(), scripted) == buttons.end())
      ADD_FAILURE() << "scripted button " << scripted << " is not on the message box "
                    << Quoted(caption) << ": " << Quoted(text);
    else
      answer = scripted;
    // Set also when the button was wrong, since the box itself was expected. While the answer runs
    // it is still false, unlike in the other dialogs.
    shown_[index].scripted = true;
  }
  shown_[index].answer = answer;
  return answer;
}

void ScriptedDialogs::ShowMessage(std::wstring_view text) {
  // A notice has only OK: nothing to script.
  ShownDialog shown{.kind = DialogKind::Message};
  shown.text = text;
  shown.scripted = true;
  shown.answer = IDOK;
  Record(std::move(shown));
}

// False means cancelled and leaves `dialog` as it was. mustExist is only recorded; scripted paths
// are not checked against it.
bool ScriptedDialogs::RunOpenDialog(ui::OpenDialog& dialog) {
  ShownDialog shown{.kind = DialogKind::OpenDialog};
  shown.filter = dialog.filter;
  shown.multiSelect = dialog.multiSelect;
  shown.mustExist = dialog.mustExist;
  shown.initialDir = dialog.initialDir;
  const size_t index = shown_.size();
  Record(std::move(shown));
  if (openAnswers_.empty()) {
    ADD_FAILURE() << "unexpected open dialog, filter " << Quoted(dialog.filter);
    return false;
  }
  auto script = std::move(openAnswers_.front());
  openAnswers_.pop_front();
  // Set before the call, so the answer sees it in its record. The record's `answer` stays 0, as it
  // holds message box buttons only.
  shown_[index].scripted = true;
  std::optional<std::vector<std::wstring>> paths = script(shown_[index]);
  if (!paths) return false;
  // Fails the test but goes on: all the paths are still stored and the dialog counts as accepted.
  if (paths->size() > 1 && !dialog.multiSelect)
    ADD_FAILURE() << "scripted " << paths->size()
                  << " files for an open dialog without multi-select";
  dialog.SetFiles(std::move(*paths));
  return true;
}

bool ScriptedDialogs::RunSaveDialog(ui::SaveDialog& dialog) {
  ShownDialog shown{.kind = DialogKind::SaveDialog};
  shown.filter = dialog.filter;
  shown.initialDir = dialog.initialDir;
  // The proposed name has to be copied here, because an accepted answer overwrites dialog.fileName
  // below.
  shown.fileName = dialog.fileName;
  const size_t index = shown_.size();
  Record(std::move(shown));
  if (saveAnswers_.empty()) {
    ADD_FAILURE() << "unexpected save dialog, filter " << Quoted(dialog.filter);
    return false;
  }
  auto script = std::move(saveAnswers_.front());
  saveAnswers_.pop_front();
  shown_[index].scripted = true;
  std::optional<std::wstring> path = script(shown_[index]);
  if (!path) return false;
  dialog.fileName = std::move(*path);
  return true;
}

// `font` is both input and output: recorded as the program passed it, replaced on acceptance,
// unchanged on cancel.
bool ScriptedDialogs::RunFontDialog(ui::FontValue& font) {
  ShownDialog shown{.kind = DialogKind::FontDialog};
  shown.font = font;
  const size_t index = shown_.size();
  Record(std::move(shown));
  if (fontAnswers_.empty()) {
    ADD_FAILURE() << "unexpected font dialog for " << Quoted(font.name);
    return false;
  }
  auto script = std::move(fontAnswers_.front());
  fontAnswers_.pop_front();
  shown_[index].scripted = true;
  std::optional<ui::FontValue> answer = script(shown_[index]);
  if (!answer) return false;
  font = std::move(*answer);
  return true;
}

std::optional<std::wstring> ScriptedDialogs::BrowseForFolder(std::wstring_view instruction) {
  ShownDialog shown{.kind = DialogKind::FolderBrowser};
  shown.text = instruction;
  const size_t index = shown_.size();
  Record(std::move(shown));
  if (folderAnswers_.empty()) {
    ADD_FAILURE() << "unexpected folder browser " << Quoted(instruction);
    return std::nullopt;
  }
  auto script = std::move(folderAnswers_.front());
  folderAnswers_.pop_front();
  shown_[index].scripted = true;
  // Passed on as it is: nothing means cancelled, as for an unexpected browser.
  return script(shown_[index]);
}

}  // namespace testsupport
