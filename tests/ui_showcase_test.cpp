/*
 * Builds one form that holds the library's controls on two tab pages and shows it. The constructor
 * sets the states worth seeing, such as disabled, checked, coloured and wrapped, and the list view
 * gets its cell texts from a callback. The test checks the list's row count after the queue has
 * been serviced. It then ends, unless an environment variable asks for the form to stay, in which
 * case it runs a small message loop of its own.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <string>

#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/GroupBox.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/MessageQueue.h"
#include "ui/PageControl.h"
#include "ui/ProgressBar.h"
#include "ui_test_app.h"

namespace {

// Every kind of control on one form, as the programs place them. With PARCELO_UI_SHOWCASE_MS
// set the form stays on screen that long (or until closed), for a screenshot.
class ShowcaseForm : public ui::Form {
 public:
  // The members below are constructed before this body runs, so each control can be used here.
  ShowcaseForm()
      : Form(uitest::TestApplication(),
             {.caption = L"Создать программу установки", .bounds = {40, 40, 542, 366}}) {
    uitest::TestApplication().SetMainForm(nullptr);
    RadioButton1.SetChecked(true);
    RadioButton1.SetEnabled(false);
    RadioButton2.SetEnabled(false);
    Edit1.SetEnabled(false);
    Edit1.SetBackColor(ui::kButtonFace);
    Button11.SetEnabled(false);
    Label3.SetTextColor(ui::kGreen);
    // The first line is longer than the memo is wide and shows the word wrap; the empty string
    // must remain as a blank line.
    Memo1.SetLines(
        {L"Лицензионное соглашение: текст, который переносится по словам, "
         L"когда строка длиннее поля.",
         L"", L"Вторая строка."});
    ProgressBar1.SetPosition(60);
    // Answers for one cell at a time. Row 3 gives "папка\файл3.txt", "C:\Исходники" and "1003".
    // The lambda's return type is deduced, so each branch must yield a std::wstring, hence the
    // explicit conversion in the second.
    ListView1.OnGetText = [](int row, int column) {
      if (column == 0) return L"папка\\файл" + std::to_wstring(row) + L".txt";
      if (column == 1) return std::wstring(L"C:\\Исходники");
      return std::to_wstring(1000 + row);
    };
    // The rows are announced after the callback is in place, so no text can be asked for without
    // it.
    ListView1.SetRowCount(12);
  }

  // Parents are declared before their children: each child is constructed with a pointer to its
  // parent and destroyed before it.
  ui::PageControl PageControl1{this, {6, 6, 530, 320}};
  ui::TabSheet TabSheet1{&PageControl1, L"Программа"};
  ui::TabSheet TabSheet2{&PageControl1, L"Файлы"};
  ui::LabeledEdit LabeledEdit1{&TabSheet1, {8, 24, 217, 21}, L"Название продукта:"};
  ui::LabeledEdit LabeledEdit2{&TabSheet1, {8, 72, 217, 21}, L"Имя файла установки:", L"Setup.exe"};
  ui::GroupBox GroupBox1{&TabSheet1, {264, 16, 241, 105}};
  // Placed on the page, not in GroupBox1. It covers heights 8 to 25 while the box starts at 16, so
  // it sits across the top of the frame in place of the caption the box lacks.
  ui::CheckBox CheckBox3{&TabSheet1, {276, 8, 113, 17}, L"SFX - RAR архив"};
  ui::RadioButton RadioButton1{&GroupBox1, {12, 20, 150, 17}, L"Стандартная папка"};
  ui::RadioButton RadioButton2{&GroupBox1, {12, 44, 150, 17}, L"Другая папка:"};
  ui::Edit Edit1{&GroupBox1, {12, 68, 185, 21}};
  ui::Button Button11{&GroupBox1, {204, 66, 25, 25}, L"..."};
  ui::GroupBox GroupBox2{&TabSheet1, {264, 132, 241, 80}, L"Выберите путь установки"};
  ui::Label Label5{&GroupBox2, {16, 24, 0, 0}, L"Размер программы: 1024 байт"};
  ui::Label Label6{&GroupBox2, {16, 48, 0, 0}, L"Свободно на диске C: 123456789 байт"};
  ui::Memo Memo1{&TabSheet1, {8, 120, 240, 90}, {.readOnly = true, .wordWrap = true}};
  ui::ProgressBar ProgressBar1{&TabSheet1, {8, 224, 497, 17}};
  ui::Bevel Bevel1{&TabSheet1, {8, 256, 497, 3}};
  // Unlike the labels with zero width and height, this one keeps the size given, and its text
  // wraps inside it.
  ui::Label Label4{&TabSheet1,
                   {8, 264, 497, 26},
                   L"Подпись с переносом по словам, фиксированного размера.",
                   {.autoSize = false, .wordWrap = true}};
  ui::Button Button3{&TabSheet2, {8, 8, 121, 25}, L"Добавить файлы"};
  ui::Button Button5{&TabSheet2, {136, 8, 121, 25}, L"Удалить выделеное"};
  ui::Button Button4{&TabSheet2, {8, 40, 121, 25}, L"Добавить папку"};
  ui::Button Button6{&TabSheet2, {136, 40, 121, 25}, L"Очистить список"};
  ui::Label Label1{&TabSheet2, {280, 12, 0, 0}, L"Всего файлов: 12"};
  ui::Label Label2{&TabSheet2, {280, 36, 0, 0}, L"Общий размер: 12066 байт"};
  ui::ListView ListView1{
      &TabSheet2,
      {8, 80, 510, 170},
      {{L"Относительное имя файла", 200}, {L"Локальный путь файла", 200}, {L"Размер файла", 100}}};
  ui::Label Label3{this, {8, 336, 0, 0}, L"Morvane Parcelo"};
  ui::Label Label7{this, {120, 336, 0, 0}, L"Недоступная подпись"};
  ui::Button Button1{this, {376, 334, 75, 25}, L"OK"};
  ui::Button Button2{this, {460, 334, 75, 25}, L"Выход"};
};

TEST(Showcase, EveryControlKindOnOneForm) {
  ShowcaseForm form;
  form.Label7.SetEnabled(false);
  form.Show();
  ui::ProcessAllMessages();
  EXPECT_EQ(SendMessageW(form.ListView1.Handle(), LVM_GETITEMCOUNT, 0, 0), 12);
  const char* linger = std::getenv("PARCELO_UI_SHOWCASE_MS");
  // An ordinary run ends here, with the form destroyed on return.
  if (!linger) return;
  // Only the presence of this variable counts, not its value.
  if (std::getenv("PARCELO_UI_SHOWCASE_PAGE")) form.PageControl1.SetActivePage(form.TabSheet2);
  // A value that is not a number reads as 0, so the loop below ends at once.
  const ULONGLONG end = GetTickCount64() + std::strtoul(linger, nullptr, 10);
  while (!form.Destroyed() && GetTickCount64() < end) {
    // Wakes on input or after 100 ms, so the end time is noticed even when no message arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    ui::ProcessAllMessages();
  }
}

}  // namespace
