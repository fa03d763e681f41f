#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "package/IniReader.h"
#include "package/TextFile.h"
#include "setup/FreeSpace.h"
#include "setup/Install.h"
#include "setup/OwnPackage.h"
#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/GroupBox.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ProgressBar.h"

namespace setup {

// Resources of the launcher's executable.
inline constexpr int kMainIconId = 1;
inline constexpr int kImage1Id = 2;
inline constexpr int kImage2Id = 3;

// The launcher's window: a wizard of six pages over one set of controls. A page is a state
// of their visibility, enabled state and texts; the page number is the whole navigation
// state. The controls are public, as a designer's form publishes them.
class TForm1 : public ui::Form, private InstallView {
 public:
  // `askShare` answers the free-space line for network folders. The package is `oneFile`
  // when the setup file holds one, otherwise the current folder's.
  explicit TForm1(ui::Application& app, FreeSpaceLine::ShareQuery askShare = ShareFree,
                  std::optional<OneFilePackage> oneFile = std::nullopt);
  // The form's own, not hidden by the installation page's methods of the same names.
  using Form::SetEnabled;
  using Form::SetText;
  using Form::SetVisible;

  ui::Image Image1{this, {8, 16, 123, 263}, kImage1Id};
  ui::Label Label1{this,
                   {200, 16, 305, 113},
                   L"Добро пожаловать в программу установки.",
                   {.autoSize = false, .wordWrap = true}};
  ui::Label Label2{this, {144, 132, 0, 0}, L"Извлечение файлов..."};
  ui::Bevel Bevel1{this, {8, 290, 513, 3}};
  ui::Label Label3{this, {16, 285, 0, 0}, L"Morvane Parcelo"};
  ui::Label Label4{this, {144, 208, 0, 0}, L""};
  ui::Image Image2{this, {152, 16, 32, 32}, kImage2Id, ui::Image::Kind::Icon};
  ui::ProgressBar ProgressBar1{this, {144, 152, 369, 17}};
  ui::GroupBox GroupBox1{this, {144, 144, 369, 105}, L"Выберите путь установки"};
  ui::Edit Edit1{&GroupBox1, {16, 20, 249, 21}};
  ui::Button Button1{&GroupBox1, {272, 20, 83, 25}, L"Просмотр..."};
  ui::Label Label5{&GroupBox1, {16, 56, 0, 0}, L"Размер программы:"};
  ui::Label Label6{&GroupBox1, {16, 80, 0, 0}, L"Свободно на диске:"};
  ui::ProgressBar ProgressBar2{this, {144, 224, 369, 17}};
  ui::Button Button3{this, {344, 304, 75, 25}, L"Далее >"};
  ui::Button Button4{this, {440, 304, 75, 25}, L"Отмена"};
  ui::Button Button2{this, {264, 304, 75, 25}, L"< Назад"};
  ui::Memo Memo1{this, {152, 80, 353, 177}, {.readOnly = true, .wordWrap = true}};
  ui::CheckBox CheckBox1{this, {152, 262, 329, 17}, L"Я принимаю условия данного соглашения"};

  uint8_t PageNumber() const { return pageNumber_; }
  // Whether "Установить" failed; the program then ends with status 1.
  bool InstallationFailed() const { return installationFailed_; }

 private:
  void FormCreate();
  void Button4Click();    // "Отмена", at the end "Готово"
  void Button1Click();    // "Просмотр..."
  void Button3Click();    // "Далее >", on the ready page "Установить"
  void Button2Click();    // "< Назад"
  void Edit1Change();     // the folder typed or chosen
  void Edit1Exit();       // the folder edit left
  void CheckBox1Click();  // the licence accepted or not

  // Runs a handler that may show a box or install; its error is shown in its place. A close
  // met meanwhile waits until the outermost such handler has returned, its boxes answered.
  void Guarded(void (TForm1::*handler)());
  void ShowPage(uint8_t page);
  void ShowFreeSpace(const std::wstring& path, bool typing);
  // The memo's font from a text page's section of setup.ini: face, size, colour, in order.
  void LoadMemoFont(const wchar_t* section);
  // A text page's lines: from the one-file package, or the file of that name.
  package::Lines TextLines(std::optional<std::string> OneFilePackage::*text, const wchar_t* name);
  void RunInstallation();

  // InstallView: the installation page.
  // (Inside a form, a bare Control would name ui::Control.)
  ui::Control& ControlOf(setup::Control control);
  void SetVisible(setup::Control control, bool visible) override;
  void SetEnabled(setup::Control control, bool enabled) override;
  void SetText(setup::Control control, const std::wstring& text) override;
  void SetPosition(setup::Control bar, int position) override;
  void ProcessMessages() override;
  void WaitFor(HANDLE event) override;

  ui::Application& app_;
  std::optional<OneFilePackage> oneFile_;
  std::wstring startDirectory_;
  std::wstring rememberedFolder_;
  std::wstring productName_;
  std::wstring companyName_;
  std::optional<package::IniReader> setupIni_;
  uint8_t pageNumber_ = 0;
  int64_t programSize_ = 0;
  bool useReadMe_ = false;
  bool useLicense_ = false;
  bool licenceAccepted_ = false;

  FreeSpaceLine freeSpace_;
  int guarded_ = 0;  // guarded handlers running
  bool closeRequested_ = false;
  bool installationFailed_ = false;
};

}  // namespace setup
