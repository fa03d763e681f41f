// The builder window's projects, drops and list keys, through its real windows with scripted
// dialogs.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "builder/ProjectFile.h"
#include "platform/FileSystem.h"
#include "tests/builder_window_fixture.h"
#include "tests/support/FileDropData.h"
#include "tests/support/TempDir.h"
#include "ui/Commands.h"

namespace {

using namespace buildertest;
using testsupport::ReadFile;

constexpr wchar_t kFilter[] = L"Проекты Parcelo (*.parcelo)|*.parcelo|Все файлы (*.*)|*.*";
constexpr wchar_t kReplaceQuestion[] = L"box:Проект|Сохранить изменения в текущем проекте?";
constexpr wchar_t kCloseQuestion[] = L"box:Проект|Сохранить изменения в проекте?";

enum Item { kOpen, kSave, kSaveAs };

// Every value of a project, one a line, for a comparison that shows what differs.
std::wstring Describe(const builder::Project& p) {
  std::wstring text = p.productName + L"\n" + p.companyName + L"\n" + p.defaultPath + L"\n" +
                      p.setupFileName + L"\n" + p.outputFolder + L"\n" +
                      std::to_wstring(p.useReadMe) + std::to_wstring(p.useLicense) +
                      std::to_wstring(p.archiverMode) + L"\n" + p.archiverPath + L"\n" +
                      p.startDirectory + L"\n";
  for (const builder::TextPage* page : {&p.readMe, &p.license}) {
    text += page->font.name + L"|" + std::to_wstring(page->font.size) + L"|" +
            std::to_wstring(page->font.color) + L"\n";
    for (const std::wstring& line : page->lines) text += L"[" + line + L"]";
    text += L"\n";
  }
  for (const package::FileEntry& entry : p.entries)
    text += entry.relativeName + L"|" + entry.sourceFolder + L"|" + entry.sizeText + L"\n";
  return text;
}

class ProjectWindow : public BuilderWindow {
 protected:
  // An item of the system menu, as the author picks it there.
  void Choose(Item item) {
    SendMessageW(form1->Handle(), WM_SYSCOMMAND, ui::FormCommands::IdOf(item), 0);
  }
  // What the item's key sends, once TranslateAccelerator has found it.
  void PressKeyOf(Item item) {
    SendMessageW(form1->Handle(), WM_COMMAND, MAKEWPARAM(ui::FormCommands::IdOf(item), 1), 0);
  }
  void SaveAs(const std::wstring& path) {
    dialogs.AnswerSaveDialog(path);
    Choose(kSaveAs);
  }
  void Open(const std::wstring& path) {
    dialogs.AnswerOpenDialog({path});
    Choose(kOpen);
  }
  // Drags the paths over the point and drops them there, as OLE calls the window's target;
  // the drop itself runs once the queue is serviced. Returns the effect answered.
  DWORD Drop(const std::vector<std::wstring>& paths, POINT screen) {
    testsupport::FileDropData data(paths);
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    form1->DropTarget1.DragEnter(&data, MK_LBUTTON, {screen.x, screen.y}, &effect);
    if (effect == DROPEFFECT_NONE) {
      form1->DropTarget1.DragLeave();
      return effect;
    }
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    form1->DropTarget1.Drop(&data, 0, {screen.x, screen.y}, &effect);
    Settle();
    return effect;
  }
  POINT MiddleOf(const ui::Control& control) {
    RECT bounds;
    GetWindowRect(control.Handle(), &bounds);
    return {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
  }
  // A project on every tab, away from the initial values.
  void FillProject() {
    TForm1& f = *form1;
    FillFields(temp / L"out");
    f.LabeledEdit4.SetText(L" Setup.exe ");
    f.CheckBox1.SetChecked(true);
    f.Memo1.SetLines({L"[ReadMe]", L"Key=value", L"\tзакладка", L"", L""});
    dialogs.AnswerFontDialog({.name = L"Arial", .size = 14, .color = 0x0000FF, .bold = true});
    f.Button8.Click();
    f.CheckBox2.SetChecked(true);
    f.Memo2.SetLines({L" "});
    f.CheckBox2.SetChecked(false);   // the text stays, the page is not used
    dialogs.AnswerMessageBox(IDOK);  // no WinRAR here
    f.CheckBox3.SetChecked(true);
    f.Edit1.SetText(temp / L"rar\\WinRAR.exe");
    WriteFile(temp / L"src\\a.txt", "a");
    WriteFile(temp / L"src\\sub\\b.txt", "bb");
    WriteFile(temp / L"single\\c.bin", "ccc");
    AddFolder(temp / L"src");
    AddFolder(temp / L"src");
    dialogs.AnswerOpenDialog({temp / L"single\\c.bin"});
    f.Button3.Click();
    // The second a.txt of the two.
    Settle();
    testsupport::ListViewSelect(f.ListView1.Handle(), 2, true);
    f.Button5.Click();
  }
};

TEST_F(ProjectWindow, SavedProjectOpensAsTheSameProject) {
  FillProject();
  const builder::Project saved = form1->CurrentProject();
  const std::wstring path = temp / L"Atlas.parcelo";
  dialogs.AnswerSaveDialog(path);
  Choose(kSave);  // no file yet: as "как..."
  EXPECT_EQ(Logged().back(), L"save:" + std::wstring(kFilter) + L"||Атлас");
  EXPECT_EQ(form1->ProjectPath(), path);
  ASSERT_TRUE(platform::FileExists(path));

  Recreate();
  dialogs.Clear();
  dialogs.AnswerMessageBox(IDOK);  // no WinRAR here
  Open(path);
  EXPECT_EQ(Logged().front(), L"open:" + std::wstring(kFilter) + L"|single|")
      << "a new run starts where the system likes";
  EXPECT_TRUE(dialogs.Shown(testsupport::DialogKind::OpenDialog).front().mustExist);
  EXPECT_EQ(Logged().back(), L"box:Внимание!|Программа WinRAR не найдена на вашем компьютере");
  EXPECT_EQ(Describe(form1->CurrentProject()), Describe(saved));
  EXPECT_EQ(form1->Memo1.GetFont().bold, true);
  EXPECT_EQ(form1->ProjectPath(), path);

  // As the author's clicks leave it.
  TForm1& f = *form1;
  EXPECT_TRUE(f.Memo1.Enabled());
  EXPECT_EQ(f.Memo1.BackColor(), ui::kWhite);
  EXPECT_TRUE(f.Button7.Enabled());
  EXPECT_FALSE(f.Memo2.Enabled());
  EXPECT_EQ(f.Memo2.BackColor(), ui::kButtonFace);
  EXPECT_TRUE(f.RadioButton2.Checked());
  EXPECT_TRUE(f.Edit1.Enabled());
  EXPECT_EQ(f.Edit1.BackColor(), ui::kWhite);
  EXPECT_TRUE(f.Button11.Enabled());
  Settle();
  EXPECT_EQ(Shown(f.Label1), L"Всего файлов: 4");

  // Saved again: its name proposed in the folder of the last project opened or saved.
  f.LabeledEdit1.SetText(L"Атлас 2");
  dialogs.AnswerSaveDialog(temp / L"Atlas 2.parcelo");
  Choose(kSaveAs);
  EXPECT_EQ(Logged().back(),
            L"save:" + std::wstring(kFilter) + L"|" + temp.Path() + L"\\|Atlas.parcelo");
  EXPECT_EQ(form1->ProjectPath(), temp / L"Atlas 2.parcelo");
}

// The one-file kind is kept in the project and opens as its box ticked, the archiver's not.
TEST_F(ProjectWindow, OneFileKindComesBackTicked) {
  FillFields(temp / L"out");
  form1->CheckBox4.SetChecked(true);
  const std::wstring path = temp / L"One.parcelo";
  SaveAs(path);
  EXPECT_NE(ReadFile(path).find("OneFile = 1\r\n"), std::string::npos);

  Recreate();
  Open(path);
  EXPECT_TRUE(form1->CheckBox4.Checked());
  EXPECT_FALSE(form1->CheckBox3.Checked());
  EXPECT_TRUE(form1->CurrentProject().oneFile);
}

// Opening repeats the adds as an add does, with the list's buttons disabled, and tells in one
// message, once the list is made, what differs from the saved one.
TEST_F(ProjectWindow, ReopeningShowsItsProgressAndOneMessage) {
  for (int i = 0; i < 1000; ++i) WriteFile(temp / (L"src\\f" + std::to_wstring(i) + L".bin"), "x");
  AddFolder(temp / L"src");
  const std::wstring path = temp / L"many.parcelo";
  SaveAs(path);
  platform::RemoveFile(temp / L"src\\f7.bin");
  WriteFile(temp / L"src\\f8.bin", "longer");
  WriteFile(temp / L"src\\new.bin", "n");

  Recreate();
  PassMessageInterval();
  QueueProbe probe;
  std::vector<bool> usable;
  probe.Post([&] {
    for (const ui::Button* button : {&form1->Button1, &form1->Button3, &form1->Button5})
      usable.push_back(button->Enabled());
    usable.push_back(form1->ProjectCommands.Enabled());
    return false;
  });
  int rowsWhenTold = 0;
  dialogs.AnswerMessageBox([&](const testsupport::ShownDialog&) {
    rowsWhenTold = form1->Files().EntryCount();
    return IDOK;
  });
  Open(path);
  EXPECT_EQ(usable, (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(rowsWhenTold, 1000);
  const auto boxes = dialogs.Shown(testsupport::DialogKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"Внимание!");
  EXPECT_NE(boxes[0].text.find(temp / L"src\\f7.bin"), std::wstring::npos)
      << testsupport::Utf8(boxes[0].text);
  EXPECT_TRUE(form1->Button3.Enabled());
  EXPECT_TRUE(form1->ProjectCommands.Enabled());
}

TEST_F(ProjectWindow, StandardArchiverFolderOpensWithTodaysWinRar) {
  registry.command = L"\"C:\\Program Files\\WinRAR\\WinRAR.exe\" \"%1\"";
  Recreate();
  form1->CheckBox3.SetChecked(true);
  const std::wstring path = temp / L"rar.parcelo";
  SaveAs(path);

  registry.command = L"\"D:\\WinRAR\\WinRAR.exe\" \"%1\"";
  Recreate();
  Open(path);
  EXPECT_TRUE(form1->RadioButton1.Checked());
  EXPECT_FALSE(form1->Edit1.Enabled());
  EXPECT_EQ(form1->Edit1.Text(), L"D:\\WinRAR\\WinRAR.exe");

  // Without WinRAR: the designed warning, "Другая папка:" with the stored path.
  registry.command.reset();
  Recreate();
  dialogs.AnswerMessageBox(IDOK);
  Open(path);
  EXPECT_EQ(Logged().back(), L"box:Внимание!|Программа WinRAR не найдена на вашем компьютере");
  EXPECT_TRUE(form1->RadioButton2.Checked());
  EXPECT_TRUE(form1->Edit1.Enabled());
  EXPECT_EQ(form1->Edit1.Text(), L"C:\\Program Files\\WinRAR\\WinRAR.exe");
}

TEST_F(ProjectWindow, OpeningAsksFirstWhenTheProjectChangedSinceOpenedOrSaved) {
  form1->LabeledEdit1.SetText(L"Первый");
  const std::wstring first = temp / L"first.parcelo";
  SaveAs(first);
  form1->LabeledEdit1.SetText(L"Второй");
  const std::wstring second = temp / L"second.parcelo";
  SaveAs(second);

  Recreate();
  Open(first);  // a new window holds nothing: no question
  EXPECT_EQ(TimesShown(kReplaceQuestion), 0);
  Open(second);  // unchanged since opened
  EXPECT_EQ(TimesShown(kReplaceQuestion), 0);
  EXPECT_EQ(form1->LabeledEdit1.Text(), L"Второй");

  form1->LabeledEdit2.SetText(L"изменено");
  dialogs.AnswerMessageBox(IDCANCEL);
  Open(first);
  EXPECT_EQ(Logged().back(), kReplaceQuestion);
  EXPECT_EQ(LastBoxFlags(), UINT{MB_YESNOCANCEL | MB_ICONQUESTION});
  EXPECT_EQ(form1->LabeledEdit2.Text(), L"изменено") << "cancelled: nothing replaced";
  EXPECT_EQ(form1->ProjectPath(), second);

  dialogs.AnswerMessageBox(IDYES);  // saved into second.parcelo, then replaced
  Open(first);
  EXPECT_EQ(form1->LabeledEdit1.Text(), L"Первый");
  EXPECT_EQ(builder::LoadProjectFile(second).companyName, L"изменено");

  form1->LabeledEdit2.SetText(L"брошено");
  dialogs.AnswerMessageBox(IDNO);
  Open(second);
  EXPECT_EQ(form1->LabeledEdit2.Text(), L"изменено");
  EXPECT_EQ(builder::LoadProjectFile(first).companyName, L"");

  // An edit taken back is no change.
  form1->LabeledEdit2.SetText(L"x");
  form1->LabeledEdit2.SetText(L"изменено");
  Open(first);
  EXPECT_EQ(TimesShown(kReplaceQuestion), 3);
}

TEST_F(ProjectWindow, RefusedFileChangesNothing) {
  FillProject();
  const builder::ProjectFile before = form1->ProjectState();
  WriteFile(temp / L"bad.parcelo", "not a project\r\n");
  dialogs.AnswerMessageBox(IDOK);  // the error report
  Open(temp / L"bad.parcelo");
  ASSERT_EQ(dialogs.Shown(testsupport::DialogKind::MessageBox).back().flags,
            UINT{MB_OK | MB_ICONERROR});
  EXPECT_NE(Logged().back().find(L"bad.parcelo"), std::wstring::npos)
      << testsupport::Utf8(Logged().back());
  EXPECT_TRUE(form1->ProjectState() == before);
  EXPECT_EQ(form1->ProjectPath(), L"");
}

TEST_F(ProjectWindow, FailedSaveKeepsTheEarlierFileAndThePath) {
  const std::wstring path = temp / L"kept.parcelo";
  SaveAs(path);
  const std::string earlier = ReadFile(path);
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
  form1->LabeledEdit1.SetText(L"новое");
  dialogs.AnswerMessageBox(IDOK);  // the error report
  PressKeyOf(kSave);
  EXPECT_EQ(LastBoxFlags(), UINT{MB_OK | MB_ICONERROR});
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFile(path), earlier);
  // Still changed: opening another asks.
  dialogs.AnswerMessageBox(IDCANCEL);
  Open(path);
  EXPECT_EQ(Logged().back(), kReplaceQuestion);
}

TEST_F(ProjectWindow, SuccessfulBuildAsksToSaveAChangedProjectBeforeItCloses) {
  WriteFile(temp / L"src\\a.txt", "a");
  const std::wstring path = temp / L"built.parcelo";
  const auto saveAndBuild = [&](const wchar_t* company, std::optional<int> answer) {
    Recreate();
    FillFields(temp / L"out");
    AddFolder(temp / L"src");
    SaveAs(path);
    form1->LabeledEdit2.SetText(company);
    if (answer) dialogs.AnswerMessageBox(*answer);
    form1->Button1.Click();
    EXPECT_TRUE(form1->Destroyed());
  };
  saveAndBuild(L"North", std::nullopt);  // unchanged since saved: no question
  EXPECT_EQ(Logged().back(), kBuilt);

  saveAndBuild(L"Юг", IDYES);
  EXPECT_EQ(Logged().back(), kCloseQuestion);
  EXPECT_EQ(LastBoxFlags(), UINT{MB_YESNO | MB_ICONQUESTION});
  EXPECT_EQ(builder::LoadProjectFile(path).companyName, L"Юг");

  saveAndBuild(L"Запад", IDNO);
  EXPECT_EQ(Logged().back(), kCloseQuestion);
  EXPECT_EQ(builder::LoadProjectFile(path).companyName, L"North");
}

TEST_F(ProjectWindow, BuilderStaysOpenWhenTheSaveBeforeClosingFails) {
  WriteFile(temp / L"src\\a.txt", "a");
  FillFields(temp / L"out");
  AddFolder(temp / L"src");
  const std::wstring path = temp / L"locked.parcelo";
  SaveAs(path);
  form1->LabeledEdit2.SetText(L"Юг");
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
  dialogs.AnswerMessageBox(IDYES);
  dialogs.AnswerMessageBox(IDOK);  // the error report
  form1->Button1.Click();
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(LastBoxFlags(), UINT{MB_OK | MB_ICONERROR});
  EXPECT_FALSE(form1->Destroyed()) << "the changes are not lost";
  EXPECT_TRUE(form1->Enabled());
  EXPECT_TRUE(form1->ProjectCommands.Enabled());
}

// Every way of closing the window of a project that changed since it was saved asks first;
// a save that fails keeps the window open.
TEST_F(ProjectWindow, ClosingAChangedProjectAsksToSaveItFirst) {
  enum Way { kCloseBox, kAltF4, kExit, kLogOff };
  const std::wstring path = temp / L"closing.parcelo";
  const struct {
    Way way;
    int answer;
    bool closes;
    const wchar_t* saved;  // the company name in the file afterwards
    bool readOnly = false;
  } cases[] = {
      {kCloseBox, IDCANCEL, false, L"North"},
      {kCloseBox, IDNO, true, L"North"},
      {kCloseBox, IDYES, true, L"Юг"},
      {kCloseBox, IDYES, false, L"North", true},
      {kAltF4, IDCANCEL, false, L"North"},
      {kAltF4, IDYES, true, L"Юг"},
      {kExit, IDCANCEL, false, L"North"},
      {kExit, IDNO, true, L"North"},
      {kExit, IDYES, true, L"Юг"},
      {kLogOff, IDCANCEL, false, L"North"},
      {kLogOff, IDNO, true, L"North"},
      {kLogOff, IDYES, true, L"Юг"},
      {kLogOff, IDYES, false, L"North", true},
  };
  for (const auto& c : cases) {
    const std::wstring what = L"way " + std::to_wstring(c.way) + L", answer " +
                              std::to_wstring(c.answer) + (c.readOnly ? L", read-only" : L"");
    Recreate();
    form1->LabeledEdit2.SetText(L"North");
    SaveAs(path);
    form1->LabeledEdit2.SetText(L"Юг");
    if (c.readOnly) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    if (c.way == kExit) dialogs.AnswerMessageBox(IDYES);  // the designed question first
    dialogs.AnswerMessageBox(c.answer);
    if (c.readOnly) dialogs.AnswerMessageBox(IDOK);  // the error report

    const HWND window = form1->Handle();
    bool closes = false;
    switch (c.way) {
      case kCloseBox:
        SendMessageW(window, WM_CLOSE, 0, 0);
        break;
      case kAltF4:
        SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case kExit:
        form1->Button2.Click();
        break;
      case kLogOff:
        // Yes lets the session end, which then ends the program.
        closes = SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF) != 0;
        break;
    }
    if (c.way != kLogOff) closes = form1->Destroyed();
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(closes, c.closes) << what;
    const Log log = Logged();
    ASSERT_GE(log.size(), c.readOnly ? 2u : 1u) << what;
    EXPECT_EQ(log[log.size() - (c.readOnly ? 2 : 1)], kCloseQuestion) << what;
    EXPECT_EQ(LastBoxFlags(),
              c.readOnly ? UINT{MB_OK | MB_ICONERROR} : UINT{MB_YESNOCANCEL | MB_ICONQUESTION})
        << what;
    EXPECT_EQ(builder::LoadProjectFile(path).companyName, c.saved) << what;
  }
}

// Without a project file, or with one unchanged since saved, the window closes as designed.
TEST_F(ProjectWindow, ClosingWithoutChangesOfAProjectFileAsksNothingNew) {
  form1->LabeledEdit2.SetText(L"North");  // changed, but no file
  EXPECT_NE(SendMessageW(form1->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0);
  SendMessageW(form1->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(form1->Destroyed());
  EXPECT_EQ(Logged(), Log{});

  Recreate();
  form1->LabeledEdit2.SetText(L"North");
  dialogs.AnswerMessageBox(IDYES);
  form1->Button2.Click();
  EXPECT_TRUE(form1->Destroyed());
  EXPECT_EQ(Logged(), Log{L"box:Выход|Вы дейтсвительно хотите выйти ?"});

  Recreate();
  SaveAs(temp / L"unchanged.parcelo");
  SendMessageW(form1->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(form1->Destroyed());
  EXPECT_EQ(TimesShown(kCloseQuestion), 0);
}

// What the items, their keys and a drop do while long work runs: nothing.
TEST_F(ProjectWindow, ItemsKeysAndDropsDoNothingDuringAnAddAndABuild) {
  for (int i = 0; i < 1000; ++i)
    WriteFile(temp / (L"src\\f" + std::to_wstring(i) + L".bin"), testsupport::Pattern(1000, i));
  WriteFile(temp / L"other.txt", "o");
  HMENU system = GetSystemMenu(form1->Handle(), FALSE);
  std::vector<std::wstring> seen;
  const auto probe = [&] {
    const bool greyed = GetMenuState(system, 1, MF_BYPOSITION) & MF_GRAYED;
    // None of these may show a dialog: the scripted dialogs fail on one.
    Choose(kSaveAs);
    PressKeyOf(kSave);
    PressKeyOf(kOpen);
    const DWORD effect = Drop({temp / L"other.txt"}, MiddleOf(*form1));
    seen.push_back(std::to_wstring(greyed) + L"|" + std::to_wstring(effect));
  };

  PassMessageInterval();
  QueueProbe duringAdd;
  duringAdd.Post([&] {
    probe();
    return false;
  });
  AddFolder(temp / L"src");
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"1|0"}));
  EXPECT_TRUE(form1->ProjectCommands.Enabled()) << "usable again after the add";
  EXPECT_FALSE(GetMenuState(system, 1, MF_BYPOSITION) & MF_GRAYED);

  seen.clear();
  FillFields(temp / L"out");
  QueueProbe duringBuild;
  duringBuild.Repeat([&] {
    if (IsWindowVisible(form2->Handle()) && seen.empty()) probe();
    return !form1->Destroyed();
  });
  form1->Button1.Click();
  EXPECT_EQ(Logged().back(), kBuilt);
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"1|0"}));
  EXPECT_EQ(form1->Files().EntryCount(), 1000) << "nothing dropped in";
}

TEST_F(ProjectWindow, DroppedFilesAndFoldersAddAsTheButtonsDo) {
  WriteFile(temp / L"src\\a.txt", "a");
  WriteFile(temp / L"src\\sub\\b.txt", "bb");
  WriteFile(temp / L"pick\\c.bin", "ccc");
  dialogs.AnswerMessageBox(IDOK);  // the add report
  EXPECT_EQ(Drop({temp / L"pick\\c.bin", temp / L"src", temp / L"missing.txt"}, MiddleOf(*form1)),
            DWORD{DROPEFFECT_COPY});
  EXPECT_EQ(form1->PageControl1.ActivePage(), &form1->TabSheet2) << "the list in front";
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::wstring>{L"c.bin", temp / L"pick\\", L"3"}));
  EXPECT_EQ(rows[1][1], temp / L"src");
  EXPECT_EQ(rows[2][1], temp / L"src");
  // One add report, as "Добавить файлы" gives for a file that cannot be opened.
  ASSERT_EQ(dialogs.Shown(testsupport::DialogKind::MessageBox).size(), 1u);
  EXPECT_NE(Logged().back().find(L"missing.txt"), std::wstring::npos);

  // Saved and opened again, the dropped adds are repeated as the buttons' would be.
  const std::wstring path = temp / L"dropped.parcelo";
  SaveAs(path);
  Recreate();
  Open(path);
  EXPECT_EQ(Rows(), rows);
}

TEST_F(ProjectWindow, DroppedProjectOpensAndATextLoadsIntoItsUsedPage) {
  form1->LabeledEdit1.SetText(L"Сохранённый");
  const std::wstring path = temp / L"Saved.PARCELO";
  SaveAs(path);
  Recreate();
  Drop({path}, MiddleOf(*form1));
  EXPECT_EQ(form1->LabeledEdit1.Text(), L"Сохранённый");
  EXPECT_EQ(form1->ProjectPath(), path);
  EXPECT_EQ(form1->Files().EntryCount(), 0);

  WriteFile(temp / L"readme.txt", "\xCF\xF0\xE8\xE2\xE5\xF2");  // "Привет" in 1251
  TForm1& f = *form1;
  f.PageControl1.SetActivePage(f.TabSheet3);
  Settle();
  // The page not used: its memo takes nothing, and the text goes neither there nor into
  // the list; beside the memo, the file goes into the list.
  EXPECT_EQ(Drop({temp / L"readme.txt"}, MiddleOf(f.Memo1)), DWORD{DROPEFFECT_NONE});
  EXPECT_EQ(Drop({temp / L"readme.txt", temp.Path()}, MiddleOf(f.Memo1)), DWORD{DROPEFFECT_NONE});
  EXPECT_EQ(f.Files().EntryCount(), 0);
  EXPECT_EQ(f.Memo1.Lines(), std::vector<std::wstring>{});
  EXPECT_EQ(f.PageControl1.ActivePage(), &f.TabSheet3);
  EXPECT_EQ(Drop({temp / L"readme.txt"}, MiddleOf(f.Button7)), DWORD{DROPEFFECT_COPY});
  EXPECT_EQ(f.Files().EntryCount(), 1);

  f.PageControl1.SetActivePage(f.TabSheet3);
  f.CheckBox1.SetChecked(true);
  Settle();
  EXPECT_EQ(Drop({temp / L"readme.txt"}, MiddleOf(f.Memo1)), DWORD{DROPEFFECT_COPY});
  EXPECT_EQ(f.Memo1.Lines(), std::vector<std::wstring>{L"Привет"});
  EXPECT_EQ(f.Files().EntryCount(), 1);
  WriteFile(temp / L"utf8.txt", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!");  // no mark
  EXPECT_EQ(Drop({temp / L"utf8.txt"}, MiddleOf(f.Memo1)), DWORD{DROPEFFECT_COPY});
  EXPECT_EQ(f.Memo1.Lines(), std::vector<std::wstring>{L"Привет!"});
  // A folder or several files are no text.
  EXPECT_EQ(Drop({temp.Path()}, MiddleOf(f.Memo1)), DWORD{DROPEFFECT_NONE});
  EXPECT_EQ(Drop({temp / L"readme.txt", path}, MiddleOf(f.Memo1)), DWORD{DROPEFFECT_NONE});

  // A project opens wherever it lands, after the question about the changes.
  dialogs.AnswerMessageBox(IDNO);
  EXPECT_EQ(Drop({path}, MiddleOf(f.Memo1)), DWORD{DROPEFFECT_COPY});
  EXPECT_EQ(Logged().back(), kReplaceQuestion);
  EXPECT_EQ(f.Memo1.Lines(), std::vector<std::wstring>{});
  EXPECT_EQ(f.Files().EntryCount(), 0);
  // Also over the memo of a page not used.
  ASSERT_FALSE(f.Memo1.Enabled());
  f.LabeledEdit1.SetText(L"Другой");
  dialogs.AnswerMessageBox(IDNO);
  EXPECT_EQ(Drop({path}, MiddleOf(f.Memo1)), DWORD{DROPEFFECT_COPY});
  EXPECT_EQ(f.LabeledEdit1.Text(), L"Сохранённый");
}

TEST_F(ProjectWindow, DeleteRemovesTheSelectedRowsAsTheButtonDoes) {
  for (const wchar_t* name : {L"a", L"b", L"c"}) WriteFile(temp / L"src\\" + name, "x");
  AddFolder(temp / L"src");
  Settle();
  testsupport::ListViewSelect(form1->ListView1.Handle(), 0, true);
  testsupport::ListViewSelect(form1->ListView1.Handle(), 2, true);
  form1->ListView1.SetFocus();
  PostMessageW(form1->ListView1.Handle(), WM_KEYDOWN, VK_DELETE, 1);
  Settle();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], L"b");
  EXPECT_EQ(Shown(form1->Label1), L"Всего файлов: 1");
}

}  // namespace
