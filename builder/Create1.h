#pragma once

#include <functional>
#include <string>

#include "Version.h"
#include "builder/Archiver.h"
#include "builder/FileList.h"
#include "builder/Project.h"
#include "builder/ProjectFile.h"
#include "ui/Button.h"
#include "ui/Commands.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/FileDrop.h"
#include "ui/Form.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/PageControl.h"

class TForm2;

// The builder's main window: the project on three tabs, "OK" builds it.
class TForm1 : public ui::Form {
 public:
  explicit TForm1(ui::Application& app,
                  const builder::ArchiverRegistry& registry = builder::SystemArchiverRegistry());

  // The progress window the build shows; made after this window, as the program starts.
  void SetProgressWindow(TForm2& window) { progressWindow_ = &window; }

  // What "OK" would build now.
  builder::Project CurrentProject() const;
  // What a project file keeps of the window now.
  builder::ProjectFile ProjectState() const;
  // The file the project was last opened from or saved to; empty before.
  const std::wstring& ProjectPath() const { return projectPath_; }
  const builder::FileList& Files() const { return fileList_; }
  const std::wstring& StartDirectory() const { return startDirectory_; }

  ui::PageControl PageControl1{this, {6, 6, 530, 320}};

  ui::TabSheet TabSheet1{&PageControl1, L"Программа"};
  ui::LabeledEdit LabeledEdit1{&TabSheet1, {8, 24, 217, 21}, L"Название продукта:"};
  ui::LabeledEdit LabeledEdit2{&TabSheet1, {8, 72, 217, 21}, L"Название фирмы или имя создателя:"};
  ui::LabeledEdit LabeledEdit3{&TabSheet1, {8, 120, 217, 21}, L"Путь установки по умолчанию:"};
  ui::LabeledEdit LabeledEdit4{
      &TabSheet1, {8, 168, 217, 21}, L"Имя файла установки:", L"Setup.exe"};
  ui::LabeledEdit LabeledEdit5{
      &TabSheet1, {8, 216, 217, 21}, L"Папка для установочной программы:", L"C:\\MySetups\\"};
  ui::GroupBox GroupBox1{&TabSheet1, {272, 8, 241, 105}};
  // Lies across the frame's top edge as its title.
  ui::CheckBox CheckBox3{&TabSheet1, {282, 6, 122, 17}, L"SFX - RAR архив"};
  ui::RadioButton RadioButton1{&GroupBox1, {16, 26, 150, 17}, L"Стандартная папка"};
  ui::RadioButton RadioButton2{&GroupBox1, {16, 50, 150, 17}, L"Другая папка:"};
  ui::Edit Edit1{&GroupBox1, {16, 74, 185, 21}};
  ui::Button Button11{&GroupBox1, {205, 74, 21, 21}, L"..."};
  // Added below the archiver group: the one-file kind, the other choice than the archiver.
  ui::CheckBox CheckBox4{&TabSheet1, {282, 125, 225, 17}, L"Один файл установки (без архиватора)"};

  ui::TabSheet TabSheet2{&PageControl1, L"Файлы"};
  ui::Button Button3{&TabSheet2, {8, 16, 121, 25}, L"Добавить файлы"};
  ui::Button Button4{&TabSheet2, {8, 48, 121, 25}, L"Добавить папку"};
  ui::Button Button5{&TabSheet2, {137, 16, 121, 25}, L"Удалить выделеное"};
  ui::Button Button6{&TabSheet2, {137, 48, 121, 25}, L"Очистить список"};
  ui::Label Label1{&TabSheet2, {300, 22, 0, 13}, L"Всего файлов: 0"};
  ui::Label Label2{&TabSheet2, {300, 54, 0, 13}, L"Общий размер: 0 байт"};
  ui::ListView ListView1{
      &TabSheet2,
      {6, 96, 510, 170},
      {{L"Относительное имя файла", 200}, {L"Локальный путь файла", 200}, {L"Размер файла", 100}}};

  ui::TabSheet TabSheet3{&PageControl1, L"Тексты"};
  ui::PageControl PageControl2{&TabSheet3, {6, 6, 508, 281}};
  ui::TabSheet TabSheet4{&PageControl2, L"Информация"};
  ui::CheckBox CheckBox1{
      &TabSheet4, {20, 10, 300, 17}, L"Использовать окно информации о программе"};
  ui::Memo Memo1{&TabSheet4, {20, 34, 457, 177}};
  ui::Button Button7{&TabSheet4, {20, 219, 137, 25}, L"Загрузить из файла..."};
  ui::Button Button8{&TabSheet4, {165, 219, 137, 25}, L"Изменить шрифт..."};
  ui::TabSheet TabSheet5{&PageControl2, L"Лицензия"};
  ui::CheckBox CheckBox2{&TabSheet5, {20, 10, 300, 17}, L"Использовать окно лицензии к программе"};
  ui::Memo Memo2{&TabSheet5, {20, 34, 457, 177}};
  ui::Button Button9{&TabSheet5, {20, 219, 137, 25}, L"Загрузить из файла..."};
  ui::Button Button10{&TabSheet5, {165, 219, 137, 25}, L"Изменить шрифт..."};

  ui::Label Label3{this, {8, 341, 0, 13}, L"© 2026 Morvane. Parcelo " PARCELO_VERSION_W};
  ui::Button Button1{this, {378, 334, 75, 25}, L"OK"};
  ui::Button Button2{this, {461, 334, 75, 25}, L"Выход"};

  // Not on screen: the one open dialog, whose options carry over between its users.
  ui::OpenDialog OpenDialog1;
  ui::FontDialog FontDialog1;

  // Added around the designed form: the project's own dialogs, apart from OpenDialog1;
  // "Открыть проект...", "Сохранить проект" and "Сохранить проект как..." at the top of the
  // system menu and as the context menu of the window's free area, with Ctrl+O, Ctrl+S and
  // Ctrl+Shift+S; files, folders and projects dropped onto the window.
  ui::OpenDialog OpenDialog2;
  ui::SaveDialog SaveDialog1;
  ui::FormCommands ProjectCommands{
      *this,
      {{L"Открыть проект...", {'O'}, [this] { OpenProjectClick(); }},
       {L"Сохранить проект", {'S'}, [this] { SaveProjectClick(); }},
       {L"Сохранить проект как...", {'S', true}, [this] { SaveProjectAsClick(); }}}};
  // Needs OLE on this thread (ui::OleSession).
  ui::FileDropTarget DropTarget1{*this};

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FormCreate();
  void Button1Click();       // "OK": the build
  void Button2Click();       // "Выход"
  void Button3Click();       // "Добавить файлы"
  void Button4Click();       // "Добавить папку"
  void Button5Click();       // "Удалить выделеное"
  void Button6Click();       // "Очистить список"
  void CheckBox1Click();     // the information page used or not
  void CheckBox2Click();     // the licence page used or not
  void Button7Click();       // "Загрузить из файла..." into the information text
  void Button8Click();       // "Изменить шрифт..." of the information text
  void Button9Click();       // "Загрузить из файла..." into the licence text
  void Button10Click();      // "Изменить шрифт..." of the licence text
  void CheckBox3Click();     // "SFX - RAR архив"
  void RadioButton1Click();  // "Стандартная папка"
  void RadioButton2Click();  // "Другая папка:"
  void Button11Click();      // "..." beside the archiver path
  void CheckBox4Click();     // "Один файл установки (без архиватора)"
  void OpenProjectClick();   // "Открыть проект..."
  void SaveProjectClick();   // "Сохранить проект"
  void SaveProjectAsClick();  // "Сохранить проект как..."
  // Before the window closes by any way but a build's own: whether to go on, after saving
  // the changed project if the author wants; Cancel keeps it open.
  bool FormCloseQuery();
  bool FormDragOver(const ui::FileDrag& drag);
  void FormDragDrop(const ui::FileDrag& drag);
  void ListView1KeyDown(WORD key);

  void UsePage(bool used, ui::Memo& memo, ui::Button& load, ui::Button& font);
  void LoadText(ui::Memo& memo);
  void ChooseFont(ui::Memo& memo);
  // Runs long work on the list with the list's buttons and "OK" disabled, then shows the one
  // message it returns, if any.
  void ChangeList(const std::function<std::wstring()>& change);
  // One add, then what it left out.
  void AddToList(const std::function<void(builder::AddReport&)>& add);
  // One file as "Добавить файлы" adds it.
  void AddPickedFile(const std::wstring& path, builder::AddReport& report);
  void LoadTextFile(ui::Memo& memo, const std::wstring& path);

  // The project file: its refusal leaves the window as it was; the question about unsaved
  // changes comes once the file has been read.
  void OpenProject(const std::wstring& path);
  // The window as the author's own clicks would leave it with these values, the list made
  // again by repeating its adds.
  void ApplyProject(const builder::ProjectFile& project);
  // False when the author cancelled the dialog.
  bool SaveProject();
  bool SaveProjectAs();
  void SaveProjectTo(const std::wstring& path);
  // Changed since it was opened or saved (or since the start: then it holds something).
  bool Modified() const;
  // Before the project is replaced: whether to go on, after saving it if the author wants.
  bool ConfirmReplace();
  // After a successful build, before the builder closes: false keeps it open.
  bool ConfirmClose();
  // Saves into the project's file; false when that failed (reported), so that nothing is lost.
  bool SaveBeforeClosing();
  // The memo shown under a screen point, used or not, or nullptr.
  ui::Memo* MemoAt(POINT point);
  // After each added row: the view and labels follow when the queue is serviced.
  void RowAdded();
  void UpdateTotals();

  ui::Application& app_;
  const builder::ArchiverRegistry& registry_;
  builder::ArchiverLocation archiver_;
  std::wstring startDirectory_;
  builder::FileList fileList_;
  TForm2* progressWindow_ = nullptr;
  bool building_ = false;
  bool closeConfirmed_ = false;  // the build's close has asked its own question
  std::wstring projectPath_;
  // The folder of the last project opened or saved: where the project dialogs start.
  std::wstring projectFolder_;
  builder::ProjectFile unchanged_;  // as opened or saved, or as the window started
  // While an add, a build or a reopening runs (a Busy lives): the project commands and the
  // two kinds' check boxes are greyed and drops refused.
  class Busy {
   public:
    explicit Busy(TForm1& form);
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    TForm1& form_;
  };
  int busy_ = 0;
};
