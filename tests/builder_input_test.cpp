// The shipped Parcelo.exe driven from this process with real input, as a user would: the
// system menu, the keys of the project commands, drag and drop, the list's keys. The input
// goes to the window in front, so these tests run alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "Version.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDriver.h"

namespace {

namespace driver = testsupport;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

constexpr wchar_t kCaption[] = L"Создать программу установки - Morvane Parcelo " PARCELO_VERSION_W;
enum SystemMenuItem { kOpen, kSave, kSaveAs };

class ShippedBuilder : public ::testing::Test {
 protected:
  ShippedBuilder()
      : parcelo(dist + L"\\Parcelo.exe", {}, {.currentDirectory = dist, .environment = {}}),
        main(driver::WaitForWindow(parcelo.Id(), L"", kCaption)),
        productName(driver::GetNthChild(main, L"Edit", 0)) {}
  // A window that does not close is reported, and killed with its process.
  ~ShippedBuilder() override {
    if (parcelo.HasExited()) return;
    driver::Close(main);
    try {
      parcelo.WaitForExit();
    } catch (const driver::DriverError& error) {
      ADD_FAILURE() << error.what();
    }
  }

  // The project file holds this text, in UTF-8.
  void WaitForSaved(const std::wstring& path, const std::string& utf8) {
    driver::WaitUntil(
        [&] {
          return platform::FileExists(path) && ReadFile(path).find(utf8) != std::string::npos;
        },
        "the project saved with " + utf8, parcelo.Id());
  }

  // The window answers: a message sent to it returns within 5 s and its title reads back.
  void ExpectAnswers(const std::string& after) {
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result))
        << "no answer " << after;
    EXPECT_EQ(driver::WindowText(main), kCaption) << after;
  }
  // Alt+Space opens the system menu, the window answers meanwhile, and Esc closes it: the
  // first the menu, the second the menu mode. Input is handled in its order, so the menu
  // shows only once the keys before it are handled.
  void ExpectSystemMenu(const std::string& after) {
    driver::PressKeys({VK_MENU, VK_SPACE});
    const HWND menu = driver::WaitForWindow(parcelo.Id(), L"#32768", L"");
    ASSERT_NO_FATAL_FAILURE(ExpectAnswers(after + ", the system menu open"));
    driver::PressKeys({VK_ESCAPE});
    driver::WaitForWindowGone(menu);
    driver::PressKeys({VK_ESCAPE});
    driver::WaitUntil([&] { return !driver::InMenuMode(main); }, "the menu mode ended",
                      parcelo.Id());
    ASSERT_NO_FATAL_FAILURE(ExpectAnswers(after + ", the system menu closed"));
  }

  // By Tab, each press waited for: a click there may be taken as a double click, which
  // gives no focus.
  void FocusProductName() {
    driver::BringToFront(main);
    for (int presses = 0; driver::FocusOf(main) != productName; ++presses) {
      ASSERT_LT(presses, 20) << "Tab never reaches the product name";
      const HWND before = driver::FocusOf(main);
      driver::PressKeys({VK_TAB});
      driver::WaitUntil([&] { return driver::FocusOf(main) != before; }, "Tab to move the focus",
                        parcelo.Id());
    }
  }

  TempDir temp;
  const std::wstring dist = platform::FullPath(driver::BesideTestExecutable(L"..\\dist"));
  driver::ChildProcess parcelo;
  const HWND main;
  const HWND productName;
};

TEST_F(ShippedBuilder, SystemMenuSavesAndOpensThroughTheRealDialogs) {
  const std::wstring path = temp / L"Атлас.parcelo";
  driver::TypeText(productName, L"Атлас");
  driver::ChooseSystemMenuItem(main, kSaveAs);
  driver::AnswerOpenDialog(parcelo.Id(), {path});  // the save dialog, as the open one
  WaitForSaved(path, "\xD0\x90\xD1\x82\xD0\xBB\xD0\xB0\xD1\x81");  // "Атлас"

  driver::TypeText(productName, L"Другой");
  driver::ChooseSystemMenuItem(main, kOpen);
  driver::AnswerOpenDialog(parcelo.Id(), {path});
  // Once the file has been read, before the changes are given up.
  const driver::MessageBoxInfo question = driver::AnswerMessageBox(parcelo.Id(), IDNO);
  EXPECT_EQ(question.caption, L"Проект");
  EXPECT_EQ(question.text, L"Сохранить изменения в текущем проекте?");
  EXPECT_EQ(question.buttons, (std::vector<int>{IDYES, IDNO, IDCANCEL}));
  driver::WaitForText(productName, L"Атлас");

  // "Сохранить проект" writes into the file it came from, without a dialog.
  driver::TypeText(productName, L"Атлас 2");
  driver::ChooseSystemMenuItem(main, kSave);
  WaitForSaved(path, "\xD0\x90\xD1\x82\xD0\xBB\xD0\xB0\xD1\x81 2");
  EXPECT_EQ(driver::WindowText(main), kCaption) << "the designed caption stays";
}

TEST_F(ShippedBuilder, KeysSaveAndOpenWithTheFocusInAnEdit) {
  driver::BringToFront(main);
  driver::MouseClick(productName);
  driver::WaitUntil([&] { return driver::FocusOf(main) == productName; },
                    "the focus in the product name", parcelo.Id());
  driver::TypeText(productName, L"Атлас");

  const std::wstring path = temp / L"keys.parcelo";
  driver::PressKeys({VK_CONTROL, 'S'});  // no file yet: as "как..."
  driver::AnswerOpenDialog(parcelo.Id(), {path});
  WaitForSaved(path, "\xD0\x90\xD1\x82\xD0\xBB\xD0\xB0\xD1\x81");

  driver::BringToFront(main);
  driver::TypeText(productName, L"Атлас 3");
  driver::PressKeys({VK_CONTROL, 'S'});
  WaitForSaved(path, "\xD0\x90\xD1\x82\xD0\xBB\xD0\xB0\xD1\x81 3");
  EXPECT_EQ(driver::WindowText(productName), L"Атлас 3") << "the keys type nothing";

  driver::PressKeys({VK_CONTROL, VK_SHIFT, 'S'});
  driver::CancelOpenDialog(parcelo.Id());  // the save dialog
  driver::BringToFront(main);
  driver::PressKeys({VK_CONTROL, 'O'});  // unchanged since saved: no question
  driver::CancelOpenDialog(parcelo.Id());
  EXPECT_EQ(driver::WindowText(productName), L"Атлас 3");
}

TEST_F(ShippedBuilder, DroppedFilesAndAFolderListAndTheListsKeysWork) {
  WriteFile(temp / L"single\\a.txt", "Hello");
  WriteFile(temp / L"tree\\b.bin", "bb");
  WriteFile(temp / L"tree\\sub\\c.txt", "sub");
  const HWND count = driver::GetChild(main, L"Static", L"Всего файлов: 0");
  RECT client;
  GetClientRect(main, &client);
  EXPECT_EQ(driver::DropFiles(main, {client.right / 2, client.bottom / 2},
                              {temp / L"single\\a.txt", temp / L"tree"}),
            DWORD{DROPEFFECT_COPY});
  driver::WaitForText(count, L"Всего файлов: 3");
  const HWND list = driver::GetNthChild(main, WC_LISTVIEWW, 0);
  EXPECT_EQ(driver::ListViewRows(list),
            (std::vector<std::vector<std::wstring>>{{L"a.txt", temp / L"single\\", L"5"},
                                                    {L"b.bin", temp / L"tree", L"2"},
                                                    {L"sub\\c.txt", temp / L"tree", L"3"}}));

  // The drop brought the list in front. A click below the rows gives it the focus.
  RECT listClient;
  GetClientRect(list, &listClient);
  driver::BringToFront(main);
  driver::MouseClick(list, {listClient.right / 2, listClient.bottom - 4});
  driver::WaitUntil([&] { return driver::FocusOf(main) == list; }, "the focus in the list",
                    parcelo.Id());
  driver::PressKeys({VK_CONTROL, 'A'});
  driver::WaitUntil([&] { return driver::ListViewSelection(list).size() == 3; },
                    "every row selected", parcelo.Id());
  driver::PressKeys({VK_DELETE});
  driver::WaitForText(count, L"Всего файлов: 0");
}

// Over the text of a page not used a dragged text is refused; once the page is used, it
// loads there.
TEST_F(ShippedBuilder, TextDroppedOnItsPageLoadsOnlyWhileThePageIsUsed) {
  WriteFile(temp / L"readme.txt", "\xEF\xBB\xBF\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
  driver::SelectTab(driver::GetNthChild(main, WC_TABCONTROLW, 0), 2);
  HWND memo = nullptr;
  for (const HWND child : driver::ChildWindows(main)) {
    if (driver::ClassName(child) == L"Edit" && driver::IsVisible(child) &&
        (GetWindowLongW(child, GWL_STYLE) & ES_MULTILINE))
      memo = child;
  }
  ASSERT_TRUE(memo) << driver::DescribeChildren(main);
  RECT client;
  GetClientRect(memo, &client);
  POINT onWindow{client.right / 2, client.bottom / 2};
  MapWindowPoints(memo, main, &onWindow, 1);

  EXPECT_EQ(driver::DropFiles(main, onWindow, {temp / L"readme.txt"}), DWORD{DROPEFFECT_NONE});
  driver::SetChecked(driver::GetChild(main, L"Button", L"Использовать окно информации о программе"),
                     true);
  EXPECT_EQ(driver::DropFiles(main, onWindow, {temp / L"readme.txt"}), DWORD{DROPEFFECT_COPY});
  driver::WaitForText(memo, L"Привет");
  EXPECT_EQ(driver::WindowText(driver::GetChild(main, L"Static", L"Всего файлов: 0")),
            L"Всего файлов: 0");
}

// The window of a project changed since it was saved asks before it goes, by Alt+F4 as by
// the close box; Cancel keeps it.
TEST_F(ShippedBuilder, ClosingAChangedProjectAsksFirst) {
  const std::wstring path = temp / L"closing.parcelo";
  driver::TypeText(productName, L"Атлас");
  driver::ChooseSystemMenuItem(main, kSaveAs);
  driver::AnswerOpenDialog(parcelo.Id(), {path});
  WaitForSaved(path, "\xD0\x90\xD1\x82\xD0\xBB\xD0\xB0\xD1\x81");  // "Атлас"
  driver::TypeText(productName, L"Атлас 2");

  driver::BringToFront(main);
  driver::PressKeys({VK_MENU, VK_F4});
  const driver::MessageBoxInfo question = driver::AnswerMessageBox(parcelo.Id(), IDCANCEL);
  EXPECT_EQ(question.caption, L"Проект");
  EXPECT_EQ(question.text, L"Сохранить изменения в проекте?");
  EXPECT_EQ(question.buttons, (std::vector<int>{IDYES, IDNO, IDCANCEL}));

  driver::Close(main);  // asked again: the window stayed
  driver::AnswerMessageBox(parcelo.Id(), IDYES);
  EXPECT_EQ(parcelo.WaitForExit(), 0u);
  EXPECT_NE(ReadFile(path).find("\xD0\x90\xD1\x82\xD0\xBB\xD0\xB0\xD1\x81 2"), std::string::npos);
}

// A tab changed from outside (TCM_SETCURFOCUS, as an accessibility tool or a test driver
// does) takes the focus into the page it shows, and the window goes on answering its keys.
TEST_F(ShippedBuilder, TabChangedFromOutsideTakesTheFocusAndTheKeysAreAnswered) {
  const HWND tabs = driver::GetNthChild(main, WC_TABCONTROLW, 0);
  const struct {
    const char* name;
    std::vector<WORD> keys;  // then Alt+Space and Esc
  } cases[] = {{"Alt+Space", {}},
               {"Tab", {VK_TAB}},
               {"Shift+Tab", {VK_SHIFT, VK_TAB}},
               {"Left", {VK_LEFT}},
               {"Right", {VK_RIGHT}},
               {"Up", {VK_UP}},
               {"Down", {VK_DOWN}},
               {"Alt+letter", {VK_MENU, 'D'}},
               {"Esc", {VK_ESCAPE}}};
  for (const int tab : {1, 2}) {
    for (const auto& each : cases) {
      const std::string step = "after tab " + std::to_string(tab) + " and " + each.name;
      driver::SelectTab(tabs, 0);
      ASSERT_NO_FATAL_FAILURE(FocusProductName());

      driver::SelectTab(tabs, tab);
      const HWND focus = driver::FocusOf(main);
      EXPECT_TRUE(focus && IsChild(tabs, focus) && driver::IsVisible(focus))
          << step << ": the focus in the page shown";
      if (!each.keys.empty()) driver::PressKeys(each.keys);
      ASSERT_NO_FATAL_FAILURE(ExpectSystemMenu(step));
    }
  }
}

}  // namespace
