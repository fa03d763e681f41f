// TForm1's project commands: the window kept as a project file and made again from one.
#include "builder/Create1.h"
#include "builder/ReopenList.h"
#include "package/AnsiText.h"
#include "platform/Text.h"
#include "ui/MessageQueue.h"

namespace {

constexpr wchar_t kProjectFilter[] = L"Проекты Parcelo (*.parcelo)|*.parcelo|Все файлы (*.*)|*.*";
constexpr wchar_t kProjectCaption[] = L"Проект";
constexpr wchar_t kCloseQuestion[] = L"Сохранить изменения в проекте?";

std::wstring NameOf(const std::wstring& path) {
  return path.substr(path.find_last_of(L'\\') + 1);
}

// The product's name as the first proposal for a new project's file, if it can be one.
std::wstring ProposedName(const std::wstring& productName) {
  if (productName.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos) return {};
  return productName;
}

}  // namespace

builder::ProjectFile TForm1::ProjectState() const {
  return {.productName = LabeledEdit1.Text(),
          .companyName = LabeledEdit2.Text(),
          .defaultPath = LabeledEdit3.Text(),
          .setupFileName = LabeledEdit4.Text(),
          .outputFolder = LabeledEdit5.Text(),
          .readMe = {CheckBox1.Checked(), Memo1.Lines(), Memo1.GetFont()},
          .license = {CheckBox2.Checked(), Memo2.Lines(), Memo2.GetFont()},
          .archiverMode = CheckBox3.Checked(),
          .archiverFolder = RadioButton2.Checked() ? builder::ArchiverFolder::Other
                                                   : builder::ArchiverFolder::Standard,
          .archiverPath = Edit1.Text(),
          .oneFile = CheckBox4.Checked(),
          .files = fileList_.Record(),
          .codePage = package::CodePageNumber(),
          .outputFolderRefusal = {}};
}

// The author chose "Открыть проект..." (or pressed Ctrl+O).
void TForm1::OpenProjectClick() {
  OpenDialog2.filter = kProjectFilter;
  OpenDialog2.multiSelect = false;
  OpenDialog2.mustExist = true;
  OpenDialog2.initialDir = projectFolder_;
  if (!OpenDialog2.Execute()) return;
  // The folder is kept even when the file is refused: the right one may lie beside it.
  projectFolder_ = platform::FolderOf(OpenDialog2.FileName());
  OpenProject(OpenDialog2.FileName());
}

// The author chose "Сохранить проект" (or pressed Ctrl+S).
void TForm1::SaveProjectClick() {
  SaveProject();
}

// The author chose "Сохранить проект как..." (or pressed Ctrl+Shift+S).
void TForm1::SaveProjectAsClick() {
  SaveProjectAs();
}

void TForm1::OpenProject(const std::wstring& path) {
  const builder::ProjectFile project = builder::LoadProjectFile(path);
  if (!ConfirmReplace()) return;
  ApplyProject(project);
  projectPath_ = path;
  projectFolder_ = platform::FolderOf(path);
  unchanged_ = ProjectState();
}

void TForm1::ApplyProject(const builder::ProjectFile& project) {
  // The folder and WinRAR builds judge their texts in the project's code page.
  package::UseCodePage(project.codePage);
  LabeledEdit1.SetText(project.productName);
  LabeledEdit2.SetText(project.companyName);
  LabeledEdit3.SetText(project.defaultPath);
  LabeledEdit4.SetText(project.setupFileName);
  LabeledEdit5.SetText(project.outputFolder);
  Memo1.SetLines(project.readMe.lines);
  Memo1.SetFont(project.readMe.font);
  CheckBox1.SetChecked(project.readMe.used);
  Memo2.SetLines(project.license.lines);
  Memo2.SetFont(project.license.font);
  CheckBox2.SetChecked(project.license.used);

  // The archiver group through its own handlers. Without WinRAR on this machine, ticking the
  // box warns and selects "Другая папка:", which then shows the stored path.
  CheckBox3.SetChecked(project.archiverMode);
  const bool standard = project.archiverFolder == builder::ArchiverFolder::Standard;
  if (project.archiverMode && standard && archiver_.found) {
    RadioButton1.SetChecked(true);
  } else {
    if (project.archiverMode) RadioButton2.SetChecked(true);
    Edit1.SetText(project.archiverPath);
  }
  CheckBox4.SetChecked(project.oneFile);

  ListView1.SelectAll(false);
  ChangeList([&] {
    return builder::ReopenFileList(fileList_, project.files, [this] { RowAdded(); }).Message();
  });
}

bool TForm1::SaveProject() {
  if (projectPath_.empty()) return SaveProjectAs();
  SaveProjectTo(projectPath_);
  return true;
}

bool TForm1::SaveProjectAs() {
  SaveDialog1.filter = kProjectFilter;
  SaveDialog1.defaultExt = builder::kProjectExtension + 1;  // without the dot
  SaveDialog1.initialDir = projectFolder_;
  SaveDialog1.fileName =
      projectPath_.empty() ? ProposedName(LabeledEdit1.Text()) : NameOf(projectPath_);
  if (!SaveDialog1.Execute()) return false;
  projectFolder_ = platform::FolderOf(SaveDialog1.fileName);
  SaveProjectTo(SaveDialog1.fileName);
  return true;
}

void TForm1::SaveProjectTo(const std::wstring& path) {
  builder::ProjectFile state = ProjectState();
  builder::SaveProjectFile(path, state);
  projectPath_ = path;
  unchanged_ = std::move(state);
}

bool TForm1::Modified() const {
  return ProjectState() != unchanged_;
}

bool TForm1::ConfirmReplace() {
  if (!Modified()) return true;
  switch (app_.Dialogs().ShowMessageBox(L"Сохранить изменения в текущем проекте?", kProjectCaption,
                                        MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return SaveProject();
    case IDNO:
      return true;
    default:
      return false;
  }
}

bool TForm1::ConfirmClose() {
  if (projectPath_.empty() || !Modified()) return true;
  const int answer =
      app_.Dialogs().ShowMessageBox(kCloseQuestion, kProjectCaption, MB_YESNO | MB_ICONQUESTION);
  return answer != IDYES || SaveBeforeClosing();
}

// The window is to close, by its close box, Alt+F4, "Выход" or the end of the session. A
// window without a project file closes as designed, without a question.
bool TForm1::FormCloseQuery() {
  if (closeConfirmed_ || projectPath_.empty() || !Modified()) return true;
  switch (app_.Dialogs().ShowMessageBox(kCloseQuestion, kProjectCaption,
                                        MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return SaveBeforeClosing();
    case IDNO:
      return true;
    default:
      return false;
  }
}

bool TForm1::SaveBeforeClosing() {
  // A save that fails keeps the builder open, so that nothing is lost.
  bool saved = false;
  ui::Dispatch([&] {
    SaveProjectTo(projectPath_);
    saved = true;
  });
  return saved;
}
