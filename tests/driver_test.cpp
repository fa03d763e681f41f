/*
 * Tries the window driver of the test support on a small program, driver_target.exe, whose
 * controls are known by their ids. The fixture starts a new target for each of its tests and waits
 * for its window; the ChildProcessTest cases start the target themselves. A test acts on a control
 * through the driver and then reads the outcome from labels and lists in the target. Clicks that
 * open a dialog are posted, and the dialog is answered before the outcome is awaited.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/DriverTargetIds.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDriver.h"

using namespace testsupport;

namespace {

using namespace testsupport::driver_target;

// The target is declared before the window because finding the window needs the id of the running
// process. Destroying the fixture also ends the process, so a test may leave the target open.
class DriverTest : public ::testing::Test {
 protected:
  ChildProcess target{BesideTestExecutable(L"driver_target.exe")};
  HWND window = WaitForWindow(target.Id(), L"DriverTarget", L"Driver target");

  HWND Control(int id) { return GetChildById(window, id); }
};

// Gives the text of the DriverError that the action throws. Without one it gives "no failure",
// which contains none of the fragments the tests search for, so their checks fail. Exceptions of
// other classes pass through.
template <class Action>
std::string FailureOf(Action action) {
  try {
    action();
  } catch (const DriverError& error) {
    return error.what();
  }
  return "no failure";
}

}  // namespace

TEST(ChildProcessTest, StartsInFolderWithEnvironmentAndReportsExitCode) {
  TempDir dir;
  ChildProcess target(
      BesideTestExecutable(L"driver_target.exe"), L"",
      {.currentDirectory = dir.Path(), .environment = {{L"DRIVER_TARGET_TEXT", L"привет"}}});
  HWND window = WaitForWindow(target.Id(), L"", L"Driver target");
  // The target's label repeats its working folder and the variable, which shows that both reached
  // the child, Cyrillic text included.
  EXPECT_EQ(WindowText(GetChildById(window, kStartLabel)),
            L"cwd: " + dir.Path() + L"; env: привет");
  Click(GetChildById(window, kQuitButton));
  // The target's quit button ends it with code 7, the mark of an ordinary end in the other tests
  // too.
  EXPECT_EQ(target.WaitForExit(), 7u);
}

TEST(ChildProcessTest, KilledOnDestruction) {
  HANDLE process = nullptr;
  {
    ChildProcess target(BesideTestExecutable(L"driver_target.exe"));
    WaitForWindow(target.Id(), L"DriverTarget", L"");
    // A handle of the test's own keeps the process object reachable after the ChildProcess is
    // gone.
    DuplicateHandle(GetCurrentProcess(), target.Handle(), GetCurrentProcess(), &process, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  }
  // The wait of zero milliseconds demands that the process has already ended when the destructor
  // returns.
  EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);
  CloseHandle(process);
}

TEST_F(DriverTest, FindsControlsByClassTextAndOrder) {
  EXPECT_EQ(GetChild(window, L"Button", L"Ask"), Control(kAskButton));
  EXPECT_EQ(GetChild(window, L"SysTabControl32"), Control(kTabs));
  // Positions count from 0 within a class, and a check box is of class Button too.
  EXPECT_EQ(GetNthChild(window, L"Button", 1), Control(kCheckBox));
  EXPECT_EQ(GetNthChild(window, L"Edit", 0), Control(kEdit));
  // FindChild reports a missing control as null, whereas GetChild throws and names the controls
  // that are there, such as "Click me".
  EXPECT_EQ(FindChild(window, L"Button", L"Nothing"), nullptr);
  EXPECT_NE(FailureOf([&] { GetChild(window, L"Button", L"Nothing"); }).find("\"Click me\""),
            std::string::npos);
}

TEST_F(DriverTest, ClicksTypesAndChecks) {
  Click(Control(kClickButton));
  Click(Control(kClickButton));
  EXPECT_EQ(WindowText(Control(kClicksLabel)), L"clicks: 2");

  // SetText replaces the text in one change. Typing "xyz" replaces it again with one change for
  // each character, so the count goes from 1 to 1 + 3 = 4.
  SetText(Control(kEdit), L"абв");
  EXPECT_EQ(WindowText(Control(kChangesLabel)), L"changes: 1 text: абв");
  TypeText(Control(kEdit), L"xyz");
  EXPECT_EQ(WindowText(Control(kEdit)), L"xyz");
  EXPECT_EQ(WindowText(Control(kChangesLabel)), L"changes: 4 text: xyz");

  EXPECT_FALSE(IsChecked(Control(kCheckBox)));
  SetChecked(Control(kCheckBox), true);
  // The second call must leave the box checked: SetChecked sets a state and does not merely toggle
  // it.
  SetChecked(Control(kCheckBox), true);
  EXPECT_TRUE(IsChecked(Control(kCheckBox)));
  EXPECT_EQ(WindowText(Control(kCheckLabel)), L"checked");

  SendMessageW(Control(kEdit), EM_SETREADONLY, TRUE, 0);
  EXPECT_NE(FailureOf([&] { TypeText(Control(kEdit), L"q"); }).find("is read-only"),
            std::string::npos);
}

TEST_F(DriverTest, RefusesWhatAUserCannotClick) {
  EXPECT_FALSE(IsEnabled(Control(kDisabledButton)));
  EXPECT_NE(FailureOf([&] { Click(Control(kDisabledButton)); }).find("\"Disabled\" is disabled"),
            std::string::npos);
  ShowWindow(Control(kClickButton), SW_HIDE);
  // The button belongs to another process, so its hiding is awaited before the refusal is tried.
  WaitUntil([&] { return !IsVisible(Control(kClickButton)); }, "the button hidden", target.Id());
  EXPECT_NE(FailureOf([&] { Click(Control(kClickButton)); }).find("is not visible"),
            std::string::npos);
}

TEST_F(DriverTest, AnswersMessageBoxAndNamesItOnTimeout) {
  // Posted, because the target's handler does not return until the box is answered, and it is this
  // test that has to answer it.
  PostClick(Control(kAskButton));
  MessageBoxInfo box = WaitForMessageBox(target.Id());
  EXPECT_EQ(box.caption, L"Вопрос");
  EXPECT_EQ(box.text, L"Продолжить?");
  EXPECT_EQ(box.buttons, (std::vector<int>{IDYES, IDNO}));
  EXPECT_FALSE(IsEnabled(window));
  // The caption is really "&Да"; the mark of the access key does not count in the search.
  EXPECT_EQ(GetChild(box.window, L"Button", L"Да"), GetChildById(box.window, IDYES));

  // The box is still open here, so the timeout's message has to describe both the main window and
  // the box with its text and buttons. The short limit keeps this deliberate failure quick.
  std::string failure =
      FailureOf([&] { WaitForWindow(target.Id(), L"", L"Nothing", Timeout(200)); });
  EXPECT_NE(failure.find("timed out"), std::string::npos) << failure;
  EXPECT_NE(failure.find("\"Driver target\""), std::string::npos) << failure;
  EXPECT_NE(failure.find("text: \"Продолжить?\""), std::string::npos) << failure;
  EXPECT_NE(failure.find("[&Да] [&Нет]"), std::string::npos) << failure;
  // IDOK is 1, and a box with Yes and No has no such button. The refused answer must leave the box
  // open for the next step.
  EXPECT_NE(FailureOf([&] { AnswerMessageBox(target.Id(), IDOK); }).find("no button 1"),
            std::string::npos);

  AnswerMessageBox(target.Id(), IDNO);
  // The label shows the button's id: IDNO is 7 and IDYES is 6.
  WaitForText(Control(kAnswerLabel), L"answer: 7");
  PostClick(Control(kAskButton));
  AnswerMessageBox(target.Id(), IDYES);
  WaitForText(Control(kAnswerLabel), L"answer: 6");
}

TEST_F(DriverTest, AnswersOpenDialogWithOneOrSeveralFiles) {
  TempDir dir;
  WriteFile(dir / L"один.txt", "1");
  WriteFile(dir / L"two.txt", "2");
  WriteFile(dir / L"three.txt", "3");
  HWND list = Control(kFileList);
  EXPECT_EQ(ListViewColumnCount(list), 2);

  PostClick(Control(kOpenButton));
  AnswerOpenDialog(target.Id(), {dir / L"один.txt"});
  WaitForText(Control(kOpenLabel), L"open: 1");
  // The second column is the row's index from 0, not the file's size, which is one byte.
  EXPECT_EQ(ListViewRows(list),
            (std::vector<std::vector<std::wstring>>{{dir / L"один.txt", L"0"}}));

  PostClick(Control(kOpenButton));
  AnswerOpenDialog(target.Id(), {dir / L"three.txt", dir / L"один.txt"});
  WaitForText(Control(kOpenLabel), L"open: 2");
  ASSERT_EQ(ListViewRowCount(list), 2);
  std::vector<std::wstring> names = {ListViewText(list, 0, 0), ListViewText(list, 1, 0)};
  // The dialog may return several files in an order of its own, so the names are sorted before
  // comparing. Latin letters sort before Cyrillic ones, which puts three.txt first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{dir / L"three.txt", dir / L"один.txt"}));
  EXPECT_EQ(ListViewText(list, 1, 1), L"1");

  ListViewSelect(list, 1, true);
  EXPECT_EQ(ListViewSelection(list), std::vector<int>{1});
  ListViewSelect(list, 1, false);
  EXPECT_TRUE(ListViewSelection(list).empty());

  // A typed name need not exist.
  PostClick(Control(kOpenButton));
  AnswerOpenDialog(target.Id(), {dir / L"new.txt"});
  WaitForText(Control(kOpenLabel), L"open: 1");
  EXPECT_EQ(ListViewText(list, 0, 0), dir / L"new.txt");

  PostClick(Control(kOpenButton));
  CancelOpenDialog(target.Id());
  WaitForText(Control(kOpenLabel), L"open: cancelled");
  // Cancelling empties the list, which held one row from the step before.
  EXPECT_EQ(ListViewRowCount(list), 0);
}

TEST_F(DriverTest, AnswersFolderBrowser) {
  TempDir dir;
  CreateDirectoryW((dir / L"Папка").c_str(), nullptr);
  PostClick(Control(kBrowseButton));
  AnswerFolderBrowser(target.Id(), dir / L"Папка");
  WaitForText(Control(kBrowseLabel), L"folder: " + (dir / L"Папка"));

  PostClick(Control(kBrowseButton));
  CancelFolderBrowser(target.Id());
  WaitForText(Control(kBrowseLabel), L"folder: cancelled");
}

TEST_F(DriverTest, ReadsProgressAndSelectsTabs) {
  EXPECT_EQ(ProgressPosition(Control(kProgress)), 42);
  // The position is given in the bar's own units, here 42 in a range of 0 to 200, not as a
  // percentage.
  EXPECT_EQ(ProgressRange(Control(kProgress)), std::make_pair(0, 200));
  SelectTab(Control(kTabs), 1);
  EXPECT_EQ(SelectedTab(Control(kTabs)), 1);
  // The target writes this label when it learns of the change, so selecting a tab must notify it
  // as a user's click does.
  EXPECT_EQ(WindowText(Control(kTabLabel)), L"tab: 1");
}

TEST_F(DriverTest, FailsAtOnceWhenTheProcessEnds) {
  PostClick(Control(kQuitButton));
  // The box never comes, and the wait has to notice the ended process instead of running to its
  // time limit.
  std::string failure = FailureOf([&] { WaitForMessageBox(target.Id()); });
  EXPECT_NE(failure.find("has ended with exit code 7"), std::string::npos) << failure;
}

// Wine's loader takes no WINEDLLOVERRIDES from the environment a Windows parent gives: a test
// sets a program's load order under HKCU\Software\Wine\AppDefaults\<exe name>\DllOverrides.
TEST(ChildProcessTest, LoadOrderOfAChildComesFromAppDefaults) {
  const wchar_t* key = L"Software\\Wine\\AppDefaults\\driver_target.exe\\DllOverrides";
  // The size is in bytes and includes the terminator, so an empty text takes one wchar_t.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, L"comdlg32", REG_SZ, L"", sizeof(wchar_t)),
            ERROR_SUCCESS);
  // Removed also when the start throws: left in the prefix, it keeps every later
  // driver_target from starting.
  struct Removal {
    // Deletes the program's whole key, not just this value. The object is declared before the
    // target, so the target is destroyed first.
    ~Removal() {
      RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\driver_target.exe");
    }
  } removal;
  ChildProcess target(BesideTestExecutable(L"driver_target.exe"));
  EXPECT_NE(target.WaitForExit(), 7u) << "comdlg32 was loaded";
}
