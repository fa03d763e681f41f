// The whole road of an archiver-mode package: the shipped builder finds the stand-in WinRAR
// through the machine's registry and makes one self-extracting setup file, which the end user
// starts; it asks its question, unpacks into a temporary folder and starts the shipped
// launcher there, which installs the package.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "Version.h"
#include "platform/FileSystem.h"
#include "tests/support/FakeRar.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDriver.h"

namespace {

namespace driver = testsupport;
using testsupport::FilesIn;
using testsupport::IsEmptyFolder;
using testsupport::ReadFile;
using testsupport::RegisteredArchiver;
using testsupport::TempDir;
using testsupport::WriteFile;

// The process that `parent` has started, once there is one.
DWORD WaitForChildOf(DWORD parent) {
  // Zero means no child yet; the lambda writes through the reference, so the last poll leaves the
  // answer here.
  DWORD child = 0;
  driver::WaitUntil(
      [&] {
        // A snapshot is frozen when taken, so each poll takes a new one; a launcher started later
        // would be missing from an old one.
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        // Process32FirstW fails unless dwSize holds the structure's size.
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more && child == 0;
             more = Process32NextW(snapshot, &entry)) {
          // The walk stops at the first match, so with several children the one listed first wins.
          if (entry.th32ParentProcessID == parent) child = entry.th32ProcessID;
        }
        CloseHandle(snapshot);
        return child != 0;
      },
      "the self-extractor to start the launcher", parent);
  return child;
}

// The memo on the text page shown: the one multi-line edit in sight.
HWND ShownMemo(HWND window) {
  // Single-line edits and memos share the class "Edit"; ES_MULTILINE tells them apart, and the
  // visibility test passes over a memo on a page not shown. The page must therefore be selected
  // before this is called.
  for (HWND child : driver::ChildWindows(window)) {
    if (driver::ClassName(child) == L"Edit" && driver::IsVisible(child) &&
        (GetWindowLongW(child, GWL_STYLE) & ES_MULTILINE))
      return child;
  }
  // Throwing stops the test here, before a null window could be handed to SetText.
  throw driver::DriverError("no memo in sight");
}

// Whether a control of the window holds the text, as a page's memo does.
bool Shows(HWND window, std::wstring_view text) {
  // Compares the whole text of a control, not a part of it, and a match on a hidden page does not
  // count.
  for (HWND child : driver::ChildWindows(window)) {
    if (driver::IsVisible(child) && driver::WindowText(child) == text) return true;
  }
  return false;
}

// What the author types returns on the user's side: North and Атлас form the caption "North
// Атлас", and C:\Atlas is the text by which the launcher's folder edit is found.
TEST(ArchiverEndToEnd, SelfExtractingSetupInstallsAsTheUserAnswers) {
  TempDir temp;
  const std::wstring dist = platform::FullPath(driver::BesideTestExecutable(L"..\\dist"));
  ASSERT_TRUE(platform::FileExists(dist + L"\\Parcelo.exe"));
  ASSERT_TRUE(platform::FileExists(dist + L"\\setup.ico"));
  const std::wstring rar = temp / L"WinRAR";
  testsupport::InstallFakeRar(rar);
  // Registered before the builder starts, because the test later expects this path in one of the
  // builder's edits without having typed it.
  RegisteredArchiver registered(rar + L"\\WinRAR.exe");
  // Covers a name with a blank, bytes outside ASCII, a larger file of odd length and a file
  // without content; the same list is compared with the installed files at the end.
  const std::vector<std::pair<std::wstring, std::string>> sources = {
      {L"readme first.txt", "Прочти"},
      {L"block.bin", testsupport::Pattern(200001, 4)},
      {L"empty.bin", ""},
  };
  for (const auto& [name, bytes] : sources) WriteFile(temp / (L"src\\" + name), bytes);
  // The blank makes the archive path need quotes on the archiver's command line. The test does not
  // create this folder itself.
  const std::wstring out = temp / L"My Setups";

  // The author: the project, the archiver found in the standard folder, the text pages, "OK".
  driver::ChildProcess parcelo(dist + L"\\Parcelo.exe", {}, {.currentDirectory = dist});
  const HWND main = driver::WaitForWindow(
      parcelo.Id(), L"", L"Создать программу установки - Morvane Parcelo " PARCELO_VERSION_W);
  // The edits are taken by position. The one at index 3 is left as it is, and the archive still
  // comes out as Setup.exe.
  driver::TypeText(driver::GetNthChild(main, L"Edit", 0), L"Атлас");
  driver::TypeText(driver::GetNthChild(main, L"Edit", 1), L"North");
  driver::TypeText(driver::GetNthChild(main, L"Edit", 2), L"C:\\Atlas");
  driver::TypeText(driver::GetNthChild(main, L"Edit", 4), out);
  driver::SetChecked(driver::GetChild(main, L"Button", L"SFX - RAR архив"), true);
  EXPECT_TRUE(driver::IsChecked(driver::GetChild(main, L"Button", L"Стандартная папка")));
  EXPECT_NE(driver::FindChild(main, L"Edit", rar + L"\\WinRAR.exe"), nullptr);

  const HWND pages = driver::GetNthChild(main, WC_TABCONTROLW, 0);
  driver::SelectTab(pages, 1);
  // The handle is taken while the text still says 0 and stays valid when the text changes, so
  // WaitForText can watch the same control reach 3.
  const HWND count = driver::GetChild(main, L"Static", L"Всего файлов: 0");
  // Posted, because the click opens a modal dialog that the next call has to answer; waiting for
  // the click to be handled would block the test.
  driver::PostClick(driver::GetChild(main, L"Button", L"Добавить файлы"));
  std::vector<std::wstring> picked;
  for (const auto& source : sources) picked.push_back(temp / (L"src\\" + source.first));
  driver::AnswerOpenDialog(parcelo.Id(), picked);
  driver::WaitForText(count, L"Всего файлов: 3");

  driver::SelectTab(pages, 2);
  driver::SetChecked(driver::GetChild(main, L"Button", L"Использовать окно информации о программе"),
                     true);
  driver::SetText(ShownMemo(main), L"Информация об Атласе");
  // The second tab control chooses between the text pages. The license page must be in front
  // before ShownMemo looks for its memo.
  driver::SelectTab(driver::GetNthChild(main, WC_TABCONTROLW, 1), 1);
  driver::SetChecked(driver::GetChild(main, L"Button", L"Использовать окно лицензии к программе"),
                     true);
  driver::SetText(ShownMemo(main), L"Лицензия Атласа");

  driver::PostClick(driver::GetChild(main, L"Button", L"OK"));
  const driver::MessageBoxInfo done = driver::AnswerMessageBox(parcelo.Id(), IDOK);
  EXPECT_EQ(done.text, L"Установочная программа создана");
  EXPECT_EQ(parcelo.WaitForExit(), 0u);
  // The launcher copy, the data and the list and comment files must be gone, leaving the archive
  // alone.
  EXPECT_EQ(FilesIn(out), std::vector<std::wstring>{L"Setup.exe"});

  // The end user: a double click on the setup file in its folder.
  const std::wstring tmp = temp / L"tmp";
  platform::ForceDirectories(tmp);
  // Windows looks at TMP before TEMP when asked for the temporary folder. Both point to a folder
  // of the test's own, so leftovers of the unpacking can be seen there at the end.
  driver::ChildProcess setup(
      out + L"\\Setup.exe", L"",
      {.currentDirectory = out, .environment = {{L"TMP", tmp}, {L"TEMP", tmp}}});
  const driver::MessageBoxInfo question = driver::WaitForMessageBox(setup.Id());
  EXPECT_EQ(question.caption, L"North Атлас");
  EXPECT_EQ(question.text, L"Хотите установить Атлас ?");
  driver::PressButton(question.window, IDYES);

  // The launcher is a process of its own, so its window has to be sought under its id and not
  // under that of the self-extractor.
  const DWORD launcher = WaitForChildOf(setup.Id());
  const HWND window = driver::WaitForWindow(launcher, L"", L"Установка программы Атлас");
  // One handle serves for the whole wizard: the same button later reads "Установить".
  const HWND next = driver::GetChild(window, L"Button", L"Далее >");
  driver::WaitForEnabled(next, true);
  driver::Click(next);
  EXPECT_TRUE(Shows(window, L"Лицензия Атласа")) << "License.txt came along";
  driver::SetChecked(driver::GetChild(window, L"Button", L"Я принимаю условия данного соглашения"),
                     true);
  driver::WaitForEnabled(next, true);
  driver::Click(next);
  // The handle is dropped; the call is made to require the heading of the information page.
  driver::GetChild(window, L"Static", L"Перед установкой важно прочитать информацию о программе:");
  EXPECT_TRUE(Shows(window, L"Информация об Атласе")) << "ReadMe.txt came along";
  driver::Click(next);
  const std::wstring target = temp / L"Installed\\Атлас";
  driver::SetText(driver::GetChild(window, L"Edit", L"C:\\Atlas"), target);
  driver::Click(next);
  driver::WaitForText(next, L"Установить");
  // Taken by its present caption before the installation starts, since this same button turns into
  // "Готово".
  const HWND finish = driver::GetChild(window, L"Button", L"Отмена");
  driver::PostClick(next);
  driver::WaitForText(finish, L"Готово");
  driver::WaitForEnabled(finish, true);
  driver::PostClick(finish);
  EXPECT_EQ(setup.WaitForExit(), 0u) << "the launcher's exit code, handed on";

  for (const auto& [name, bytes] : sources)
    EXPECT_EQ(ReadFile(target + L"\\" + name), bytes) << testing::PrintToString(name);
  EXPECT_TRUE(IsEmptyFolder(tmp)) << "the unpacked package is gone";
}

// The progress window stays while WinRAR works: what its close box and Alt+F4 send leaves it
// on screen. Once the step is over, here broken off by an archiver that made nothing, it
// closes again.
TEST(ArchiverEndToEnd, ProgressWindowStaysUntilTheWinRarStepIsOver) {
  TempDir temp;
  const std::wstring dist = platform::FullPath(driver::BesideTestExecutable(L"..\\dist"));
  const std::wstring rar = temp / L"WinRAR";
  // Fills the folder first; the copy below then replaces its WinRAR.exe, which the FALSE argument
  // of CopyFileW permits.
  testsupport::InstallFakeRar(rar);
  // Holds on until the test lets it go, then ends without an archive.
  ASSERT_TRUE(CopyFileW(testsupport::FakeRarFile(L"record-run.exe").c_str(),
                        (rar + L"\\WinRAR.exe").c_str(), FALSE));
  RegisteredArchiver registered(rar + L"\\WinRAR.exe");
  // The process id keeps test runs at the same time from sharing one event.
  const std::wstring holdName = L"parcelo-e2e-hold-" + std::to_wstring(GetCurrentProcessId());
  // A manual-reset event stays set, so the archiver gets through even if it begins to wait after
  // SetEvent.
  HANDLE hold = CreateEventW(nullptr, TRUE, FALSE, holdName.c_str());
  WriteFile(temp / L"src\\a.txt", "a");

  // The variables are given to the builder and reach the archiver by inheritance.
  driver::ChildProcess parcelo(dist + L"\\Parcelo.exe", {},
                               {.currentDirectory = dist,
                                .environment = {{L"PARCELO_RECORD_HOLD", holdName},
                                                {L"PARCELO_RECORD_RUN", temp / L"record.txt"}}});
  const HWND main = driver::WaitForWindow(
      parcelo.Id(), L"", L"Создать программу установки - Morvane Parcelo " PARCELO_VERSION_W);
  driver::TypeText(driver::GetNthChild(main, L"Edit", 0), L"Атлас");
  driver::TypeText(driver::GetNthChild(main, L"Edit", 1), L"North");
  driver::TypeText(driver::GetNthChild(main, L"Edit", 2), L"C:\\Atlas");
  driver::TypeText(driver::GetNthChild(main, L"Edit", 4), temp / L"out");
  driver::SetChecked(driver::GetChild(main, L"Button", L"SFX - RAR архив"), true);
  driver::SelectTab(driver::GetNthChild(main, WC_TABCONTROLW, 0), 1);
  driver::PostClick(driver::GetChild(main, L"Button", L"Добавить файлы"));
  driver::AnswerOpenDialog(parcelo.Id(), {temp / L"src\\a.txt"});
  driver::WaitForText(driver::GetChild(main, L"Static", L"Всего файлов: 1"), L"Всего файлов: 1");
  driver::PostClick(driver::GetChild(main, L"Button", L"OK"));

  const HWND progress = driver::WaitForWindow(parcelo.Id(), L"", L"Создание...");
  // The window also shows earlier steps; the close request must arrive during the WinRAR step to
  // prove anything.
  driver::WaitUntil(
      [&] { return driver::FindChild(progress, L"Static", L"Запускается WinRAR...") != nullptr; },
      "the WinRAR step", parcelo.Id());
  // Sending returns after the window has handled the request, so its visibility can be checked at
  // once. The timeout turns a hung window into a failure instead of an endless wait.
  const auto sendClose = [&] {
    DWORD_PTR result = 0;
    ASSERT_NE(SendMessageTimeoutW(progress, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_NORMAL,
                                  static_cast<UINT>(driver::kDefaultTimeout.count()), &result),
              0);
  };
  sendClose();
  EXPECT_TRUE(driver::IsVisible(progress)) << "closed while WinRAR works";
  EXPECT_FALSE(driver::IsEnabled(main));

  // Let go only after the checks above, which need the archiver still running.
  SetEvent(hold);
  const driver::MessageBoxInfo failed = driver::AnswerMessageBox(parcelo.Id(), IDOK);
  // rfind from position 0 asks whether the text starts this way; the path and exit code that
  // follow are not compared.
  EXPECT_EQ(failed.text.rfind(L"WinRAR не создал архив", 0), 0u) << driver::Utf8(failed.text);
  driver::WaitForEnabled(main, true);
  // The same request that was ignored during the step must now close the window.
  sendClose();
  driver::WaitForWindowGone(progress);
  driver::Close(main);
  EXPECT_EQ(parcelo.WaitForExit(), 0u);
  CloseHandle(hold);
}

}  // namespace
