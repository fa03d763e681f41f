/*
 * Checks the open dialog at two levels. The first tests cover the string conversions around it:
 * the filter text going in and the NUL-separated answer coming out. The last one runs the system
 * dialog, which blocks its calling thread, so a second thread finds the window, types a name and
 * confirms. The two threads share only an atomic flag, read after the join.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/Text.h"
#include "support/TempDir.h"
#include "ui/DialogService.h"
#include "ui/Dialogs.h"
#include "ui_test_app.h"

namespace {

TEST(OpenDialog, FilterBecomesNulSeparated) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NULs in the expected string; a plain pointer would end at the
  // first one. Each bar becomes a NUL, and an empty string closes the list.
  EXPECT_EQ(ui::OpenDialogFilter(L"Текстовые файлы (*.txt)|*.txt|Все файлы (*.*)|*.*"),
            L"Текстовые файлы (*.txt)\0*.txt\0Все файлы (*.*)\0*.*\0\0"s);
}

TEST(OpenDialog, AnswerIsAFolderWithNamesOrOneFullPath) {
  // The literal's own terminator follows the written \0, so the list ends with two NULs, as the
  // system writes it.
  EXPECT_EQ(ui::OpenDialogFiles(L"C:\\Данные\\a.txt\0"),
            (std::vector<std::wstring>{L"C:\\Данные\\a.txt"}));
  EXPECT_EQ(ui::OpenDialogFiles(L"C:\\Данные\0a.txt\0б.txt\0"),
            (std::vector<std::wstring>{L"C:\\Данные\\a.txt", L"C:\\Данные\\б.txt"}));
  EXPECT_EQ(ui::OpenDialogFiles(L"C:\\\0a.txt\0b.txt\0"),
            (std::vector<std::wstring>{L"C:\\a.txt", L"C:\\b.txt"}))
      << "a drive root has no doubled separator";
  // An empty first string means no files, not one empty name.
  EXPECT_TRUE(ui::OpenDialogFiles(L"\0").empty());
}

// The open dialog of this process, once it shows.
HWND WaitForOwnDialog(DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (GetTickCount64() < end) {
    struct Search {
      HWND found = nullptr;
    } search;
    // A lambda passed as a system callback cannot capture, so the result travels through the
    // LPARAM.
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          DWORD process = 0;
          GetWindowThreadProcessId(window, &process);
          wchar_t className[16] = {};
          GetClassNameW(window, className, 16);
          // #32770 is the system's class for dialog boxes. The process check keeps out dialogs of
          // other programs.
          if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
              lstrcmpW(className, L"#32770") == 0) {
            reinterpret_cast<Search*>(data)->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(50);
  }
  return nullptr;
}

// The real dialog: a typed name that does not exist is taken, the current directory stays.
TEST(OpenDialog, TypedNameNeedNotExist) {
  uitest::TestApplication();
  testsupport::TempDir folder;
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);

  std::atomic<bool> typed{false};
  std::thread user([&] {
    HWND dialog = WaitForOwnDialog(60000);
    if (!dialog) return;
    HWND name = GetDlgItem(dialog, 0x47c);        // the file name box (cmb13)
    if (!name) name = GetDlgItem(dialog, 0x480);  // edt1
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"новый файл.txt"));
    typed = true;
    // Posted, not sent, so this thread does not wait inside the dialog's handler and can go on to
    // its own time limit. The text before it is sent, so it is in place by then.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    // Should the dialog refuse the name, end it rather than hang the run.
    const ULONGLONG end = GetTickCount64() + 10000;
    while (IsWindow(dialog) && GetTickCount64() < end) Sleep(50);
    if (IsWindow(dialog)) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });

  ui::OpenDialog dialog;
  dialog.filter = L"Текстовые файлы (*.txt)|*.txt|Все файлы (*.*)|*.*";
  dialog.initialDir = folder.Path();
  ui::SystemDialogs system;
  const bool confirmed = system.RunOpenDialog(dialog);
  // Joined before the first ASSERT: a failing ASSERT returns from the test, and destroying a
  // thread that is still joinable ends the process.
  user.join();
  ASSERT_TRUE(typed) << "no open dialog of this process showed";
  ASSERT_TRUE(confirmed);
  ASSERT_EQ(dialog.Files().size(), 1u);
  EXPECT_TRUE(platform::SameText(dialog.FileName(), folder / L"новый файл.txt"))
      << dialog.FileName();
  wchar_t after[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, after);
  EXPECT_STREQ(after, before);
}

}  // namespace
