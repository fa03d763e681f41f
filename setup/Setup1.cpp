#include "setup/Setup1.h"

#include <exception>
#include <utility>

#include "package/Convert.h"
#include "package/SetupIni.h"
#include "package/TextFile.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "setup/InstallFolder.h"
#include "ui/Dialogs.h"
#include "ui/MessageQueue.h"

namespace setup {
namespace {

namespace ini = package::ini;

constexpr wchar_t kExitQuestion[] =
    L"Установка программы еще не завершена.\r"
    L"Вы можете установить программу познее.\r"
    L"Вы действительно хотите выйти ?";
constexpr wchar_t kRelativeFolderMessage[] =
    L"Укажите полный путь к папке установки: с буквой диска, например C:\\Program "
    L"Files\\Программа, или сетевой путь вида \\\\сервер\\ресурс\\папка.";
constexpr wchar_t kNextCaption[] = L"Далее >";
constexpr wchar_t kInstallCaption[] = L"Установить";

ui::FormStyle Design() {
  ui::FormStyle style;
  style.caption = L"Установка программы";
  style.bounds = {192, 114, 532, 336};
  style.minimizeBox = true;
  style.dialogFrame = false;  // a main window's single border, with the icon in its title
  style.programIcon = true;
  // Page 1 shows 7 of the 19 controls: the start waits only for their windows, the others
  // are made once it is on screen.
  style.controlsOnDemand = true;
  return style;
}

}  // namespace

TForm1::TForm1(ui::Application& app, FreeSpaceLine::ShareQuery askShare,
               std::optional<OneFilePackage> oneFile)
    : Form(app, Design()),
      app_(app),
      oneFile_(std::move(oneFile)),
      freeSpace_(std::move(askShare)) {
  ui::FontValue headline;
  headline.size = 10;
  Label1.SetFont(headline);
  Label3.SetEnabled(false);
  Label4.SetVisible(false);
  ProgressBar1.SetVisible(false);
  GroupBox1.SetVisible(false);
  ProgressBar2.SetVisible(false);
  Button3.SetVisible(false);
  Button4.SetEnabled(false);
  Button2.SetVisible(false);
  Button2.SetEnabled(false);
  Memo1.SetVisible(false);
  CheckBox1.SetVisible(false);

  Edit1.OnChange = [this] { Edit1Change(); };
  Edit1.OnExit = [this] { Edit1Exit(); };
  Button1.OnClick = [this] { Guarded(&TForm1::Button1Click); };
  Button3.OnClick = [this] { Guarded(&TForm1::Button3Click); };
  Button4.OnClick = [this] { Guarded(&TForm1::Button4Click); };
  Button2.OnClick = [this] { Button2Click(); };
  CheckBox1.OnClick = [this] { CheckBox1Click(); };
  OnCloseQuery = [this] {
    if (guarded_ == 0) return true;
    closeRequested_ = true;
    return false;
  };

  // After the window exists, so that a failure leaves it in the state reached.
  ui::Dispatch([this] { FormCreate(); });

  // As on the designer's form, the labels lie beneath the windowed controls (the headline's
  // box runs behind the memo), and the maker's label over the divider, which it interrupts.
  // The controls made later take their places among these.
  CreateShownControls();
  constexpr UINT kZOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  SetWindowPos(Label1.Handle(), HWND_BOTTOM, 0, 0, 0, 0, kZOrderOnly);
  HWND aboveBevel = GetWindow(Bevel1.Handle(), GW_HWNDPREV);
  SetWindowPos(Label3.Handle(), aboveBevel ? aboveBevel : HWND_TOP, 0, 0, 0, 0, kZOrderOnly);
}

void TForm1::FormCreate() {
  licenceAccepted_ = false;
  startDirectory_ = platform::CurrentDirectory();
  if (oneFile_)
    setupIni_.emplace(oneFile_->file.Path(), oneFile_->setupIni,
                      package::OneFileTextEncoding(oneFile_->header));
  else
    setupIni_.emplace(startDirectory_ + L"\\" + package::kSetupIniName);
  productName_ = setupIni_->ReadString(ini::kMain, ini::kProgName, L"");
  companyName_ = setupIni_->ReadString(ini::kMain, ini::kCompanyName, L"");
  rememberedFolder_ = setupIni_->ReadString(ini::kMain, ini::kDefaultPath, L"");
  useReadMe_ = package::StrToBool(setupIni_->ReadString(ini::kMain, ini::kUseReadMe, L"0"));
  useLicense_ = package::StrToBool(setupIni_->ReadString(ini::kMain, ini::kUseLicense, L"0"));
  if (oneFile_) {
    useReadMe_ = useReadMe_ && oneFile_->readMe;
    useLicense_ = useLicense_ && oneFile_->license;
  } else {
    if (!platform::FileExists(startDirectory_ + L"\\" + package::kReadMeName)) useReadMe_ = false;
    if (!platform::FileExists(startDirectory_ + L"\\" + package::kLicenseName)) useLicense_ = false;
  }
  pageNumber_ = 1;
  ShowPage(1);
}

// The user pressed "Отмена" or, after the installation, "Готово".
void TForm1::Button4Click() {
  if (pageNumber_ == kInstallPage) {
    Close();
    return;
  }
  if (app_.Dialogs().ShowMessageBox(kExitQuestion, L"Выход", MB_YESNO) == IDYES) Close();
}

// The user pressed "Просмотр...".
void TForm1::Button1Click() {
  std::optional<std::wstring> folder = ui::BrowseForFolder(L"Выберите папку для установки");
  if (!folder) return;
  rememberedFolder_ = *folder;
  Edit1.SetText(rememberedFolder_);
}

// The user pressed "Далее >" or "Установить". Each test reads the page number anew; every
// branch raises it, so one press moves exactly one step.
void TForm1::Button3Click() {
  if (pageNumber_ == 5) RunInstallation();
  if (pageNumber_ == 4) {
    if (!IsFullFolderPath(Edit1.Text())) {
      app_.Dialogs().ShowMessageBox(kRelativeFolderMessage, app_.Title(), MB_OK | MB_ICONWARNING);
      return;
    }
    rememberedFolder_ = Edit1.Text();
    pageNumber_ = 5;
    ShowPage(5);
  }
  if (pageNumber_ == 3) {
    pageNumber_ = 4;
    ShowPage(4);
  }
  // Only with the box ticked: a licence page left half-built keeps Next enabled.
  if (pageNumber_ == 2 && CheckBox1.Checked()) {
    licenceAccepted_ = CheckBox1.Checked();
    pageNumber_ = useReadMe_ ? 3 : 4;
    ShowPage(pageNumber_);
  }
  if (pageNumber_ == 1) {
    pageNumber_ = useLicense_ ? 2 : useReadMe_ ? 3 : 4;
    ShowPage(pageNumber_);
  }
}

// The user pressed "< Назад". Every branch lowers the page number.
void TForm1::Button2Click() {
  if (pageNumber_ == 3) {
    pageNumber_ = 2;
    ShowPage(2);
  }
  if (pageNumber_ == 4) {
    rememberedFolder_ = Edit1.Text();
    pageNumber_ = useReadMe_ ? 3 : 2;
    ShowPage(pageNumber_);
  }
  if (pageNumber_ == 5) {
    Button3.SetText(kNextCaption);
    pageNumber_ = 4;
    ShowPage(4);
  }
}

// The folder text changed, typed or set.
void TForm1::Edit1Change() {
  ShowFreeSpace(Edit1.Text(), Edit1.ChangeTyped());
}

// The user left the folder edit: the share name typed is complete.
void TForm1::Edit1Exit() {
  // A window that closes hides itself first and takes the focus with it: nobody would see
  // the line, and the close would wait on the network.
  if (!Visible()) return;
  ShowFreeSpace(Edit1.Text(), false);
}

// The licence box was ticked or cleared, by the user or by the licence page.
void TForm1::CheckBox1Click() {
  Button3.SetEnabled(CheckBox1.Checked());
  licenceAccepted_ = CheckBox1.Checked();
}

void TForm1::ShowPage(uint8_t page) {
  switch (page) {
    case 1:
      Label1.SetText(L"Добро пожаловать в программу установки " + productName_ + L" от " +
                     companyName_ + L". Эта программа установит " + productName_ +
                     L" на ваш компьютер.");
      SetCaption(L"Установка программы " + productName_);
      Button3.SetVisible(true);
      Button4.SetEnabled(true);
      Label2.SetVisible(false);
      programSize_ = package::StrToInt(
          setupIni_->ReadString(ini::kData, ini::kFileSize, ini::kDefaultProgramSize));
      break;
    case 2:
      GroupBox1.SetVisible(false);
      Button2.SetVisible(true);
      Button2.SetEnabled(false);
      Memo1.SetVisible(true);
      LoadMemoFont(ini::kLicense);
      Memo1.SetLines(TextLines(&OneFilePackage::license, package::kLicenseName));
      Label1.SetText(L"Прочтите и подтвердите согласие на лицензию:");
      CheckBox1.SetVisible(true);
      CheckBox1.SetChecked(licenceAccepted_);
      Button3.SetEnabled(CheckBox1.Checked());
      break;
    case 3:
      Button2.SetEnabled(useLicense_);
      CheckBox1.SetVisible(false);
      GroupBox1.SetVisible(false);
      Button2.SetVisible(true);
      Memo1.SetVisible(true);
      LoadMemoFont(ini::kReadMe);
      Memo1.SetLines(TextLines(&OneFilePackage::readMe, package::kReadMeName));
      Label1.SetText(L"Перед установкой важно прочитать информацию о программе:");
      break;
    case 4:
      CheckBox1.SetVisible(false);
      Button2.SetVisible(true);
      Button2.SetEnabled(useReadMe_ || useLicense_);
      Label5.SetText(L"Размер программы: " + platform::DecimalText(programSize_) + L" байт");
      Edit1.SetText(rememberedFolder_);
      Memo1.SetVisible(false);
      GroupBox1.SetVisible(true);
      Label1.SetText(L"Выберите папку для установки программы:");
      break;
    case 5:
      Button2.SetEnabled(true);
      GroupBox1.SetVisible(false);
      Button3.SetText(kInstallCaption);
      Label1.SetText(L"Все готово к установке.");
      break;
  }
}

void TForm1::LoadMemoFont(const wchar_t* section) {
  ui::FontValue font = Memo1.GetFont();
  // The text is already Unicode: a forced character set would swap faces that lack it.
  font.charset = DEFAULT_CHARSET;
  font.name = setupIni_->ReadString(section, ini::kFontName, ini::kDefaultFontName);
  Memo1.SetFont(font);
  font.size = package::StrToInt(setupIni_->ReadString(section, ini::kSize, ini::kDefaultFontSize));
  Memo1.SetFont(font);
  font.color = package::StrToInt(setupIni_->ReadString(section, ini::kColor, ini::kDefaultColor));
  Memo1.SetFont(font);
}

package::Lines TForm1::TextLines(std::optional<std::string> OneFilePackage::*text,
                                 const wchar_t* name) {
  if (oneFile_) {
    const std::optional<std::string>& bytes = (*oneFile_).*text;
    return package::LinesOfBytes(bytes ? std::string_view(*bytes) : std::string_view(),
                                 package::OneFileTextEncoding(oneFile_->header));
  }
  return package::LoadLines(startDirectory_ + L"\\" + name, platform::Sharing::ShareRead);
}

void TForm1::ShowFreeSpace(const std::wstring& path, bool typing) {
  std::optional<std::wstring> line = freeSpace_.TextFor(path, typing);
  Label6.SetVisible(line.has_value());
  if (line) Label6.SetText(*line);
}

// A box's modal loop hands a close on to this window, whose end would take the box with it
// unanswered; the installation's servicing of the window would end the run half done.
void TForm1::Guarded(void (TForm1::*handler)()) {
  ++guarded_;
  try {
    (this->*handler)();
  } catch (...) {
    app_.ShowException(std::current_exception());
  }
  if (--guarded_ == 0 && std::exchange(closeRequested_, false)) Close();
}

// "Установить": the installation runs inside this press, servicing the window between its
// steps.
void TForm1::RunInstallation() {
  try {
    if (oneFile_) {
      const PackageData data{.file = oneFile_->file,
                             .offset = oneFile_->dataOffset,
                             .size = static_cast<int64_t>(oneFile_->header.dataSize),
                             .entryCrcs = &oneFile_->header.entryCrcs};
      Install(data, *setupIni_, Edit1.Text(), pageNumber_, *this);
    } else {
      Install(startDirectory_, *setupIni_, Edit1.Text(), pageNumber_, *this);
    }
  } catch (...) {
    installationFailed_ = true;
    throw;
  }
  // Next, which had the focus, is hidden for good: Enter now means "Готово".
  Button4.SetFocus();
}

ui::Control& TForm1::ControlOf(setup::Control control) {
  switch (control) {
    case setup::Control::Label1:
      return Label1;
    case setup::Control::Label2:
      return Label2;
    case setup::Control::Label4:
      return Label4;
    case setup::Control::ProgressBar1:
      return ProgressBar1;
    case setup::Control::ProgressBar2:
      return ProgressBar2;
    case setup::Control::GroupBox1:
      return GroupBox1;
    case setup::Control::Button2:
      return Button2;
    case setup::Control::Button3:
      return Button3;
    case setup::Control::Button4:
      break;
  }
  return Button4;
}

void TForm1::SetVisible(setup::Control control, bool visible) {
  ControlOf(control).SetVisible(visible);
}

void TForm1::SetEnabled(setup::Control control, bool enabled) {
  ControlOf(control).SetEnabled(enabled);
}

void TForm1::SetText(setup::Control control, const std::wstring& text) {
  // Labels keep their text until the window is next serviced.
  switch (control) {
    case setup::Control::Label1:
      Label1.SetText(text);
      return;
    case setup::Control::Label2:
      Label2.SetText(text);
      return;
    case setup::Control::Label4:
      Label4.SetText(text);
      return;
    default:
      ControlOf(control).SetText(text);
  }
}

void TForm1::SetPosition(setup::Control bar, int position) {
  (bar == setup::Control::ProgressBar1 ? ProgressBar1 : ProgressBar2).SetPosition(position);
}

void TForm1::ProcessMessages() {
  // A WM_QUIT met here is posted again for the message loop, which ends after the run.
  ui::ProcessMessages();
}

void TForm1::WaitFor(HANDLE event) {
  ui::WaitFor(event);
}

}  // namespace setup
