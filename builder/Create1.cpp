#include "builder/Create1.h"

#include <initializer_list>
#include <vector>

#include "builder/Build.h"
#include "builder/Create2.h"
#include "package/TextFile.h"
#include "platform/FileSystem.h"
#include "ui/MessageQueue.h"

namespace {

constexpr wchar_t kTextFilter[] = L"Текстовые файлы (*.txt)|*.txt|Все файлы (*.*)|*.*";
constexpr wchar_t kAnyFileFilter[] = L"Любые файлы (*.*)|*.*";
constexpr wchar_t kArchiverFilter[] = L"WinRAR.exe|WinRAR.exe";

// Keeps controls disabled for as long as it lives; the form may be gone by then.
class DisabledWhile {
 public:
  DisabledWhile(const ui::Form& form, std::initializer_list<ui::Control*> controls)
      : form_(form), controls_(controls) {
    for (ui::Control* control : controls_) control->SetEnabled(false);
  }
  DisabledWhile(const DisabledWhile&) = delete;
  DisabledWhile& operator=(const DisabledWhile&) = delete;
  ~DisabledWhile() {
    if (form_.Destroyed()) return;
    for (ui::Control* control : controls_) control->SetEnabled(true);
  }

 private:
  const ui::Form& form_;
  std::vector<ui::Control*> controls_;
};

// The progress window as the build drives it: from the moment it shows, the builder window
// takes no input. A refused project leaves the builder as it was, with its focus.
class BuildProgress final : public builder::ProgressDisplay {
 public:
  BuildProgress(ui::Form& builder, TForm2& window) : builder_(builder), window_(window) {}
  BuildProgress(const BuildProgress&) = delete;
  BuildProgress& operator=(const BuildProgress&) = delete;
  // Usable again when the build ends, whichever way, if it is still there.
  ~BuildProgress() override {
    if (!builder_.Destroyed()) builder_.SetEnabled(true);
    if (!window_.Destroyed()) window_.SetCloseBoxEnabled(true);
  }
  void Show() override {
    builder_.SetEnabled(false);
    // Hidden, it would leave a disabled builder and no sign of the build.
    window_.SetCloseBoxEnabled(false);
    window_.Show();
  }
  void Close() override {
    window_.SetCloseBoxEnabled(true);
    window_.Close();
  }
  void SetPhase(std::wstring_view text) override { window_.SetPhase(text); }
  void SetFileName(std::wstring_view text) override { window_.SetFileName(text); }
  void SetTotalBar(int percent) override { window_.SetTotalBar(percent); }
  void SetFileBar(int percent) override { window_.SetFileBar(percent); }
  void ProcessMessages() override { window_.ProcessMessages(); }
  void WaitFor(const platform::Process& program) override { window_.WaitFor(program); }

 private:
  ui::Form& builder_;
  TForm2& window_;
};

// The build's boxes through the application's dialog service, which takes its values as they are.
static_assert(builder::kBoxOk == MB_OK && builder::kBoxIconStop == MB_ICONSTOP &&
              builder::kBoxIconWarning == MB_ICONWARNING && builder::kPressedOk == IDOK);
class BuildDialogs final : public builder::DialogService {
 public:
  explicit BuildDialogs(ui::DialogService& dialogs) : dialogs_(dialogs) {}
  int ShowMessageBox(std::wstring_view text, std::wstring_view caption, unsigned flags) override {
    return dialogs_.ShowMessageBox(text, caption, flags);
  }
  void ShowMessage(std::wstring_view text) override { dialogs_.ShowMessage(text); }

 private:
  ui::DialogService& dialogs_;
};

void EnableAll(std::initializer_list<ui::Control*> controls, bool enabled) {
  for (ui::Control* control : controls) control->SetEnabled(enabled);
}

}  // namespace

TForm1::TForm1(ui::Application& app, const builder::ArchiverRegistry& registry)
    : ui::Form(app, {.caption = L"Создать программу установки - Morvane Parcelo " PARCELO_VERSION_W,
                     .bounds = {200, 110, 542, 366}}),
      app_(app),
      registry_(registry) {
  SetIcon(app.MainIcon());
  RadioButton1.SetChecked(true);
  EnableAll({&RadioButton1, &RadioButton2, &Edit1, &Button11, &Memo1, &Button7, &Button8, &Memo2,
             &Button9, &Button10},
            false);
  Edit1.SetBackColor(ui::kButtonFace);
  Memo1.SetBackColor(ui::kButtonFace);
  Memo2.SetBackColor(ui::kButtonFace);
  Label3.SetTextColor(ui::kGreen);

  Button1.OnClick = [this] { Button1Click(); };
  Button2.OnClick = [this] { Button2Click(); };
  Button3.OnClick = [this] { Button3Click(); };
  Button4.OnClick = [this] { Button4Click(); };
  Button5.OnClick = [this] { Button5Click(); };
  Button6.OnClick = [this] { Button6Click(); };
  CheckBox1.OnClick = [this] { CheckBox1Click(); };
  CheckBox2.OnClick = [this] { CheckBox2Click(); };
  Button7.OnClick = [this] { Button7Click(); };
  Button8.OnClick = [this] { Button8Click(); };
  Button9.OnClick = [this] { Button9Click(); };
  Button10.OnClick = [this] { Button10Click(); };
  CheckBox3.OnClick = [this] { CheckBox3Click(); };
  RadioButton1.OnClick = [this] { RadioButton1Click(); };
  RadioButton2.OnClick = [this] { RadioButton2Click(); };
  Button11.OnClick = [this] { Button11Click(); };
  CheckBox4.OnClick = [this] { CheckBox4Click(); };
  ListView1.OnKeyDown = [this](WORD key) { ListView1KeyDown(key); };
  DropTarget1.OnDragOver = [this](const ui::FileDrag& drag) { return FormDragOver(drag); };
  DropTarget1.OnDrop = [this](const ui::FileDrag& drag) { FormDragDrop(drag); };
  OnCloseQuery = [this] { return FormCloseQuery(); };
  OnDestroy = [this] { DropTarget1.Revoke(); };
  ListView1.OnGetText = [this](int row, int column) -> std::wstring {
    const package::FileEntry& entry = fileList_.Entry(row);
    return column == 0 ? entry.relativeName : column == 1 ? entry.sourceFolder : entry.sizeText;
  };

  ui::Dispatch([this] { FormCreate(); });
  unchanged_ = ProjectState();
}

builder::Project TForm1::CurrentProject() const {
  return builder::ProjectOf(ProjectState(), fileList_.Entries(), startDirectory_);
}

void TForm1::FormCreate() {
  // An archiver key that cannot be read is reported, but must not cost the start directory,
  // from which every build reads its launcher template.
  ui::Dispatch([this] { archiver_ = builder::FindArchiver(registry_); });
  startDirectory_ = platform::CurrentDirectory();
}

// The author pressed "OK": the build. The window takes no input meanwhile, but stays painted;
// a build broken off by an error leaves it usable and the progress window on screen.
void TForm1::Button1Click() {
  // The build services the queue before it locks the window: a second "OK" met there starts
  // no build inside this one.
  if (building_) return;
  building_ = true;
  struct Built {
    bool& building;
    ~Built() { building = false; }
  } built{building_};
  Busy busy(*this);
  BuildProgress progress(*this, *progressWindow_);
  BuildDialogs dialogs(app_.Dialogs());
  builder::BuildHost host{.progress = progress,
                          .dialogs = dialogs,
                          .closeBuilder =
                              [this] {
                                if (!ConfirmClose()) return;
                                closeConfirmed_ = true;
                                Close();
                              },
                          .runArchiver = builder::RunArchiver};
  builder::BuildPackage(CurrentProject(), host);
}

// Windows asks before a log-off or a shut-down: as the close box asks. A window that is to
// stay open answers no, and the session waits.
LRESULT TForm1::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION) return FormCloseQuery();
  return ui::Form::WndProc(message, wParam, lParam);
}

// The author pressed "Выход".
void TForm1::Button2Click() {
  if (app_.Dialogs().ShowMessageBox(L"Вы дейтсвительно хотите выйти ?", L"Выход",
                                    MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON1) == IDYES)
    Close();
}

// The author pressed "Добавить файлы".
void TForm1::Button3Click() {
  OpenDialog1.filter = kAnyFileFilter;
  OpenDialog1.multiSelect = true;
  if (!OpenDialog1.Execute()) return;
  // Other handlers may use the dialog while the add services the queue.
  const std::vector<std::wstring> picked = OpenDialog1.Files();
  AddToList([&](builder::AddReport& report) {
    for (const std::wstring& path : picked) AddPickedFile(path, report);
  });
}

// The author pressed "Добавить папку".
void TForm1::Button4Click() {
  const std::optional<std::wstring> scanRoot = ui::BrowseForFolder(L"Выберите папку");
  if (!scanRoot) return;
  AddToList([&](builder::AddReport& report) {
    fileList_.AddFolder(*scanRoot, report, [this] { RowAdded(); });
  });
}

// The author pressed "Удалить выделеное".
void TForm1::Button5Click() {
  fileList_.Remove(ListView1.SelectedRows());
  ListView1.SelectAll(false);
  UpdateTotals();
}

// The author pressed Delete in the list: as "Удалить выделеное", which an add disables.
void TForm1::ListView1KeyDown(WORD key) {
  if (key == VK_DELETE && Button5.Enabled()) Button5Click();
}

// The author pressed "Очистить список".
void TForm1::Button6Click() {
  fileList_.Clear();
  ListView1.SelectAll(false);
  UpdateTotals();
}

void TForm1::CheckBox1Click() {
  UsePage(CheckBox1.Checked(), Memo1, Button7, Button8);
}

void TForm1::CheckBox2Click() {
  UsePage(CheckBox2.Checked(), Memo2, Button9, Button10);
}

void TForm1::Button7Click() {
  LoadText(Memo1);
}

void TForm1::Button8Click() {
  ChooseFont(Memo1);
}

void TForm1::Button9Click() {
  LoadText(Memo2);
}

void TForm1::Button10Click() {
  ChooseFont(Memo2);
}

void TForm1::CheckBox3Click() {
  if (CheckBox3.Checked()) CheckBox4.SetChecked(false);
  if (!CheckBox3.Checked()) {
    RadioButton1.SetChecked(true);
    EnableAll({&RadioButton1, &RadioButton2, &Button11, &Edit1}, false);
    Edit1.SetBackColor(ui::kButtonFace);
  } else if (archiver_.found) {
    RadioButton1.SetEnabled(true);
    RadioButton2.SetEnabled(true);
    RadioButton1.SetChecked(true);
    Edit1.SetText(archiver_.path);
  } else {
    BuildDialogs dialogs(app_.Dialogs());
    builder::WarnArchiverNotFound(dialogs);
    Button11.SetEnabled(true);
    RadioButton2.SetEnabled(true);
    RadioButton2.SetChecked(true);
    Edit1.SetEnabled(true);
    Edit1.SetText(L"");
  }
}

void TForm1::RadioButton1Click() {
  Button11.SetEnabled(false);
  Edit1.SetBackColor(ui::kButtonFace);
  Edit1.SetEnabled(false);
  Edit1.SetText(archiver_.path);
}

void TForm1::RadioButton2Click() {
  Edit1.SetEnabled(true);
  Edit1.SetBackColor(ui::kWhite);
  Button11.SetEnabled(true);
}

void TForm1::Button11Click() {
  OpenDialog1.filter = kArchiverFilter;
  if (archiver_.found)
    OpenDialog1.initialDir = archiver_.path.substr(0, archiver_.path.find_last_of(L'\\') + 1);
  if (OpenDialog1.Execute()) Edit1.SetText(OpenDialog1.FileName());
}

// One file needs no archiver: the two kinds are alternatives.
void TForm1::CheckBox4Click() {
  if (CheckBox4.Checked()) CheckBox3.SetChecked(false);
}

void TForm1::UsePage(bool used, ui::Memo& memo, ui::Button& load, ui::Button& font) {
  memo.SetEnabled(used);
  load.SetEnabled(used);
  font.SetEnabled(used);
  memo.SetBackColor(used ? ui::kWhite : ui::kButtonFace);
}

void TForm1::LoadText(ui::Memo& memo) {
  OpenDialog1.filter = kTextFilter;
  OpenDialog1.multiSelect = false;
  if (OpenDialog1.Execute()) LoadTextFile(memo, OpenDialog1.FileName());
}

void TForm1::LoadTextFile(ui::Memo& memo, const std::wstring& path) {
  memo.SetLines(package::LoadAuthorLines(path));
}

void TForm1::ChooseFont(ui::Memo& memo) {
  FontDialog1.font = memo.GetFont();
  if (FontDialog1.Execute()) memo.SetFont(FontDialog1.font);
}

void TForm1::ChangeList(const std::function<std::wstring()>& change) {
  std::wstring message;
  {
    DisabledWhile adding(*this, {&Button1, &Button3, &Button4, &Button5, &Button6});
    Busy busy(*this);
    message = change();
  }
  UpdateTotals();
  if (!message.empty())
    app_.Dialogs().ShowMessageBox(message, L"Внимание!", MB_OK | MB_ICONWARNING);
}

void TForm1::AddToList(const std::function<void(builder::AddReport&)>& add) {
  ChangeList([&] {
    builder::AddReport report;
    add(report);
    return report.Empty() ? std::wstring() : report.Message();
  });
}

void TForm1::AddPickedFile(const std::wstring& path, builder::AddReport& report) {
  const int before = fileList_.EntryCount();
  fileList_.AddFile(path, report);
  if (fileList_.EntryCount() != before) RowAdded();
}

void TForm1::RowAdded() {
  UpdateTotals();
  if (!ui::ProcessMessages()) throw ui::Terminated{};
}

void TForm1::UpdateTotals() {
  ListView1.SetRowCount(fileList_.EntryCount());
  Label1.SetText(L"Всего файлов: " + std::to_wstring(fileList_.EntryCount()));
  Label2.SetText(L"Общий размер: " + std::to_wstring(fileList_.TotalSize()) + L" байт");
}

TForm1::Busy::Busy(TForm1& form) : form_(form) {
  if (form_.busy_++ > 0) return;
  form_.ProjectCommands.SetEnabled(false);
  EnableAll({&form_.CheckBox3, &form_.CheckBox4}, false);
}

TForm1::Busy::~Busy() {
  if (--form_.busy_ > 0 || form_.Destroyed()) return;
  form_.ProjectCommands.SetEnabled(true);
  EnableAll({&form_.CheckBox3, &form_.CheckBox4}, true);
}
