#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/support/ScriptedDialogs.h"

using testsupport::DialogKind;
using testsupport::ScriptedDialogs;
using testsupport::ShownDialog;

TEST(ScriptedDialogsTest, AnswersEachKindInOrderAndRecordsWhatWasShown) {
  ScriptedDialogs dialogs;
  dialogs.AnswerMessageBox(IDYES);
  dialogs.AnswerMessageBox(IDNO);
  dialogs.AnswerOpenDialog({L"C:\\a.txt", L"C:\\b.txt"});
  dialogs.CancelOpenDialog();
  ui::FontValue chosen;
  chosen.name = L"Arial";
  chosen.size = 12;
  dialogs.AnswerFontDialog(chosen);
  dialogs.AnswerFolderBrowser(L"D:\\Программы");

  EXPECT_EQ(dialogs.ShowMessageBox(L"Выйти?", L"Выход", MB_YESNO | MB_ICONQUESTION), IDYES);
  // A plain message takes no answer from the queue: IDNO is still there for the next box.
  dialogs.ShowMessage(L"Готово");
  EXPECT_EQ(dialogs.ShowMessageBox(L"Ещё?", L"Выход", MB_YESNO), IDNO);

  ui::OpenDialog open;
  open.filter = L"Все файлы (*.*)|*.*";
  open.initialDir = L"C:\\start";
  ASSERT_TRUE(dialogs.RunOpenDialog(open));
  EXPECT_EQ(open.Files(), (std::vector<std::wstring>{L"C:\\a.txt", L"C:\\b.txt"}));
  open.multiSelect = false;
  EXPECT_FALSE(dialogs.RunOpenDialog(open));
  // A cancelled dialog leaves the earlier selection of two files as it was.
  EXPECT_EQ(open.Files().size(), 2u);

  ui::FontValue font;
  ASSERT_TRUE(dialogs.RunFontDialog(font));
  EXPECT_EQ(font, chosen);
  EXPECT_EQ(dialogs.BrowseForFolder(L"Выберите папку"), L"D:\\Программы");
  EXPECT_EQ(dialogs.PendingAnswers(), 0u);

  const auto& shown = dialogs.Shown();
  // Two message boxes, one message, two open dialogs, one font dialog and one folder browser.
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[0].caption, L"Выход");
  EXPECT_EQ(shown[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(shown[0].answer, IDYES);
  EXPECT_EQ(shown[1].kind, DialogKind::Message);
  // Boxes and plain messages come together in the order shown, without the other kinds.
  EXPECT_EQ(dialogs.MessageTexts(), (std::vector<std::wstring>{L"Выйти?", L"Готово", L"Ещё?"}));
  auto opens = dialogs.Shown(DialogKind::OpenDialog);
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0].filter, L"Все файлы (*.*)|*.*");
  EXPECT_EQ(opens[0].initialDir, L"C:\\start");
  // Each record is a snapshot: setting multiSelect to false on the same object later did not
  // change the first one.
  EXPECT_TRUE(opens[0].multiSelect);
  EXPECT_FALSE(opens[1].multiSelect);
  // Records the font the dialog was opened with, not the Arial it answered.
  EXPECT_EQ(dialogs.Shown(DialogKind::FontDialog)[0].font, ui::DefaultFont());
  EXPECT_EQ(dialogs.Shown(DialogKind::FolderBrowser)[0].text, L"Выберите папку");
}

TEST(ScriptedDialogsTest, AnswerFunctionSeesTheDialogWhileShown) {
  ScriptedDialogs dialogs;
  dialogs.AnswerMessageBox([&](const ShownDialog& box) {
    EXPECT_EQ(box.text, L"Заменить?");
    // The dialog is recorded before its answer function runs, so the function can already find it
    // in Shown().
    EXPECT_EQ(dialogs.Shown().size(), 1u);
    return IDCANCEL;
  });
  dialogs.AnswerOpenDialog(
      [](const ShownDialog& open) { return std::vector<std::wstring>{open.initialDir + L"\\x"}; });
  dialogs.AnswerFontDialog([](const ShownDialog& shown) {
    // Starting from the font shown keeps its other fields, which is why bold is still set below.
    ui::FontValue bigger = shown.font;
    bigger.size = 12;
    return bigger;
  });
  dialogs.AnswerFolderBrowser([](const ShownDialog& shown) { return L"C:\\" + shown.text; });
  EXPECT_EQ(dialogs.ShowMessageBox(L"Заменить?", L"", MB_YESNOCANCEL), IDCANCEL);
  ui::OpenDialog open;
  open.initialDir = L"C:\\dir";
  ASSERT_TRUE(dialogs.RunOpenDialog(open));
  EXPECT_EQ(open.FileName(), L"C:\\dir\\x");
  ui::FontValue font;
  font.bold = true;
  ASSERT_TRUE(dialogs.RunFontDialog(font));
  EXPECT_EQ(font.size, 12);
  EXPECT_TRUE(font.bold);
  EXPECT_EQ(dialogs.BrowseForFolder(L"Папка"), L"C:\\Папка");
}

TEST(ScriptedDialogsTest, UnexpectedDialogsFailAndAreCancelled) {
  struct Case {
    UINT flags;
    int answer;
  };
  // Unscripted, a box gets the answer that declines: Cancel where there is such a button, else No,
  // else OK. The icon flag in the first case has no influence.
  for (Case c : {Case{MB_OK | MB_ICONERROR, IDOK}, Case{MB_YESNO, IDNO},
                 Case{MB_YESNOCANCEL, IDCANCEL}, Case{MB_OKCANCEL, IDCANCEL}}) {
    // A new object for each case, so that Shown()[0] is the box of that case.
    ScriptedDialogs dialogs;
    int answer = 0;
    // The macro wants exactly one nonfatal failure containing this text. Its nonfatal form lets
    // the statement use local variables, so the answer can be checked afterwards.
    EXPECT_NONFATAL_FAILURE(answer = dialogs.ShowMessageBox(L"Ошибка записи", L"Parcelo", c.flags),
                            "unexpected message box \"Parcelo\": \"Ошибка записи\"");
    EXPECT_EQ(answer, c.answer);
    EXPECT_FALSE(dialogs.Shown()[0].scripted);
  }

  ScriptedDialogs dialogs;
  ui::OpenDialog open;
  ui::FontValue font;
  // Starts out holding a value, so the check below proves that the browser returned none.
  std::optional<std::wstring> folder = L"";
  // Were the dialog accepted, the inner check would add a second failure and the outer macro would
  // fail.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(dialogs.RunOpenDialog(open)), "unexpected open dialog");
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(dialogs.RunFontDialog(font)), "unexpected font dialog");
  EXPECT_NONFATAL_FAILURE(folder = dialogs.BrowseForFolder(L"Папка"), "unexpected folder browser");
  EXPECT_FALSE(folder);
  EXPECT_EQ(font, ui::DefaultFont());
}

TEST(ScriptedDialogsTest, ScriptThatDoesNotFitFails) {
  ScriptedDialogs dialogs;
  dialogs.AnswerMessageBox(IDYES);
  int answer = 0;
  // Button 6 is IDYES, which an MB_OK box doesn't have. The answer falls back to IDOK, and the
  // unsuitable one is used up, or `dialogs` would report it when destroyed.
  EXPECT_NONFATAL_FAILURE(answer = dialogs.ShowMessageBox(L"Нет места", L"", MB_OK),
                          "scripted button 6 is not on the message box");
  EXPECT_EQ(answer, IDOK);

  dialogs.AnswerOpenDialog({L"C:\\a", L"C:\\b"});
  ui::OpenDialog single;
  single.multiSelect = false;
  // Two paths were scripted, but this dialog can return just one.
  EXPECT_NONFATAL_FAILURE(dialogs.RunOpenDialog(single), "without multi-select");

  // The inner block makes the destructor, which reports the leftovers, run inside the statement
  // being watched. A scripted cancel counts as an unused answer too.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedDialogs unused;
        unused.AnswerMessageBox(IDOK);
        unused.CancelFolderBrowser();
      },
      "answers left unused: 1 message box, 0 open dialog, 0 save dialog, 0 font dialog, 1 folder "
      "browser");
}

TEST(ScriptedDialogsTest, StandsInForTheApplicationsDialogsWhileItLives) {
  ui::Application application;
  {
    ScriptedDialogs dialogs(application);
    dialogs.AnswerOpenDialog({L"C:\\x.txt"});
    ui::OpenDialog open;
    // Execute is given no dialogs object; it finds the scripted one through the application.
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName(), L"C:\\x.txt");
  }
  // The cast succeeds only if the system dialogs are back in place.
  EXPECT_NE(dynamic_cast<ui::SystemDialogs*>(&application.Dialogs()), nullptr);
}
