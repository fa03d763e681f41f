// The builder's real windows under Wine, driven through their controls with scripted dialogs.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Version.h"
#include "builder/Create1.h"
#include "builder/Create2.h"
#include "package/IniReader.h"
#include "platform/Error.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "setup/Install.h"
#include "tests/builder_window_fixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDrives.h"
#include "tests/support/WindowDriver.h"
#include "ui/FileDrop.h"
#include "ui/MessageQueue.h"

namespace {

using namespace buildertest;
using testsupport::MakeLongFile;
using testsupport::ReadFile;

// The package in `folder` installed into `target` by the installation itself.
void Install(const std::wstring& folder, const std::wstring& target) {
  // A view that shows nothing, so the installation can run inside a test. Only WaitFor has a body,
  // since the installation relies on the event being signalled when the call returns.
  class QuietView : public setup::InstallView {
   public:
    void SetVisible(setup::Control, bool) override {}
    void SetEnabled(setup::Control, bool) override {}
    void SetText(setup::Control, const std::wstring&) override {}
    void SetPosition(setup::Control, int) override {}
    void ProcessMessages() override {}
    void WaitFor(HANDLE event) override { WaitForSingleObject(event, INFINITE); }
  } view;
  package::IniReader ini(folder + L"\\setup.ini");
  uint8_t page = 5;
  setup::Install(folder, ini, target, page, view);
}

// Whether the title bar's close box, the system menu's "Close", can be used.
bool CloseBoxEnabled(const ui::Form& form) {
  // FALSE fetches the window's current system menu instead of resetting it. GetMenuState returns
  // -1 for an item that is not there, which has the MF_GRAYED bit set, so a missing "Close" counts
  // as disabled too.
  return !(GetMenuState(GetSystemMenu(form.Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
}

// Checks the builder before any input. The page texts and the archiver controls start disabled,
// because the check boxes that govern them start unticked.
TEST_F(BuilderWindow, StartsWithTheInitialProject) {
  TForm1& f = *form1;
  EXPECT_EQ(Shown(f), L"Создать программу установки - Morvane Parcelo " PARCELO_VERSION_W);
  // A client rectangle has its left and top at 0, so right and bottom are the width and height.
  // They are compared with scaled values because the design size grows with the screen's dots per
  // inch.
  RECT client;
  GetClientRect(f.Handle(), &client);
  EXPECT_EQ(client.right, ui::Scale(542));
  EXPECT_EQ(client.bottom, ui::Scale(366));
  // Either bit would make the result non-zero, so this holds only when the window has neither a
  // sizing border nor a maximize box.
  EXPECT_FALSE(GetWindowLongW(f.Handle(), GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX));
  EXPECT_EQ(f.PageControl1.ActivePage(), &f.TabSheet1);
  EXPECT_EQ(f.PageControl2.ActivePage(), &f.TabSheet4);

  EXPECT_EQ(f.LabeledEdit1.EditLabel.Caption(), L"Название продукта:");
  EXPECT_EQ(f.LabeledEdit5.EditLabel.Caption(), L"Папка для установочной программы:");
  for (ui::Edit* edit : {&f.LabeledEdit1, &f.LabeledEdit2, &f.LabeledEdit3})
    EXPECT_EQ(edit->Text(), L"");
  EXPECT_EQ(f.LabeledEdit4.Text(), L"Setup.exe");
  EXPECT_EQ(f.LabeledEdit5.Text(), L"C:\\MySetups\\");

  EXPECT_FALSE(f.CheckBox3.Checked());
  EXPECT_TRUE(f.RadioButton1.Checked());
  EXPECT_FALSE(f.RadioButton2.Checked());
  // The controls have different types, so the list goes through their common base. The text
  // printed on failure tells which one was enabled.
  for (ui::Control* off : std::initializer_list<ui::Control*>{
           &f.RadioButton1, &f.RadioButton2, &f.Edit1, &f.Button11, &f.Memo1, &f.Memo2, &f.Button7,
           &f.Button8, &f.Button9, &f.Button10})
    EXPECT_FALSE(off->Enabled()) << testing::PrintToString(off->Text());
  EXPECT_EQ(f.Edit1.BackColor(), ui::kButtonFace);
  EXPECT_EQ(f.Memo1.BackColor(), ui::kButtonFace);
  EXPECT_EQ(f.Memo1.GetFont(), ui::DefaultFont());
  EXPECT_EQ(f.Memo2.GetFont(), ui::DefaultFont());

  Settle();
  EXPECT_EQ(Shown(f.Label1), L"Всего файлов: 0");
  EXPECT_EQ(Shown(f.Label2), L"Общий размер: 0 байт");
  EXPECT_EQ(Shown(f.Button5), L"Удалить выделеное");
  EXPECT_EQ(testsupport::ListViewColumnCount(f.ListView1.Handle()), 3);
  EXPECT_TRUE(f.OpenDialog1.multiSelect);
  EXPECT_FALSE(IsWindowVisible(form2->Handle()));
  EXPECT_EQ(Shown(*form2), L"Создание...");
  EXPECT_EQ(f.StartDirectory(), start);
}

// The designed caption and maker's notice name the version that the version resources carry.
TEST_F(BuilderWindow, CaptionAndNoticeNameTheVersion) {
  Settle();
  EXPECT_EQ(Shown(*form1), L"Создать программу установки - Morvane Parcelo " PARCELO_VERSION_W);
  EXPECT_EQ(Shown(form1->Label3), L"© 2026 Morvane. Parcelo " PARCELO_VERSION_W);
}

// CheckBox1 governs Memo1, Button7 and Button8, while CheckBox2 governs Memo2, Button9 and
// Button10. Unticking greys a group but must not empty its memo.
TEST_F(BuilderWindow, PageCheckBoxesEnableTheirTextAndKeepIt) {
  TForm1& f = *form1;
  f.CheckBox1.SetChecked(true);
  EXPECT_TRUE(f.Memo1.Enabled());
  EXPECT_TRUE(f.Button7.Enabled());
  EXPECT_TRUE(f.Button8.Enabled());
  EXPECT_EQ(f.Memo1.BackColor(), ui::kWhite);
  EXPECT_FALSE(f.Memo2.Enabled()) << "the licence page is its own";
  EXPECT_FALSE(f.Button9.Enabled());

  // Set while the page is on, so that the later comparison shows the lines living through a period
  // of being disabled.
  f.Memo1.SetLines({L"Первая", L"Вторая"});
  f.CheckBox1.SetChecked(false);
  EXPECT_FALSE(f.Memo1.Enabled());
  EXPECT_FALSE(f.Button7.Enabled());
  EXPECT_EQ(f.Memo1.BackColor(), ui::kButtonFace);
  f.CheckBox1.SetChecked(true);
  EXPECT_EQ(f.Memo1.Lines(), (std::vector<std::wstring>{L"Первая", L"Вторая"}));

  f.CheckBox2.SetChecked(true);
  EXPECT_TRUE(f.Memo2.Enabled());
  EXPECT_TRUE(f.Button10.Enabled());
  EXPECT_EQ(f.Memo2.BackColor(), ui::kWhite);
}

// One memo goes through a good load in two encodings, a cancelled dialog and a failed read. Only
// the good loads may change its lines.
TEST_F(BuilderWindow, LoadsATextIntoItsMemoWithOneFileChosen) {
  TForm1& f = *form1;
  f.CheckBox2.SetChecked(true);
  WriteFile(temp / L"license.txt", "\xCB\xE8\xF6\xE5\xED\xE7\xE8\xFF\r\n\r\nline 3");  // 1251
  // Old content, so that a load that appended instead of replacing would show up as an extra line.
  f.Memo2.SetLines({L"old"});

  dialogs.AnswerOpenDialog({temp / L"license.txt"});
  f.Button9.Click();
  EXPECT_EQ(f.Memo2.Lines(), (std::vector<std::wstring>{L"Лицензия", L"", L"line 3"}));
  // The entry ends with the selection mode and then the start folder, which is empty here. The
  // archiver tests see that last field filled.
  EXPECT_EQ(Logged().back(), L"open:Текстовые файлы (*.txt)|*.txt|Все файлы (*.*)|*.*|single|");
  // As today's editors save it: UTF-8 with a byte-order mark.
  WriteFile(temp / L"utf8.txt",
            "\xEF\xBB\xBF\xD0\x9B\xD0\xB8\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB7\xD0\xB8\xD1\x8F\r\n2");
  dialogs.AnswerOpenDialog({temp / L"utf8.txt"});
  f.Button9.Click();
  EXPECT_EQ(f.Memo2.Lines(), (std::vector<std::wstring>{L"Лицензия", L"2"}));
  // Brings back the three-line text, so the count of 3 after the cancelled and the failed load
  // cannot be mistaken for the two-line UTF-8 file.
  dialogs.AnswerOpenDialog({temp / L"license.txt"});
  f.Button9.Click();

  dialogs.CancelOpenDialog();  // cancelled
  f.Button9.Click();
  EXPECT_EQ(f.Memo2.Lines().size(), 3u);

  // A file that cannot be read: the error report, and the memo keeps its lines.
  dialogs.AnswerOpenDialog({temp / L"missing.txt"});
  // The report appears inside Click(), so its answer has to be scripted beforehand.
  dialogs.AnswerMessageBox(IDOK);
  f.Button9.Click();
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test. What follows the file name is the system's own wording and is left uncompared.
  ASSERT_EQ(Logged().back().rfind(L"box:Parcelo|Cannot open file \"" + temp / L"missing.txt", 0),
            0u)
      << testing::PrintToString(Logged().back());
  EXPECT_EQ(LastBoxFlags(), UINT{MB_OK | MB_ICONERROR});
  EXPECT_EQ(f.Memo2.Lines().size(), 3u);

  // "Добавить файлы" switches several files back on, on the same dialog.
  dialogs.CancelOpenDialog();
  // The memo's dialog asked for a single file just before. This checks that the setting does not
  // stick to the shared dialog.
  f.Button3.Click();
  EXPECT_EQ(Logged().back(), L"open:Любые файлы (*.*)|*.*|multi|");
}

TEST_F(BuilderWindow, FontChoiceShowsInTheMemoAndReachesSetupIni) {
  TForm1& f = *form1;
  f.CheckBox1.SetChecked(true);
  // In a Windows colour value red is the lowest byte, so 0x0000FF is pure red and appears in
  // setup.ini as the decimal 255.
  dialogs.AnswerFontDialog({.name = L"Arial", .size = 14, .color = 0x0000FF, .bold = true});
  f.Button8.Click();
  // The log records the font the dialog was opened with, so the default is expected here although
  // the answer was Arial.
  EXPECT_EQ(Logged().back(), L"font:MS Sans Serif|8");
  EXPECT_TRUE(f.Memo1.GetFont().bold);
  EXPECT_EQ(f.Memo1.GetFont().size, 14);

  // Cancelling has to leave the font chosen before, hence the size is still 14 and not the default
  // 8.
  dialogs.CancelFontDialog();
  f.Button8.Click();
  EXPECT_EQ(f.Memo1.GetFont().size, 14);

  // The licence font confirmed unchanged in the system dialog at 144 dots per inch: the
  // dialog starts from a 16-pixel height and reports 8 points, which is what is stored.
  const LOGFONTW at144 = ui::FontDialogStart(ui::DefaultFont(), 144);
  // 8 points at 144 dots per inch are 8 * 144 / 72 = 16 pixels. The negative sign asks for
  // character height rather than cell height.
  EXPECT_EQ(at144.lfHeight, -16);
  // The 80 is in tenths of a point, the unit in which the system's font dialog reports a size, so
  // 8 is what must be stored.
  dialogs.AnswerFontDialog(ui::FontDialogResult(at144, 80, ui::ToColorRef(ui::kWindowText)));
  f.CheckBox2.SetChecked(true);
  f.Button10.Click();
  EXPECT_EQ(Logged().back(), L"font:MS Sans Serif|8");
  EXPECT_EQ(f.Memo2.GetFont().size, 8);

  WriteFile(temp / L"src\\a.txt", "a");
  FillFields(temp / L"out");
  AddFolder(temp / L"src");
  f.Button1.Click();
  ASSERT_EQ(Logged().back(), kBuilt);
  const std::string ini = ReadFile(temp / L"out\\setup.ini");
  // The search takes the section header and its keys as one run of text, so their order and the
  // CRLF line ends are checked along with the values.
  EXPECT_NE(ini.find("[ReadMe]\r\nFontName=Arial\r\nSize=14\r\nColor=255\r\n"), std::string::npos);
  // A confirmed dialog gives the colour as RGB.
  EXPECT_NE(ini.find("[License]\r\nFontName=MS Sans Serif\r\nSize=8\r\nColor=" +
                     std::to_string(GetSysColor(COLOR_WINDOWTEXT)) + "\r\n"),
            std::string::npos)
      << ini;
}

// At this resolution the pixel height is not a whole conversion of the points, so a size worked
// back from pixels could drift. The stored size has to be the one the dialog reports.
TEST_F(BuilderWindow, FontAt96DotsPerInchKeepsItsPointSize) {
  const LOGFONTW at96 = ui::FontDialogStart(ui::DefaultFont(), 96);
  // 8 * 96 / 72 is about 10.67, rounded to 11 pixels. Turned back into points, 11 pixels would be
  // 8.25.
  EXPECT_EQ(at96.lfHeight, -11);
  dialogs.AnswerFontDialog(ui::FontDialogResult(at96, 80, ui::ToColorRef(ui::kWindowText)));
  form1->CheckBox1.SetChecked(true);
  form1->Button8.Click();
  EXPECT_EQ(form1->CurrentProject().readMe.font.size, 8);
  EXPECT_EQ(form1->CurrentProject().readMe.font.name, L"MS Sans Serif");
}

// Fills in a name and a file first, so that the refusal can be seen to keep both the fields and
// the list.
TEST_F(BuilderWindow, ExitAnsweredNoChangesNothing) {
  WriteFile(temp / L"src\\a.txt", "abc");
  AddFolder(temp / L"src");
  form1->LabeledEdit1.SetText(L"Атлас");
  dialogs.AnswerMessageBox(IDNO);
  form1->Button2.Click();
  EXPECT_EQ(Logged().back(), L"box:Выход|Вы дейтсвительно хотите выйти ?");
  // MB_DEFBUTTON1 has the value 0 and adds no bit. It states that "Yes" is the default, and the
  // comparison would fail if another button were made the default.
  EXPECT_EQ(LastBoxFlags(), UINT{MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON1});
  EXPECT_FALSE(form1->Destroyed());
  EXPECT_EQ(form1->LabeledEdit1.Text(), L"Атлас");
  EXPECT_EQ(form1->Files().EntryCount(), 1);
}

// Rows hold the path below the scanned folder, that folder, and the size. Hidden and system files
// are included, and the empty folder gives no row.
TEST_F(BuilderWindow, FolderScanListsHiddenAndSystemFilesBelowTheRoot) {
  const std::wstring games = temp / L"Games";
  WriteFile(games + L"\\a.txt", "aaa");
  WriteFile(games + L"\\Maps\\level1.map", "level");
  WriteFile(games + L"\\hidden.dat", "hh");
  WriteFile(games + L"\\system.dat", "s");
  platform::ForceDirectories(games + L"\\Empty");
  SetFileAttributesW((games + L"\\hidden.dat").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW((games + L"\\system.dat").c_str(), FILE_ATTRIBUTE_SYSTEM);

  // A cancelled browser must add nothing, yet the prompt is still logged because the dialog was
  // opened.
  dialogs.CancelFolderBrowser();  // cancelled
  form1->Button4.Click();
  EXPECT_EQ(Logged().back(), L"folder:Выберите папку");
  EXPECT_TRUE(Rows().empty());

  AddFolder(games);
  auto rows = Rows();
  // The order in which a scan meets files is not part of what is tested. After sorting, "Maps"
  // comes before "a.txt" because the comparison goes by character code, where capitals come first.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::vector<std::wstring>>{{L"Maps\\level1.map", games, L"5"},
                                                          {L"a.txt", games, L"3"},
                                                          {L"hidden.dat", games, L"2"},
                                                          {L"system.dat", games, L"1"}}));
  EXPECT_EQ(Shown(form1->Label1), L"Всего файлов: 4");
  EXPECT_EQ(Shown(form1->Label2), L"Общий размер: 11 байт");
  // Any report of files left out would have been logged after the folder prompt, so the prompt
  // being last proves that none was shown.
  EXPECT_EQ(Logged().back(), L"folder:Выберите папку") << "nothing was left out";

  // The same folder with a trailing backslash is scanned again. Rows already listed are not
  // merged, so 4 rows become 8 and 11 bytes become 22.
  AddFolder(games + L"\\");
  EXPECT_EQ(Rows().size(), 8u);
  EXPECT_EQ(Shown(form1->Label2), L"Общий размер: 22 байт");
}

// A drive root already ends in a backslash, unlike other scanned folders, so cutting the root off
// a path is a case of its own here. It runs only when the environment names a drive for it.
TEST_F(BuilderWindow, DriveRootScanNamesFilesBelowTheRoot) {
  const wchar_t* drive = _wgetenv(L"PARCELO_TEST_DRIVE");
  if (!drive || !*drive) GTEST_SKIP() << "PARCELO_TEST_DRIVE names no drive mapped for tests";
  const std::wstring root = std::wstring(drive) + L"\\";
  // The process id keeps test processes that share the drive from using the same folder.
  const std::wstring folder = root + L"parcelo-" + std::to_wstring(GetCurrentProcessId());
  WriteFile(root + L"setup.log", "log");
  WriteFile(folder + L"\\x.doc", "doc!");
  AddFolder(root);
  // The rows are already in the list, so the files can go before the checks begin.
  testsupport::RemoveTree(folder);
  platform::RemoveFile(root + L"setup.log");
  bool sawLog = false, sawDoc = false;
  // The drive may hold other files too. Every row has to be well formed, but only the two files
  // written above are looked for by name.
  for (const auto& row : Rows()) {
    EXPECT_NE(row[0].front(), L'\\') << testing::PrintToString(row[0]);
    EXPECT_EQ(row[1], root);
    sawLog |= row[0] == L"setup.log";
    // Taking the root's length off the folder leaves its bare name, as the root includes the
    // backslash.
    sawDoc |= row[0] == folder.substr(root.size()) + L"\\x.doc";
  }
  EXPECT_TRUE(sawLog);
  EXPECT_TRUE(sawDoc);
}

TEST_F(BuilderWindow, RemovesTheSelectedRowsAndClears) {
  for (int i = 0; i < 5; ++i)
    WriteFile(temp / (L"src\\f" + std::to_wstring(i) + L".bin"), std::string(i + 1, 'x'));
  std::vector<std::wstring> picked;
  for (int i = 0; i < 5; ++i) picked.push_back(temp / (L"src\\f" + std::to_wstring(i) + L".bin"));
  dialogs.AnswerOpenDialog(picked);
  form1->Button3.Click();
  const HWND view = form1->ListView1.Handle();
  // Files picked in the dialog carry their folder with a trailing backslash.
  EXPECT_EQ(Rows()[0], (std::vector<std::wstring>{L"f0.bin", temp / L"src\\", L"1"}));

  // Removing with an empty selection must do nothing rather than take the first or the focused
  // row.
  form1->Button5.Click();  // nothing selected
  EXPECT_EQ(Rows().size(), 5u);

  // The selection has a gap and neighbours on purpose. Once row 0 is gone, the old row 2 sits at
  // index 1, so removal by indexes that were not adjusted would take the wrong files.
  for (int row : {0, 2, 3}) testsupport::ListViewSelect(view, row, true);
  form1->Button5.Click();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], L"f1.bin");
  EXPECT_EQ(rows[1][0], L"f4.bin");
  EXPECT_TRUE(testsupport::ListViewSelection(view).empty());
  EXPECT_EQ(Shown(form1->Label1), L"Всего файлов: 2");
  // f1 and f4 remain, with 2 + 5 = 7 bytes.
  EXPECT_EQ(Shown(form1->Label2), L"Общий размер: 7 байт");

  form1->Button6.Click();
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Shown(form1->Label1), L"Всего файлов: 0");
  EXPECT_EQ(Shown(form1->Label2), L"Общий размер: 0 байт");
}

// Puts files on both sides of the size limit and makes the total larger than a signed 32-bit
// number can hold.
TEST_F(BuilderWindow, TotalsGoBeyond32BitsAndOversizedFilesAreNamed) {
  const std::wstring big = temp / L"big";
  platform::ForceDirectories(big);
  // 2147483647 is the largest signed 32-bit value and is still accepted. One byte more, as in
  // c.bin, is refused.
  MakeLongFile(big + L"\\a.bin", 2147483647);
  MakeLongFile(big + L"\\b.bin", 2147483647);
  MakeLongFile(big + L"\\c.bin", 2147483648);
  dialogs.AnswerMessageBox(IDOK);  // the files left out
  AddFolder(big);
  EXPECT_EQ(Rows().size(), 2u);
  // Twice 2147483647 is 4294967294, which would read as -2 in a signed 32-bit total.
  EXPECT_EQ(Shown(form1->Label2), L"Общий размер: 4294967294 байт");
  EXPECT_EQ(form1->Files().TotalSize(), 4294967294);
  // Each refused file stands on a line of its own after a "\r", with its actual size and the
  // limit.
  EXPECT_EQ(Logged().back(), L"box:Внимание!|Эти файлы не добавлены в список:\r" + big +
                                 L"\\c.bin - размер 2147483648 байт, а в установку "
                                 L"помещаются файлы до 2147483647 байт");
  EXPECT_EQ(LastBoxFlags(), UINT{MB_OK | MB_ICONWARNING});
}

TEST_F(BuilderWindow, PickedFilesThatCannotBeOpenedAreNamedInOneMessage) {
  WriteFile(temp / L"src\\a.txt", "12345");
  WriteFile(temp / L"src\\held.txt", "held");
  // The stream stays open to the end of the test, which keeps held.txt from being opened during
  // the add. typed.txt fails for another reason, since it is never created.
  auto held = platform::FileStream::OpenRead(temp / L"src\\held.txt");
  dialogs.AnswerMessageBox(IDOK);  // the files left out
  dialogs.AnswerOpenDialog(
      {temp / L"src\\a.txt", temp / L"src\\held.txt", temp / L"src\\typed.txt"});
  form1->Button3.Click();
  EXPECT_EQ(Rows(), (std::vector<std::vector<std::wstring>>{{L"a.txt", temp / L"src\\", L"5"}}));
  const Log log = Logged();
  // Two files fail but only one box may appear. The good file is listed all the same.
  ASSERT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::wstring& entry) { return entry.starts_with(L"box:"); }),
            1);
  const std::wstring& message = log.back();
  // The match stops at the colon, because the reason after it is the system's text.
  EXPECT_NE(message.find(L"\r" + temp / L"src\\held.txt - не удаётся открыть: "),
            std::wstring::npos)
      << testing::PrintToString(message);
  EXPECT_NE(message.find(L"\r" + temp / L"src\\typed.txt - не удаётся открыть: "),
            std::wstring::npos);
}

// The add services the message queue as it goes, so clicks can arrive in the middle of it. The
// buttons that would change the list or start a build must be disabled for that time.
TEST_F(BuilderWindow, ListButtonsAndOkWaitWhileAnAddRuns) {
  for (int i = 0; i < 1000; ++i) WriteFile(temp / (L"src\\f" + std::to_wstring(i) + L".bin"), "x");
  // The queue is looked at only at intervals. Letting one pass first makes sure that the add
  // reaches the probe.
  PassMessageInterval();
  QueueProbe probe;
  std::vector<bool> enabled;
  // The states are only collected here and compared after the add. If the probe never ran, the
  // vector would stay empty and the comparison would fail.
  probe.Post([&] {
    for (ui::Control* button :
         std::initializer_list<ui::Control*>{&form1->Button1, &form1->Button3, &form1->Button4,
                                             &form1->Button5, &form1->Button6, &form1->Button2})
      enabled.push_back(button->Enabled());
    return false;
  });
  AddFolder(temp / L"src");
  // The order follows the list in the probe. The last entry is Button2, the exit, which stays
  // usable during an add.
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, false, true}));
  EXPECT_TRUE(form1->Button3.Enabled());
  EXPECT_TRUE(form1->Button1.Enabled());
  EXPECT_EQ(Rows().size(), 1000u);
}

// A package built from "OK", installed byte for byte by the installation.
TEST_F(BuilderWindow, OkBuildsAPackageThatInstalls) {
  // The sources cover an empty file, one of an odd size, a subfolder, a Cyrillic name, and a file
  // that comes from a second folder.
  WriteFile(temp / L"src\\empty.txt", "");
  WriteFile(temp / L"src\\sub\\big.bin", testsupport::Pattern(450001, 3));
  WriteFile(temp / L"src\\sub\\Документ.txt", "Текст");
  WriteFile(temp / L"single\\one.bin", testsupport::Pattern(1234, 4));
  // Two folder levels that the test itself does not create, so the build has to make both.
  const std::wstring out = temp / L"New\\Out";
  FillFields(out);
  form1->CheckBox1.SetChecked(true);
  form1->Memo1.SetLines({L"Информация", L"о программе"});
  AddFolder(temp / L"src");
  dialogs.AnswerOpenDialog({temp / L"single\\one.bin"});
  form1->Button3.Click();

  form1->Button1.Click();
  EXPECT_EQ(Logged().back(), kBuilt);
  EXPECT_TRUE(form1->Destroyed()) << "a finished build closes the builder";
  EXPECT_FALSE(IsWindowVisible(form2->Handle()));
  EXPECT_EQ(ReadFile(out + L"\\Setup.exe"), "MZ launcher");
  // The memo's text is written in code page 1251 with CRLF between the lines and none after the
  // last.
  EXPECT_EQ(ReadFile(out + L"\\ReadMe.txt"),
            "\xC8\xED\xF4\xEE\xF0\xEC\xE0\xF6\xE8\xFF\r\n\xEE "
            "\xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE5");

  const std::wstring installed = temp / L"installed";
  // Setting the package up with the real installation code checks the data as an end user would
  // receive it, without the test knowing the file format.
  Install(out, installed);
  for (const wchar_t* name : {L"empty.txt", L"sub\\big.bin", L"sub\\Документ.txt"})
    EXPECT_EQ(ReadFile(installed + L"\\" + name), ReadFile(temp / L"src\\" + name))
        << testing::PrintToString(std::wstring(name));
  // A file picked singly lands directly in the target folder, whatever folder it came from.
  EXPECT_EQ(ReadFile(installed + L"\\one.bin"), ReadFile(temp / L"single\\one.bin"));
}

// The list takes a name that the code page lacks, whichever kind is ticked; "OK" of a folder
// build refuses it, naming it, with nothing written.
TEST_F(BuilderWindow, RowOutsideTheCodePageIsRefusedAtOk) {
  WriteFile(temp / L"src\\日本.txt", "jp");
  const std::wstring out = temp / L"Out";
  FillFields(out);
  AddFolder(temp / L"src");
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0][0], L"日本.txt");
  dialogs.AnswerMessageBox(IDOK);
  form1->Button1.Click();
  EXPECT_EQ(Logged().back(),
            L"box:Ошибка!|В имени файла из списка \"日本.txt\" есть знаки, которых нет в кодовой "
            L"странице Windows 1251. Такой текст нельзя записать в файлы установки");
  EXPECT_EQ(LastBoxFlags(), UINT{MB_OK | MB_ICONSTOP});
  // The names have to be checked before the output folder is created, otherwise a refused build
  // would leave an empty folder behind.
  EXPECT_FALSE(platform::DirectoryExists(out));
  EXPECT_FALSE(form1->Destroyed());
}

// A repeating probe looks at both windows while the build services the queue. It tries to close
// the progress window each time and counts what it finds.
TEST_F(BuilderWindow, BuilderTakesNoInputDuringABuild) {
  for (int i = 0; i < 1000; ++i)
    WriteFile(temp / (L"src\\f" + std::to_wstring(i) + L".bin"), testsupport::Pattern(1000, i));
  FillFields(temp / L"out");
  AddFolder(temp / L"src");
  QueueProbe probe;
  int progressSeen = 0, builderEnabled = 0, closeBoxEnabled = 0, closed = 0;
  probe.Repeat([&] {
    if (IsWindowVisible(form2->Handle())) {
      ++progressSeen;
      // The counters add up booleans, so a single bad moment in the build is enough to make the
      // later check for 0 fail.
      builderEnabled += form1->Enabled();
      closeBoxEnabled += CloseBoxEnabled(*form2);
      // The close box and Alt+F4 both come as this.
      SendMessageW(form2->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
      closed += !IsWindowVisible(form2->Handle());
    }
    // The builder destroys itself after a finished build, which is what ends the repetition.
    return !form1->Destroyed();
  });
  // Shows that the box is usable beforehand, so that finding it greyed later is the work of the
  // build.
  EXPECT_TRUE(CloseBoxEnabled(*form2));
  form1->Button1.Click();
  EXPECT_EQ(Logged().back(), kBuilt);
  // Guards the checks below. With no look at the progress window, all their counts would be 0
  // without proving anything.
  EXPECT_GT(progressSeen, 0) << "the timer never ran during the build";
  EXPECT_EQ(builderEnabled, 0);
  EXPECT_EQ(closeBoxEnabled, 0);
  EXPECT_EQ(closed, 0);
}

// A second "OK" that reaches the window while the build services the queue, before the
// window is locked, starts no second build.
TEST_F(BuilderWindow, SecondOkDuringABuildStartsNoOther) {
  WriteFile(temp / L"src\\a.bin", "a");
  FillFields(temp / L"out");
  AddFolder(temp / L"src");
  // Past the queue's throttle, so that the build's first look takes the waiting click.
  Sleep(static_cast<DWORD>(ui::kMessageIntervalMs) * 10);
  // This is the notification a button sends its parent: the id and BN_CLICKED in wParam, the
  // button's handle in lParam. Posted to the form, it does not depend on the button being enabled,
  // and it waits in the queue until the build started by Click() looks there.
  PostMessageW(form1->Handle(), WM_COMMAND, MAKEWPARAM(form1->Button1.Id(), BN_CLICKED),
               reinterpret_cast<LPARAM>(form1->Button1.Handle()));
  form1->Button1.Click();
  const Log log = Logged();
  // A second build would end in a second success message, so one entry means that the waiting
  // click was dropped.
  EXPECT_EQ(std::count(log.begin(), log.end(), std::wstring(kBuilt)), 1)
      << testing::PrintToString(log);
}

// The second of two files is missing when the build reaches it. The builder has to be unlocked
// again, while the progress window stays up showing where the build stopped.
TEST_F(BuilderWindow, BrokenBuildLeavesTheBuilderUsableAndTheProgressShown) {
  WriteFile(temp / L"src\\a.bin", testsupport::Pattern(300000, 1));
  WriteFile(temp / L"src\\b.bin", "b");
  FillFields(temp / L"out");
  dialogs.AnswerOpenDialog({temp / L"src\\a.bin", temp / L"src\\b.bin"});
  form1->Button3.Click();
  // Removed only after it was listed. The row remains, so the build gets through a.bin and fails
  // on opening b.bin.
  platform::RemoveFile(temp / L"src\\b.bin");
  dialogs.AnswerMessageBox(IDOK);  // the error report
  form1->Button1.Click();
  EXPECT_EQ(Logged().back().rfind(L"box:Parcelo|Cannot open file \"" + temp / L"src\\b.bin", 0), 0u)
      << testing::PrintToString(Logged().back());
  EXPECT_FALSE(form1->Destroyed());
  EXPECT_TRUE(form1->Enabled());
  EXPECT_TRUE(IsWindowVisible(form2->Handle()));
  EXPECT_EQ(form2->Label2.Caption(), L"b.bin");
  EXPECT_EQ(form2->ProgressBar1.Position(), 66);

  // Its close box, usable again, only hides it.
  EXPECT_TRUE(CloseBoxEnabled(*form2));
  // Unlike during a build, the close command is obeyed here. It hides the window but must not
  // destroy it, as later builds use the same one.
  SendMessageW(form2->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(form2->Destroyed());
  EXPECT_FALSE(IsWindowVisible(form2->Handle()));
  EXPECT_FALSE(form1->Destroyed());
}

TEST_F(BuilderWindow, RefusedProjectShowsItsMessageAndNoProgress) {
  dialogs.AnswerMessageBox(IDOK);
  form1->Button1.Click();
  // The whole log is compared, so a second message about another empty field would fail the test
  // as well.
  EXPECT_EQ(Logged(), (Log{L"box:Ошибка!|Не введено название продукта"}));
  EXPECT_EQ(LastBoxFlags(), UINT{MB_OK | MB_ICONSTOP});
  EXPECT_FALSE(IsWindowVisible(form2->Handle()));
  EXPECT_TRUE(form1->Enabled());
}

// Needs a disk with no free space, which the test environment has to provide. Without one the test
// is skipped.
TEST_F(BuilderWindow, FullDiskShowsTheWriteErrorAndNoSuccess) {
  const std::optional<std::wstring> disk = testsupport::FullDiskRoot();
  if (!disk) GTEST_SKIP() << testsupport::kNoFullDisk;
  WriteFile(temp / L"src\\big.bin", testsupport::Pattern(3 << 20, 5));
  // Only the output goes to the full disk. The sources stay in the usual folder, so it is the
  // build's writing that fails.
  TempDir onFullDisk(*disk);
  const std::wstring out = onFullDisk / L"out";
  FillFields(out);
  AddFolder(temp / L"src");
  dialogs.AnswerMessageBox(IDOK);  // the error report
  form1->Button1.Click();
  const Log log = Logged();
  ASSERT_FALSE(log.empty());
  const std::wstring& report = log.back();
  // The expected reason is taken from the system at run time, so the check does not depend on the
  // system's language.
  EXPECT_EQ(report.rfind(L"box:Parcelo|Cannot write file \"" + out + L"\\data.dat\". " +
                             platform::SystemMessage(ERROR_DISK_FULL),
                         0),
            0u)
      << testing::PrintToString(report);
  EXPECT_EQ(TimesShown(kBuilt), 0);
}

// Saves what the screen shows of the window's client area as a 24-bit BMP (under Xvfb, with
// no window manager, nobody draws a frame).
void SaveScreenshot(HWND window, const std::wstring& path) {
  RECT client;
  GetClientRect(window, &client);
  // The pixels are copied from the screen, so the client area's corner has to be turned into
  // screen coordinates.
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const RECT area{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  const int width = area.right - area.left, height = area.bottom - area.top;
  // A null window gives the device context of the whole screen, so anything lying over the window
  // would be in the picture too.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a device context, so the old object
  // goes back first.
  SelectObject(memory, old);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = width;
  // A positive height means rows stored from the bottom up, the usual order in a BMP file, so the
  // pixels can be written as they come.
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  // Each BMP row is padded to a multiple of 4 bytes. A width of 542 needs 1626 bytes, and (1626 +
  // 3) & ~3 gives 1628.
  std::string pixels(static_cast<size_t>((width * 3 + 3) & ~3) * height, '\0');
  GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  // A context that was created is deleted, while one obtained with GetDC is released.
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;  // "BM"
  // With 24 bits per pixel there is no colour table, so the pixels follow the two headers
  // directly, at 14 + 40 = 54 bytes.
  header.bfOffBits = sizeof(header) + sizeof(info);
  header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
  std::string file(reinterpret_cast<const char*>(&header), sizeof(header));
  file.append(reinterpret_cast<const char*>(&info), sizeof(info));
  WriteFile(path, file + pixels);
}

// With PARCELO_SCREENSHOTS naming a folder: each tab and the progress window as the author
// sees them, saved there for a look.
TEST_F(BuilderWindow, Screenshots) {
  const wchar_t* folder = _wgetenv(L"PARCELO_SCREENSHOTS");
  if (!folder || !*folder) GTEST_SKIP() << "PARCELO_SCREENSHOTS names no folder for screenshots";
  registry.command = L"\"C:\\Program Files\\WinRAR\\WinRAR.exe\" \"%1\"";
  // The window looks for the archiver when it is created, so it has to be made anew after the
  // command is set.
  Recreate();
  TForm1& f = *form1;
  const auto shoot = [&](HWND window, const wchar_t* name) {
    // Whole on the screen also at 144 dots per inch.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Brought to the front because SaveScreenshot copies the screen and would otherwise catch
    // whatever covers the window.
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    Settle();
    // Paints at once whatever is still invalid, so that the copy below does not show a half-drawn
    // window.
    UpdateWindow(window);
    SaveScreenshot(window, std::wstring(folder) + L"\\" + name + L".bmp");
  };
  f.LabeledEdit1.SetText(L"Лабиринт");
  f.LabeledEdit2.SetText(L"Morvane");
  f.LabeledEdit3.SetText(L"C:\\Program Files\\Лабиринт");
  shoot(f.Handle(), L"tab1");
  f.CheckBox3.SetChecked(true);
  shoot(f.Handle(), L"tab1-archiver");
  f.CheckBox4.SetChecked(true);
  shoot(f.Handle(), L"tab1-onefile");

  WriteFile(temp / L"Games\\a.txt", "aaa");
  WriteFile(temp / L"Games\\Maps\\level1.map", std::string(12345, 'm'));
  WriteFile(temp / L"Games\\readme.txt", std::string(2048, 'r'));
  AddFolder(temp / L"Games");
  f.PageControl1.SetActivePage(f.TabSheet2);
  Settle();
  testsupport::ListViewSelect(f.ListView1.Handle(), 1, true);
  shoot(f.Handle(), L"tab2");

  f.PageControl1.SetActivePage(f.TabSheet3);
  f.CheckBox1.SetChecked(true);
  f.Memo1.SetLines({L"Лабиринт 2.0", L"", L"Игра-головоломка для всей семьи."});
  shoot(f.Handle(), L"tab3-info");
  f.PageControl2.SetActivePage(f.TabSheet5);
  shoot(f.Handle(), L"tab3-license");

  // No build runs here. The progress window is put by hand into a state that a build would pass
  // through.
  form2->SetCloseBoxEnabled(false);  // as while a build runs
  form2->Show();
  form2->SetPhase(L"Создание файла с программой...");
  form2->SetFileName(L"Maps\\level1.map");
  form2->SetTotalBar(45);
  form2->SetFileBar(70);
  shoot(form2->Handle(), L"progress");
}

// Adds nothing to the fixture. It only gives the archiver tests a suite name of their own.
class ArchiverGroup : public BuilderWindow {};

// RadioButton1 stands for the archiver that was found, with its path shown but locked.
// RadioButton2 opens the path for editing, and leaving it drops the edit.
TEST_F(ArchiverGroup, FoundArchiverGivesTheStandardFolder) {
  // A command as registered for opening a file: the quoted program and then its argument. Only the
  // program's path, without the quotes, may reach the edit.
  registry.command = L"\"C:\\Program Files\\WinRAR\\WinRAR.exe\" \"%1\"";
  Recreate();
  TForm1& f = *form1;
  const std::wstring path = L"C:\\Program Files\\WinRAR\\WinRAR.exe";
  f.CheckBox3.SetChecked(true);
  EXPECT_TRUE(f.RadioButton1.Checked());
  EXPECT_TRUE(f.RadioButton1.Enabled());
  EXPECT_TRUE(f.RadioButton2.Enabled());
  EXPECT_FALSE(f.Edit1.Enabled());
  EXPECT_EQ(f.Edit1.Text(), path);
  EXPECT_FALSE(f.Button11.Enabled());

  f.RadioButton2.SetChecked(true);
  EXPECT_TRUE(f.Edit1.Enabled());
  EXPECT_EQ(f.Edit1.BackColor(), ui::kWhite);
  EXPECT_TRUE(f.Button11.Enabled());
  f.Edit1.SetText(L"D:\\Other\\WinRAR.exe");
  dialogs.CancelOpenDialog();
  f.Button11.Click();
  // The dialog starts in the folder of the archiver that was found, not in the one just typed into
  // the edit.
  EXPECT_EQ(Logged().back(), L"open:WinRAR.exe|WinRAR.exe|multi|C:\\Program Files\\WinRAR\\");

  f.RadioButton1.SetChecked(true);
  EXPECT_EQ(f.Edit1.Text(), path) << "the edit is discarded";
  EXPECT_FALSE(f.Edit1.Enabled());

  // Unticking while the user's own path is chosen has to put the group back to its first choice
  // and the found path.
  f.RadioButton2.SetChecked(true);
  f.CheckBox3.SetChecked(false);
  EXPECT_TRUE(f.RadioButton1.Checked());
  EXPECT_FALSE(f.RadioButton1.Enabled());
  EXPECT_FALSE(f.RadioButton2.Enabled());
  EXPECT_EQ(f.Edit1.Text(), path);
  EXPECT_EQ(f.Edit1.BackColor(), ui::kButtonFace);
  // The only entry is the file dialog opened above.
  EXPECT_TRUE(Logged().size() == 1) << "no warning when the archiver is found";
}

TEST_F(ArchiverGroup, UnreadableArchiverKeyIsReportedAndTheStartDirectoryStillTaken) {
  registry.unreadable = true;
  // The report comes while the window is being created, so the answer must be ready before
  // Recreate().
  dialogs.AnswerMessageBox(IDOK);
  Recreate();
  EXPECT_EQ(Logged(), Log{L"box:Parcelo|Нет доступа к разделу реестра."});
  // The failed registry read must not cut short the rest of the start, which takes the start
  // directory.
  EXPECT_EQ(form1->StartDirectory(), start);
}

// With no archiver found, ticking the box warns and goes straight to the choice where the user
// enters a path. The first choice is then not available.
TEST_F(ArchiverGroup, MissingArchiverWarnsAndAsksForItsPath) {
  TForm1& f = *form1;
  dialogs.AnswerMessageBox(IDOK);
  f.CheckBox3.SetChecked(true);
  EXPECT_EQ(Logged(), (Log{L"box:Внимание!|Программа WinRAR не найдена на вашем компьютере"}));
  EXPECT_EQ(LastBoxFlags(), UINT{MB_OK | MB_ICONWARNING});
  EXPECT_TRUE(f.RadioButton2.Checked());
  EXPECT_FALSE(f.RadioButton1.Enabled());
  EXPECT_TRUE(f.Edit1.Enabled());
  EXPECT_EQ(f.Edit1.BackColor(), ui::kWhite);
  EXPECT_EQ(f.Edit1.Text(), L"");
  EXPECT_TRUE(f.Button11.Enabled());

  dialogs.AnswerOpenDialog({L"D:\\Tools\\WinRAR.exe"});
  f.Button11.Click();
  EXPECT_EQ(Logged().back(), L"open:WinRAR.exe|WinRAR.exe|multi|") << "no folder set";
  EXPECT_EQ(f.Edit1.Text(), L"D:\\Tools\\WinRAR.exe");

  // One answer is enough for these two steps, because only ticking warns. With the first warning
  // that makes two in the log.
  dialogs.AnswerMessageBox(IDOK);
  f.CheckBox3.SetChecked(false);
  f.CheckBox3.SetChecked(true);
  const Log log = Logged();
  EXPECT_EQ(std::count(log.begin(), log.end(),
                       L"box:Внимание!|Программа WinRAR не найдена на вашем компьютере"),
            2);
}

// The two kinds' check boxes are alternatives: ticking one unticks the other, and the
// archiver group is left as unticking its box leaves it.
TEST_F(ArchiverGroup, OneFileAndTheArchiverUntickEachOther) {
  registry.command = L"\"C:\\Program Files\\WinRAR\\WinRAR.exe\" \"%1\"";
  Recreate();
  TForm1& f = *form1;
  EXPECT_FALSE(f.CheckBox4.Checked());
  EXPECT_TRUE(f.CheckBox4.Enabled());
  f.CheckBox3.SetChecked(true);
  // Leaves the archiver group off its default, so that it can be seen to be reset when CheckBox4
  // unticks CheckBox3.
  f.RadioButton2.SetChecked(true);
  f.CheckBox4.SetChecked(true);
  EXPECT_FALSE(f.CheckBox3.Checked());
  EXPECT_TRUE(f.RadioButton1.Checked());
  EXPECT_FALSE(f.RadioButton2.Enabled());
  EXPECT_FALSE(f.Edit1.Enabled());
  EXPECT_TRUE(f.CurrentProject().oneFile);
  EXPECT_FALSE(f.CurrentProject().archiverMode);

  // The same in the other direction: the archiver's box clears the one-file box and opens its
  // group again.
  f.CheckBox3.SetChecked(true);
  EXPECT_FALSE(f.CheckBox4.Checked());
  EXPECT_TRUE(f.RadioButton1.Enabled());
  EXPECT_FALSE(f.CurrentProject().oneFile);
  // Unticked, neither touches the other.
  f.CheckBox4.SetChecked(true);
  f.CheckBox4.SetChecked(false);
  EXPECT_FALSE(f.CheckBox3.Checked() || f.CheckBox4.Checked());
  EXPECT_EQ(Logged(), Log{}) << "no warning when the archiver is found";
}

// Neither kind can be changed while an add or a build runs: both boxes are greyed then.
TEST_F(BuilderWindow, KindCheckBoxesAreGreyedWhileAnAddOrABuildRuns) {
  for (int i = 0; i < 1000; ++i) WriteFile(temp / (L"src\\f" + std::to_wstring(i) + L".bin"), "x");
  TForm1& f = *form1;
  std::vector<bool> seen;
  // Adds two values for each box, the control's own state and what Windows says of its window, so
  // one look gives 4 values. That catches a state that changed in only one of the two places.
  const auto look = [&] {
    for (ui::CheckBox* box : {&f.CheckBox3, &f.CheckBox4})
      seen.insert(seen.end(), {box->Enabled(), IsWindowEnabled(box->Handle()) != FALSE});
  };
  PassMessageInterval();
  QueueProbe duringAdd;
  duringAdd.Post([&] {
    look();
    return false;
  });
  AddFolder(temp / L"src");
  // Exactly 4 values also means that the probe looked once during the add.
  EXPECT_EQ(seen, std::vector<bool>(4, false));
  seen.clear();
  look();
  EXPECT_EQ(seen, std::vector<bool>(4, true)) << "usable again after the add";

  seen.clear();
  FillFields(temp / L"out");
  f.CheckBox4.SetChecked(true);
  WriteFile(start + L"\\Parcelo.dat",
            ReadFile(platform::FullPath(testsupport::BesideTestExecutable(L"..\\dist")) +
                     L"\\Parcelo.dat"));
  QueueProbe duringBuild;
  duringBuild.Repeat([&] {
    // The probe repeats, but only its first look with the progress window visible is kept, so the
    // count stays at 4.
    if (IsWindowVisible(form2->Handle()) && seen.empty()) look();
    return !form1->Destroyed();
  });
  f.Button1.Click();
  EXPECT_EQ(Logged().back(), kBuilt);
  EXPECT_EQ(seen, std::vector<bool>(4, false));
  // A one-file build leaves nothing beside Setup.exe.
  EXPECT_EQ(testsupport::FilesIn(temp / L"out"), std::vector<std::wstring>{L"Setup.exe"});
}

// Closing the builder ends the program: each of these runs in a process of its own (CTest
// entry builder_window_ending_*), since the end cannot be undone.
class Ending : public BuilderWindow {
 protected:
  // There are enough files that an add or a build is still running when the posted close is taken
  // from the queue. The base class is told that closing really ends the program in these tests.
  Ending() : BuilderWindow(/*closingEnds=*/true) {
    for (int i = 0; i < 3000; ++i)
      WriteFile(temp / (L"many\\f" + std::to_wstring(i) + L".bin"), "x");
  }
};

TEST_F(Ending, CloseBoxDuringAnAddEndsIt) {
  PassMessageInterval();
  // Posted, not sent, so it waits in the queue and is handled in the middle of AddFolder().
  PostMessageW(form1->Handle(), WM_CLOSE, 0, 0);
  AddFolder(temp / L"many");
  EXPECT_TRUE(form1->Destroyed());
  EXPECT_TRUE(ui::Terminating());
  // Fewer entries than files proves that the add was cut off rather than finished before the
  // close.
  EXPECT_LT(form1->Files().EntryCount(), 3000);
  EXPECT_EQ(Logged(), (Log{L"folder:Выберите папку"})) << "no report after the end";
}

TEST_F(Ending, ExitAnsweredYesDuringAnAddEndsIt) {
  dialogs.AnswerMessageBox(IDYES);
  PassMessageInterval();
  // Posted to the button itself, so the click passes through it as a real one would. The exit
  // button is left enabled during an add, which makes this possible.
  PostMessageW(form1->Button2.Handle(), BM_CLICK, 0, 0);
  AddFolder(temp / L"many");
  EXPECT_TRUE(form1->Destroyed());
  EXPECT_LT(form1->Files().EntryCount(), 3000);
  // The question comes after the folder prompt, so it was asked while the add was running.
  EXPECT_EQ(Logged(),
            (Log{L"folder:Выберите папку", L"box:Выход|Вы дейтсвительно хотите выйти ?"}));
}

TEST_F(Ending, CloseBoxDuringABuildEndsItWithoutSuccess) {
  FillFields(temp / L"out");
  AddFolder(temp / L"many");
  // The list has to be complete here, so that the close posted below meets the build and not the
  // add.
  ASSERT_EQ(form1->Files().EntryCount(), 3000);
  PassMessageInterval();
  PostMessageW(form1->Handle(), WM_CLOSE, 0, 0);
  form1->Button1.Click();
  EXPECT_TRUE(form1->Destroyed());
  EXPECT_EQ(TimesShown(kBuilt), 0);
  // A build broken off by the close must not leave a setup program that looks finished.
  EXPECT_FALSE(platform::FileExists(temp / L"out\\Setup.exe"));
}

// The shipped program in a process of its own, driven through its real window and its real
// open dialog as a user would, to a package that installs.
TEST(ShippedParcelo, BuildsAPackageAsAUserWould) {
  namespace driver = testsupport;
  // Declared before the child process and therefore destroyed after it.
  TempDir temp;
  const std::wstring dist = platform::FullPath(driver::BesideTestExecutable(L"..\\dist"));
  // Without the program nothing below could work, so the test stops here at once.
  ASSERT_TRUE(platform::FileExists(dist + L"\\Parcelo.exe"));
  WriteFile(temp / L"src\\a.txt", "Hello");
  WriteFile(temp / L"src\\b.bin", testsupport::Pattern(250000, 6));
  WriteFile(temp / L"tree\\sub\\c.txt", "sub");
  const std::wstring out = temp / L"out";

  driver::ChildProcess parcelo(dist + L"\\Parcelo.exe", {},
                               {.currentDirectory = dist, .environment = {}});
  const HWND main = driver::WaitForWindow(
      parcelo.Id(), L"", L"Создать программу установки - Morvane Parcelo " PARCELO_VERSION_W);
  driver::TypeText(driver::GetNthChild(main, L"Edit", 0), L"Атлас");
  driver::TypeText(driver::GetNthChild(main, L"Edit", 1), L"North");
  driver::TypeText(driver::GetNthChild(main, L"Edit", 2), L"C:\\Atlas");
  // Edit 3 is passed over and keeps its default, which is why the result is looked for as
  // Setup.exe.
  driver::TypeText(driver::GetNthChild(main, L"Edit", 4), out);

  driver::SelectTab(driver::GetNthChild(main, WC_TABCONTROLW, 0), 1);
  // Found once by its first text. The handle stays valid when the text changes, so it can be used
  // to follow the count.
  const HWND count = driver::GetChild(main, L"Static", L"Всего файлов: 0");
  // The click opens a modal dialog. Posting returns at once, whereas sending would block until the
  // dialog closed, and nobody would be left to answer it.
  driver::PostClick(driver::GetChild(main, L"Button", L"Добавить файлы"));
  driver::AnswerOpenDialog(parcelo.Id(), {temp / L"src\\a.txt", temp / L"src\\b.bin"});
  // The add runs in the other process and disables the list buttons meanwhile, so the next click
  // must wait for the new count.
  driver::WaitForText(count, L"Всего файлов: 2");
  driver::PostClick(driver::GetChild(main, L"Button", L"Добавить папку"));
  driver::AnswerFolderBrowser(parcelo.Id(), temp / L"tree");
  driver::WaitForText(count, L"Всего файлов: 3");
  // Picked files show their folder with a trailing backslash, a scanned folder appears as it was
  // chosen, and its files keep their path below it.
  EXPECT_EQ(driver::ListViewRows(driver::GetNthChild(main, WC_LISTVIEWW, 0)),
            (std::vector<std::vector<std::wstring>>{{L"a.txt", temp / L"src\\", L"5"},
                                                    {L"b.bin", temp / L"src\\", L"250000"},
                                                    {L"sub\\c.txt", temp / L"tree", L"3"}}));

  driver::PostClick(driver::GetChild(main, L"Button", L"OK"));
  const driver::MessageBoxInfo done = driver::AnswerMessageBox(parcelo.Id(), IDOK);
  EXPECT_EQ(done.caption, L"Parcelo");
  EXPECT_EQ(done.text, L"Установочная программа создана");
  // A finished build closes the builder by itself, so the process ends without being told to.
  EXPECT_EQ(parcelo.WaitForExit(), 0u);

  // In a folder build Setup.exe is the shipped launcher unchanged, and the files lie beside it.
  EXPECT_EQ(ReadFile(out + L"\\Setup.exe"), ReadFile(dist + L"\\Parcelo.dat"));
  Install(out, temp / L"installed");
  EXPECT_EQ(ReadFile(temp / L"installed\\a.txt"), "Hello");
  EXPECT_EQ(ReadFile(temp / L"installed\\b.bin"), ReadFile(temp / L"src\\b.bin"));
  EXPECT_EQ(ReadFile(temp / L"installed\\sub\\c.txt"), "sub");
}

// Wine does not act on the manifest's requests, so its text is what can be checked.
// The one-file box ticked by a click of the shipped builder: the setup file alone, the shipped
// launcher at its start.
TEST(ShippedParcelo, BuildsOneSetupFileWhenItsBoxIsTicked) {
  namespace driver = testsupport;
  TempDir temp;
  const std::wstring dist = platform::FullPath(driver::BesideTestExecutable(L"..\\dist"));
  WriteFile(temp / L"src\\a.txt", "Hello");
  const std::wstring out = temp / L"out";
  driver::ChildProcess parcelo(dist + L"\\Parcelo.exe", {},
                               {.currentDirectory = dist, .environment = {}});
  const HWND main = driver::WaitForWindow(parcelo.Id(), L"",
                                          L"Создать программу установки - Morvane Parcelo 1.2.1");
  driver::TypeText(driver::GetNthChild(main, L"Edit", 0), L"Атлас");
  driver::TypeText(driver::GetNthChild(main, L"Edit", 1), L"North");
  driver::TypeText(driver::GetNthChild(main, L"Edit", 2), L"C:\\Atlas");
  driver::TypeText(driver::GetNthChild(main, L"Edit", 4), out);
  // A check box is a window of class Button too, so it is found by that class and its caption.
  const HWND oneFile = driver::GetChild(main, L"Button", L"Один файл установки (без архиватора)");
  driver::SetChecked(oneFile, true);
  EXPECT_TRUE(driver::IsChecked(oneFile));

  driver::SelectTab(driver::GetNthChild(main, WC_TABCONTROLW, 0), 1);
  const HWND count = driver::GetChild(main, L"Static", L"Всего файлов: 0");
  driver::PostClick(driver::GetChild(main, L"Button", L"Добавить файлы"));
  driver::AnswerOpenDialog(parcelo.Id(), {temp / L"src\\a.txt"});
  driver::WaitForText(count, L"Всего файлов: 1");
  driver::PostClick(driver::GetChild(main, L"Button", L"OK"));
  EXPECT_EQ(driver::AnswerMessageBox(parcelo.Id(), IDOK).text, L"Установочная программа создана");
  EXPECT_EQ(parcelo.WaitForExit(), 0u);

  // The files are inside Setup.exe, so nothing else may be written to the folder.
  EXPECT_EQ(testsupport::FilesIn(out), std::vector<std::wstring>{L"Setup.exe"});
  const std::string launcher = ReadFile(dist + L"\\Parcelo.dat");
  const std::string file = ReadFile(out + L"\\Setup.exe");
  // compare() looks at the first launcher.size() bytes only. A file shorter than the launcher
  // gives a non-zero result as well.
  EXPECT_TRUE(file.compare(0, launcher.size(), launcher) == 0);
  // The seven letters and the byte 0x1A make the 8 bytes that follow the launcher directly.
  EXPECT_EQ(file.substr(launcher.size(), 8), "Parcelo\x1A");
  EXPECT_EQ(file.size() % 8, 0u);
}

TEST(ShippedParcelo, CarriesManifestVersionInformationAndIcon) {
  const std::wstring exe =
      platform::FullPath(testsupport::BesideTestExecutable(L"..\\dist\\Parcelo.exe"));
  // Loaded as data, the program's resources can be read without running its code or loading the
  // libraries it needs.
  HMODULE parcelo = LoadLibraryExW(exe.c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(parcelo, nullptr);
  // Resource 1 of type RT_MANIFEST is the one Windows uses for a program when it starts a process.
  HRSRC found = FindResourceW(parcelo, MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_NE(found, nullptr) << "no manifest";
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(parcelo, found)));
  // A resource has no terminating zero, so its length has to be given. The copy also stays valid
  // after the module is freed.
  const std::string manifest(bytes, SizeofResource(parcelo, found));
  for (const char* part :
       {"level=\"asInvoker\"", "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        ">true</dpiAware>"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  EXPECT_NE(FindResourceW(parcelo, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION), nullptr);
  EXPECT_NE(FindResourceW(parcelo, MAKEINTRESOURCEW(1), RT_GROUP_ICON), nullptr);
  FreeLibrary(parcelo);
  EXPECT_TRUE(platform::FileExists(
      platform::FullPath(testsupport::BesideTestExecutable(L"..\\dist\\setup.ico"))));
}

}  // namespace
