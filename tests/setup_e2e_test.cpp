// The shipped launcher, Parcelo.dat, started as a user starts it from a package that the
// real build wrote, and driven from this process through its real window.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Version.h"
#include "builder/Build.h"
#include "builder/FileList.h"
#include "builder/ProjectFile.h"
#include "builder/ReopenList.h"
#include "package/Crc32c.h"
#include "platform/FileSystem.h"
#include "tests/support/BuildRecorders.h"
#include "tests/support/ConsoleRun.h"
#include "tests/support/OneFileSetup.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDrives.h"
#include "tests/support/UnixLink.h"
#include "tests/support/WindowDriver.h"

namespace {

namespace driver = testsupport;
using testsupport::Log;
using testsupport::ReadFile;
using testsupport::TempDir;

std::wstring ShippedLauncher() {
  return driver::BesideTestExecutable(L"..\\dist\\Parcelo.dat");
}

// The DLL names that the launcher, or a system DLL on its behalf, might load from the
// package folder if it searched there: none of them is a Known DLL.
const wchar_t* const kPlantedNames[] = {L"version",  L"uxtheme",  L"dwmapi",   L"cryptbase",
                                        L"winmm",    L"propsys",  L"userenv",  L"msimg32",
                                        L"riched20", L"riched32", L"msftedit", L"textshaping",
                                        L"wtsapi32", L"sspicli",  L"profapi",  L"dbghelp"};

class LauncherEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::FileExists(ShippedLauncher())) << "build the setup target first";
    const std::wstring builderDir = dir / L"builder";
    platform::ForceDirectories(builderDir);
    ASSERT_TRUE(
        CopyFileW(ShippedLauncher().c_str(), (builderDir + L"\\Parcelo.dat").c_str(), FALSE));
    project.productName = L"Лабиринт";
    project.companyName = L"Morvane";
    project.defaultPath = L"C:\\Игры\\Лабиринт";
    project.setupFileName = L"Setup.exe";
    project.outputFolder = dir / L"package";
    project.startDirectory = builderDir;
  }

  void Add(const std::wstring& relativeName, size_t size, unsigned seed) {
    testsupport::WriteFile(dir / (L"src\\" + relativeName), testsupport::Pattern(size, seed));
    project.entries.push_back({relativeName, dir / L"src", std::to_wstring(size)});
  }

  void Build() {
    testsupport::QuietProgress progress;
    Log shown;
    testsupport::RecordingDialogs dialogs{shown};
    builder::BuildHost host{progress, dialogs, [] {}, nullptr};
    builder::BuildPackage(project, host);
    ASSERT_EQ(shown, Log{L"notice:Установочная программа создана"});
  }

  // The package's setup file started by a double click in its folder.
  std::unique_ptr<driver::ChildProcess> StartPackage(driver::LaunchOptions options = {}) {
    if (options.currentDirectory.empty()) options.currentDirectory = project.outputFolder;
    return std::make_unique<driver::ChildProcess>(project.outputFolder + L"\\Setup.exe", L"",
                                                  options);
  }

  // From page 1 to the ready page through whatever text pages the package has, with the
  // folder typed on page 4.
  // Page 1 on screen, its Next enabled.
  static HWND WaitForPageOne(DWORD process) {
    HWND window = driver::WaitForWindow(process, L"", L"Установка программы Лабиринт");
    driver::WaitForEnabled(driver::GetChild(window, L"Button", L"Далее >"), true);
    return window;
  }

  HWND DriveToReadyPage(DWORD process, const std::wstring& folder) {
    HWND window = WaitForPageOne(process);
    HWND next = driver::GetChild(window, L"Button", L"Далее >");
    driver::Click(next);
    if (project.useLicense) {
      HWND box = driver::GetChild(window, L"Button", L"Я принимаю условия данного соглашения");
      EXPECT_FALSE(driver::IsEnabled(next)) << "Next waits for the box";
      driver::SetChecked(box, true);
      driver::WaitForEnabled(next, true);
      driver::Click(next);
    }
    if (project.useReadMe) {
      driver::GetChild(window, L"Static",
                       L"Перед установкой важно прочитать информацию о программе:");
      driver::Click(next);
    }
    HWND edit = driver::GetChild(window, L"Edit", project.defaultPath);
    driver::TypeText(edit, folder);
    driver::Click(next);
    driver::WaitForText(next, L"Установить");
    return window;
  }

  // "Установить" to "Готово", which ends the program.
  void InstallAndFinish(driver::ChildProcess& launcher, HWND window,
                        driver::Timeout installation = driver::kDefaultTimeout) {
    HWND done = driver::GetChild(window, L"Button", L"Отмена");
    driver::PostClick(driver::GetChild(window, L"Button", L"Установить"));
    driver::WaitForText(done, L"Готово", installation);
    driver::WaitForEnabled(done, true);
    driver::PostClick(done);
    EXPECT_EQ(launcher.WaitForExit(), 0u);
  }

  void ExpectInstalled(const std::wstring& target) {
    for (const auto& entry : project.entries) {
      SCOPED_TRACE(testing::PrintToString(entry.relativeName));
      EXPECT_EQ(ReadFile(target + L"\\" + entry.relativeName),
                ReadFile(package::SourcePath(entry)));
    }
  }

  TempDir dir;
  builder::Project project;
};

TEST_F(LauncherEndToEnd, InstallsThroughItsWindowByteIdentical) {
  project.useLicense = true;
  project.license.lines = {L"Лицензионное соглашение", L"Пункт 1."};
  project.useReadMe = true;
  project.readMe.lines = {L"Прочти меня"};
  Add(L"empty.txt", 0, 1);
  Add(L"block and one.bin", 200001, 2);
  Add(L"sub\\a.bin", 450000, 3);
  Add(L"sub\\deeper\\Документ.txt", 1234, 4);
  Build();

  auto launcher = StartPackage();
  const std::wstring target = dir / L"Установлено\\Лабиринт";
  HWND window = DriveToReadyPage(launcher->Id(), target);
  InstallAndFinish(*launcher, window);
  ExpectInstalled(target);
}

// Full paths past 300 and 1,000 characters: the source tree scanned, the project saved beside
// it and opened again, its package built, and installed by the shipped launcher into a deep
// folder. (Wine starts no program past MAX_PATH, so the package folder itself is short here;
// end_to_end_tests build into a deep one and install from there.)
TEST_F(LauncherEndToEnd, LongPathsFromTheScanToTheInstalledTree) {
  for (size_t length : {300, 1000}) {
    SCOPED_TRACE(length);
    const std::wstring source =
        testsupport::LongPathBelow(dir / (L"src" + std::to_wstring(length)), length);
    const std::vector<std::pair<std::wstring, std::string>> files = {
        {L"a.txt", "a"},
        {L"пусто.txt", ""},
        {L"Подпапка\\блок.bin", testsupport::Pattern(200001, 2)},
        {L"Подпапка\\Ещё глубже\\b.bin", testsupport::Pattern(3000, 3)},
    };
    for (const auto& [name, bytes] : files) testsupport::WriteFile(source + L"\\" + name, bytes);

    builder::FileList list;
    builder::AddReport report;
    list.AddFolder(source, report, [] {});
    EXPECT_TRUE(report.Empty()) << testing::PrintToString(report.Message());
    ASSERT_EQ(list.EntryCount(), 4);

    builder::ProjectFile saved;
    saved.productName = project.productName;
    saved.companyName = project.companyName;
    saved.outputFolder = dir / (L"package" + std::to_wstring(length));
    saved.defaultPath =
        testsupport::LongPathBelow(dir / (L"Установлено" + std::to_wstring(length)), length);
    saved.files = list.Record();
    const std::wstring projectPath = source + L"\\..\\Лабиринт.parcelo";
    builder::SaveProjectFile(projectPath, saved);
    const builder::ProjectFile opened = builder::LoadProjectFile(projectPath);
    EXPECT_EQ(opened, saved);
    builder::FileList reopened;
    const builder::ReopenResult result = builder::ReopenFileList(reopened, opened.files, [] {});
    EXPECT_TRUE(result.Empty()) << testing::PrintToString(result.Message());
    project = builder::ProjectOf(opened, reopened.Entries(), project.startDirectory);
    Build();

    auto launcher = StartPackage();
    HWND window = WaitForPageOne(launcher->Id());
    HWND next = driver::GetChild(window, L"Button", L"Далее >");
    driver::Click(next);
    driver::GetChild(window, L"Edit", saved.defaultPath);
    driver::Click(next);
    driver::WaitForText(next, L"Установить");
    InstallAndFinish(*launcher, window);
    for (const auto& [name, bytes] : files) {
      SCOPED_TRACE(testing::PrintToString(name));
      EXPECT_EQ(ReadFile(saved.defaultPath + L"\\" + name), bytes);
    }
    EXPECT_EQ(testsupport::FilesIn(saved.defaultPath),
              (std::vector<std::wstring>{L"a.txt", L"пусто.txt"}));
  }
}

// The title is the file name up to its first ".", the rest of it in lower case; the error
// reports carry it.
TEST_F(LauncherEndToEnd, TitleFromTheExecutableName) {
  Add(L"a.txt", 10, 1);
  Build();
  testsupport::WriteFile(project.outputFolder + L"\\setup.ini", "[Main]\r\nUseReadMe=maybe\r\n");
  struct Case {
    const wchar_t* fileName;
    const wchar_t* title;
  } cases[] = {{L"SETUP.EXE", L"Setup"},
               {L"Установка.exe", L"Установка"},
               {L"_Setup.exe", L"_setup"},
               {L"Game.Setup.EXE", L"Game"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.fileName)));
    const std::wstring exe = project.outputFolder + L"\\" + c.fileName;
    ASSERT_TRUE(CopyFileW(ShippedLauncher().c_str(), exe.c_str(), FALSE));
    driver::LaunchOptions options;
    options.currentDirectory = project.outputFolder;
    driver::ChildProcess launcher(exe, L"", options);
    driver::MessageBoxInfo box = driver::AnswerMessageBox(launcher.Id(), IDOK);
    EXPECT_EQ(box.caption, c.title);
    EXPECT_EQ(box.text, L"'maybe' is not a valid boolean value.");
    HWND window = driver::WaitForWindow(launcher.Id(), L"", L"Установка программы");
    driver::Close(window);
    EXPECT_EQ(launcher.WaitForExit(), 0u) << "the close box asks nothing";
    DeleteFileW(exe.c_str());
  }
}

// Through a shortcut whose working folder is the package: the launcher lies elsewhere.
TEST_F(LauncherEndToEnd, StartedWithAnotherCurrentDirectory) {
  Add(L"a.txt", 10, 1);
  Build();
  const std::wstring elsewhere = dir / L"bin";
  platform::ForceDirectories(elsewhere);
  ASSERT_TRUE(CopyFileW(ShippedLauncher().c_str(), (elsewhere + L"\\Setup.exe").c_str(), FALSE));
  DeleteFileW((project.outputFolder + L"\\Setup.exe").c_str());
  driver::LaunchOptions options;
  options.currentDirectory = project.outputFolder;
  driver::ChildProcess launcher(elsewhere + L"\\Setup.exe", L"", options);
  const std::wstring target = dir / L"target";
  HWND window = DriveToReadyPage(launcher.Id(), target);
  InstallAndFinish(launcher, window);
  ExpectInstalled(target);
}

// Built by the real build as one file and as a folder package, and installed by the shipped
// launcher through its window: the same trees, also for empty files, block edges and
// Cyrillic names.
TEST_F(LauncherEndToEnd, OneFileAndFolderBuildsInstallTheSameTree) {
  project.useLicense = true;
  project.license.lines = {L"Условия"};
  Add(L"пустой.txt", 0, 1);
  Add(L"один блок.bin", 200000, 2);
  Add(L"Папка\\блок и байт.bin", 200001, 3);
  Add(L"Папка\\без байта.bin", 199999, 4);
  for (int i = 0; i < 200; ++i) Add(L"мелкие\\" + std::to_wstring(i) + L".txt", i * 7 % 50, i);
  Build();
  project.oneFile = true;
  project.outputFolder = dir / L"one file";
  Build();
  ASSERT_EQ(testsupport::FilesIn(project.outputFolder), std::vector<std::wstring>{L"Setup.exe"});

  const std::pair<std::wstring, std::wstring> runs[] = {
      {dir / L"package", dir / L"folder tree"}, {dir / L"one file", dir / L"one-file tree"}};
  for (const auto& [folder, target] : runs) {
    SCOPED_TRACE(testing::PrintToString(folder));
    driver::LaunchOptions options;
    options.currentDirectory = folder;
    driver::ChildProcess launcher(folder + L"\\Setup.exe", L"", options);
    HWND window = DriveToReadyPage(launcher.Id(), target);
    InstallAndFinish(launcher, window);
    ExpectInstalled(target);
  }
}

// The four ways to a package of one saved project: the shipped builder window and the shipped
// parcelo-build, each as a folder package and as one file. The tree is the project file's
// documented example (a folder, a file picked from elsewhere, a removed row, a licence in
// bold Arial with quoted and bracketed lines) over 20,000 small files, empty files, the copy
// block's edges, eleven entries and Cyrillic names. All four install the same tree through
// the shipped launcher's window.
TEST_F(LauncherEndToEnd, WindowAndConsoleBuildsOfBothKindsInstallTheSameTree) {
  const std::wstring dist = platform::FullPath(driver::BesideTestExecutable(L"..\\dist"));
  const std::wstring tree = dir / L"Проект\\bin";
  std::vector<std::pair<std::wstring, size_t>> files = {{L"пустой.txt", 0},
                                                        {L"один блок.bin", 200000},
                                                        {L"Папка\\блок и байт.bin", 200001},
                                                        {L"Папка\\без байта.bin", 199999},
                                                        {L"450000.bin", 450000},
                                                        {L"sub\\a.txt", 10},
                                                        {L"Ёлка\\ёж.txt", 5},
                                                        {L"Ёлка\\Вложенная\\0.txt", 0}};
  for (int i = 1; i <= 11; ++i) files.push_back({L"eleven\\" + std::to_wstring(i) + L".txt", 10});
  for (int i = 0; i < 20000; ++i)
    files.push_back(
        {L"мелкие\\" + std::to_wstring(i / 1000) + L"\\файл " + std::to_wstring(i) + L".txt",
         static_cast<size_t>(i * 7 % 50)});
  // What the installed tree holds, kept here: reading the sources back under Wine would
  // double the time of each comparison.
  std::map<std::wstring, std::string> expected;
  std::string rows;
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& [name, size] = files[i];
    const std::string& bytes = expected[name] =
        testsupport::Pattern(size, static_cast<unsigned>(i));
    testsupport::WriteFile(tree + L"\\" + name, bytes);
    rows += "Row = " + std::to_string(size) + " | " + driver::Utf8(name) + "\r\n";
  }
  testsupport::WriteFile(tree + L"\\debug.log", "removed from the list");
  const std::wstring picked = dir / L"Docs\\readme.txt";
  testsupport::WriteFile(picked, expected[L"readme.txt"] = testsupport::Pattern(2048, 99));
  project.useLicense = true;

  const auto write = [&](const std::wstring& name, const std::string& kind) {
    const std::wstring path = dir / (L"Проект\\" + name);
    testsupport::WriteFile(
        path,
        "; Проект Parcelo\r\n[Project]\r\nFormat = 1\r\nProductName = Лабиринт\r\n"
        "CompanyName = Morvane\r\nDefaultPath = C:\\Игры\\Лабиринт\r\nSetupFileName = "
        "Setup.exe\r\n" +
            kind +
            "\r\n[Information]\r\nUse = 0\r\n\r\n[License]\r\nUse = 1\r\nFontName = Arial\r\n"
            "FontSize = 10\r\nFontColor = 128\r\nFontStyle = Bold\r\nFontCharset = 204\r\n"
            "Line = Лицензионное соглашение\r\nLine =\r\n"
            "Line = \"    1. Программа поставляется как есть.\"\r\n"
            "Line = [Разделы] и ключи = значения здесь просто текст.\r\nLine =\r\n"
            "\r\n[Files]\r\nFolder = bin\r\n" +
            rows + "Removed = debug.log\r\nFile = " + driver::Utf8(picked) +
            "\r\nRow = 2048 | readme.txt\r\n");
    return path;
  };
  const std::wstring folderProject = write(L"Папка.parcelo", "OutputFolder = window folder\\\r\n");
  const std::wstring oneFileProject =
      write(L"Один файл.parcelo", "OutputFolder = window one file\\\r\nOneFile = 1\r\n");

  // The project opened through the system menu's open dialog, then "OK".
  const auto buildInWindow = [&](const std::wstring& projectPath) {
    driver::ChildProcess parcelo(dist + L"\\Parcelo.exe", {},
                                 {.currentDirectory = dist, .environment = {}});
    const HWND main = driver::WaitForWindow(
        parcelo.Id(), L"", L"Создать программу установки - Morvane Parcelo " PARCELO_VERSION_W);
    const HWND count = driver::GetChild(main, L"Static", L"Всего файлов: 0");
    driver::ChooseSystemMenuItem(main, 0);
    driver::AnswerOpenDialog(parcelo.Id(), {projectPath});
    driver::WaitForText(count, L"Всего файлов: " + std::to_wstring(expected.size()),
                        std::chrono::minutes(1));
    driver::PostClick(driver::GetChild(main, L"Button", L"OK"));
    EXPECT_EQ(driver::AnswerMessageBox(parcelo.Id(), IDOK, std::chrono::minutes(1)).text,
              L"Установочная программа создана");
    EXPECT_EQ(parcelo.WaitForExit(), 0u);
  };
  const auto buildOnConsole = [&](const std::wstring& projectPath, const std::wstring& kind,
                                  const std::wstring& output) {
    const testsupport::ConsoleRun run = testsupport::RunRedirected(
        dist + L"\\parcelo-build.exe", {projectPath, kind, L"--output", output},
        {.currentDirectory = dir.Path(), .environment = {}}, std::chrono::minutes(1));
    EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
  };
  const std::wstring window = dir / L"Проект\\window folder";
  const std::wstring windowOneFile = dir / L"Проект\\window one file";
  const std::wstring console = dir / L"console folder";
  const std::wstring consoleOneFile = dir / L"console one file";
  buildInWindow(folderProject);
  buildInWindow(oneFileProject);
  buildOnConsole(oneFileProject, L"--folder", console);
  buildOnConsole(folderProject, L"--one-file", consoleOneFile);
  EXPECT_EQ(testsupport::FilesIn(windowOneFile), std::vector<std::wstring>{L"Setup.exe"});
  // The window and the console write the same bytes of each kind.
  for (const auto& [ours, theirs] : {std::pair{window, console}, {windowOneFile, consoleOneFile}}) {
    ASSERT_EQ(testsupport::FilesIn(ours), testsupport::FilesIn(theirs));
    for (const std::wstring& name : testsupport::FilesIn(ours))
      EXPECT_EQ(ReadFile(ours + L"\\" + name), ReadFile(theirs + L"\\" + name))
          << driver::Utf8(name);
  }

  std::vector<std::wstring> expectedTree = testsupport::Tree(tree);
  std::erase(expectedTree, L"debug.log");
  expectedTree.insert(std::upper_bound(expectedTree.begin(), expectedTree.end(), L"readme.txt"),
                      L"readme.txt");
  for (const std::wstring& folder : {window, windowOneFile, console, consoleOneFile}) {
    SCOPED_TRACE(testing::PrintToString(folder));
    const std::wstring target = folder + L" installed";
    driver::LaunchOptions options;
    options.currentDirectory = folder;
    driver::ChildProcess launcher(folder + L"\\Setup.exe", L"", options);
    HWND page = DriveToReadyPage(launcher.Id(), target);
    InstallAndFinish(launcher, page, std::chrono::minutes(2));
    EXPECT_EQ(testsupport::Tree(target), expectedTree);
    for (const auto& [name, bytes] : expected)
      EXPECT_EQ(ReadFile(target + L"\\" + name), bytes) << driver::Utf8(name);
  }
  // The Unix side removes the 100,000 files in a fraction of the time Wine takes; what is
  // left, or everything away from Wine, goes with the temporary folder.
  testsupport::RunUnixScript(
      dir / L"remove",
      "cd '" + driver::Utf8(testsupport::UnixPath(dir.Path())) +
          "' && find . -mindepth 1 -maxdepth 1 ! -name remove -exec rm -rf -- {} +");
}

// One-file setup files: the package built as a folder, then carried by the launcher's file,
// which is started from a download folder.
class OneFileEndToEnd : public LauncherEndToEnd {
 protected:
  // The setup file in a download folder that also holds another package's setup.ini and
  // data.dat, which it must never read.
  void MakeOneFile() {
    Build();
    layout = testsupport::MakeOneFileSetup(project.outputFolder + L"\\Setup.exe",
                                           project.outputFolder, setupFile);
    testsupport::WriteFile(download / L"setup.ini",
                           "[Main]\r\nProgName=Other\r\n[Data]\r\nFileCount=1\r\nFileSize=3\r\n"
                           "[Files]\r\nFileName1=other.txt\r\nFileSize1=3\r\n");
    testsupport::WriteFile(download / L"data.dat", "xyz");
  }
  std::unique_ptr<driver::ChildProcess> StartOneFile() {
    driver::LaunchOptions options;
    options.currentDirectory = download.Path();
    return std::make_unique<driver::ChildProcess>(setupFile, L"", options);
  }
  void Flip(uint64_t offset) {
    std::string bytes = ReadFile(setupFile);
    bytes.at(offset) ^= 0x04;
    testsupport::WriteFile(setupFile, bytes);
  }

  TempDir download;
  const std::wstring setupFile = download / L"Setup.exe";
  testsupport::OneFileLayout layout;
};

TEST_F(OneFileEndToEnd, InstallsItsOwnPackageThroughItsWindow) {
  project.useLicense = true;
  project.license.lines = {L"Лицензионное соглашение", L"Пункт 1."};
  project.useReadMe = true;
  project.readMe.lines = {L"Прочти меня"};
  Add(L"empty.txt", 0, 1);
  Add(L"block and one.bin", 200001, 2);
  Add(L"sub\\deeper\\Документ.txt", 1234, 4);
  MakeOneFile();
  auto launcher = StartOneFile();
  const std::wstring target = dir / L"Установлено\\Лабиринт";
  HWND window = DriveToReadyPage(launcher->Id(), target);
  InstallAndFinish(*launcher, window);
  ExpectInstalled(target);
  EXPECT_FALSE(platform::FileExists(target + L"\\other.txt"));
}

// Damage before the window: its message, no window, nothing written.
TEST_F(OneFileEndToEnd, DamagedSetupFileIsRefusedBeforeItsWindow) {
  Add(L"a.txt", 10, 1);
  MakeOneFile();
  const std::string good = ReadFile(setupFile);
  // The header's CRC made right again, and setup.ini's bytes from `from` on replaced with its
  // CRC right too: what only the check of format 2's UTF-8 finds.
  const auto sealed = [&](std::string bytes) {
    const uint64_t crcAt = layout.setupIni - 4;
    testsupport::PutLittleEndian(
        bytes, crcAt, package::Crc32c(0, bytes.data() + layout.header, crcAt - layout.header), 4);
    return bytes;
  };
  const auto withIni = [&](std::string_view from, std::string_view to) {
    std::string bytes = good;
    const size_t at = bytes.find(from, layout.setupIni);
    EXPECT_LT(at, layout.readMe) << from;
    bytes.replace(at, to.size(), to);
    testsupport::PutLittleEndian(
        bytes, layout.header + 56,
        package::Crc32c(0, bytes.data() + layout.setupIni, layout.readMe - layout.setupIni), 4);
    return sealed(bytes);
  };
  std::string flipped = good, encoding = good;
  flipped.at(layout.setupIni + 3) ^= 0x04;
  testsupport::PutLittleEndian(encoding, layout.header + 68, 1251, 4);
  const std::pair<const char*, std::string> cases[] = {
      {"a bit of setup.ini", flipped},
      {"a byte of setup.ini that is not UTF-8", withIni("Morvane", "Morv\xE1ne")},
      {"an overlong dot in an entry name", withIni("a.txt", "a\xC0\xAEtx")},
      {"a text encoding other than 65001", sealed(encoding)},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    testsupport::WriteFile(setupFile, bytes);
    auto launcher = StartOneFile();
    driver::MessageBoxInfo box = driver::AnswerMessageBox(launcher->Id(), IDOK);
    EXPECT_EQ(box.caption, L"Setup");
    EXPECT_NE(box.text.find(L"Пакет установки \"" + setupFile +
                            L"\" поврежден. Загрузите файл установки заново."),
              std::wstring::npos)
        << testing::PrintToString(box.text);
    EXPECT_EQ(launcher->WaitForExit(), 1u);
  }
}

// A damaged entry ends the run with its message before anything is written: an installation
// that it would update stays as it was, and "Готово" never comes.
TEST_F(OneFileEndToEnd, DamagedEntryIsNeverInstalled) {
  Add(L"a.txt", 10, 1);
  Add(L"b.bin", 300000, 2);
  Add(L"c.txt", 10, 3);
  MakeOneFile();
  Flip(layout.entries[1] + 250000);
  const std::wstring target = dir / L"target";
  const std::vector<std::pair<std::wstring, std::string>> old = {
      {L"a.txt", "old a"}, {L"b.bin", "old b"}, {L"c.txt", "old c"}};
  for (const auto& [name, bytes] : old) testsupport::WriteFile(target + L"\\" + name, bytes);
  auto launcher = StartOneFile();
  HWND window = DriveToReadyPage(launcher->Id(), target);
  driver::PostClick(driver::GetChild(window, L"Button", L"Установить"));
  driver::MessageBoxInfo box = driver::AnswerMessageBox(launcher->Id(), IDOK);
  EXPECT_EQ(box.text, L"Пакет установки \"" + setupFile +
                          L"\" поврежден: файл \"b.bin\" в нем искажен. Загрузите файл "
                          L"установки заново.");
  HWND cancel = driver::GetChild(window, L"Button", L"Отмена");
  EXPECT_FALSE(driver::IsEnabled(cancel)) << "no \"Готово\"";
  EXPECT_EQ(testsupport::Tree(target), (std::vector<std::wstring>{L"a.txt", L"b.bin", L"c.txt"}));
  for (const auto& [name, bytes] : old) EXPECT_EQ(ReadFile(target + L"\\" + name), bytes);
  driver::Close(window);
  EXPECT_EQ(launcher->WaitForExit(), 1u) << "a failed installation";
}

// Another program holds the setup file open with the right to delete or rename it, which
// keeps out the launcher's open that lets no writer in; a holder with the right to write would
// keep out the start itself. A launcher of a folder package starts as always, a one-file
// package is refused with that reason before its window.
TEST_F(OneFileEndToEnd, SetupFileHeldOpenByAnotherProgram) {
  Add(L"a.txt", 10, 1);
  MakeOneFile();
  const auto hold = [](const std::wstring& path) {
    return CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  {
    HANDLE writer = hold(project.outputFolder + L"\\Setup.exe");
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    auto launcher = StartPackage();
    driver::Close(WaitForPageOne(launcher->Id()));
    EXPECT_EQ(launcher->WaitForExit(), 0u);
    CloseHandle(writer);
  }
  HANDLE writer = hold(setupFile);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  auto launcher = StartOneFile();
  driver::MessageBoxInfo box = driver::AnswerMessageBox(launcher->Id(), IDOK);
  EXPECT_EQ(box.caption, L"Setup");
  const std::wstring prefix = L"Файл установки \"" + setupFile + L"\" открыт другой программой: ";
  EXPECT_EQ(box.text.substr(0, prefix.size()), prefix) << testing::PrintToString(box.text);
  EXPECT_TRUE(box.text.ends_with(L". Закройте эту программу и запустите установку снова."))
      << testing::PrintToString(box.text);
  EXPECT_EQ(launcher->WaitForExit(), 1u);
  CloseHandle(writer);
}

// The value after `label` on its line of osslsigncode's report.
std::string ReportValue(const std::string& report, const std::string& label, size_t from = 0) {
  const size_t at = report.find(label, from);
  if (at == std::string::npos) return {};
  const size_t start = at + label.size();
  return report.substr(start, report.find_first_of("\r\n", start) - start);
}

// Signed with Authenticode after the build, signed again over that signature, nested, and
// with the signature removed: each signature's digest holds, and each file installs exactly as
// the unsigned one.
TEST_F(OneFileEndToEnd, SignedSetupFilesInstallAsTheUnsigned) {
  project.useLicense = true;
  project.license.lines = {L"Условия"};
  Add(L"a.txt", 10, 1);
  Add(L"sub\\b.bin", 200001, 2);
  MakeOneFile();
  const std::wstring work = download / L"signing";
  const std::string sign = "osslsigncode sign -certs cert.pem -key key.pem -n Test ";
  const int status = testsupport::RunUnixScript(
      work,
      "set -e\ncd \"$(dirname \"$0\")\"\n"
      "openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 "
      "-subj /CN=Parcelo\n" +
          sign + "-in ../Setup.exe -out signed.exe\n" + sign +
          "-in signed.exe -out resigned.exe\n" + sign +
          "-nest -in signed.exe -out nested.exe\n"
          "osslsigncode remove-signature -in signed.exe -out removed.exe\n"
          "for f in signed resigned nested; do\n"
          "  osslsigncode verify -CAfile cert.pem -in $f.exe >$f.txt\n"
          "done\n");
  if (status < 0) GTEST_SKIP() << "signing needs the Unix side of Wine";
  ASSERT_EQ(status, 0) << ReadFile(work + L"\\output");
  for (const auto& [name, signatures] : std::vector<std::pair<std::wstring, int>>{
           {L"signed", 1}, {L"resigned", 1}, {L"nested", 2}}) {
    SCOPED_TRACE(testing::PrintToString(name));
    const std::string report = ReadFile(work + L"\\" + name + L".txt");
    size_t at = 0;
    for (int i = 0; i < signatures; ++i) {
      at = report.find("Signature Index: " + std::to_string(i), at);
      ASSERT_NE(at, std::string::npos) << report;
      const std::string current = ReportValue(report, "Current message digest    : ", at);
      EXPECT_FALSE(current.empty()) << report;
      EXPECT_EQ(current, ReportValue(report, "Calculated message digest : ", at));
    }
    EXPECT_NE(report.find("Number of verified signatures: " + std::to_string(signatures)),
              std::string::npos)
        << report;
  }
  for (const wchar_t* name : {L"signed", L"resigned", L"nested", L"removed"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    driver::LaunchOptions options;
    options.currentDirectory = download.Path();
    driver::ChildProcess launcher(work + L"\\" + name + L".exe", L"", options);
    const std::wstring target = dir / (L"target-" + std::wstring(name));
    HWND window = DriveToReadyPage(launcher.Id(), target);
    InstallAndFinish(launcher, window);
    ExpectInstalled(target);
  }
}

// Typed key by key, a network folder's share is asked only once its name is complete: each
// shorter name on the way ("\\p", "\\pa", ...) would wait on the network.
TEST_F(LauncherEndToEnd, NetworkFolderTypedKeyByKey) {
  const std::optional<std::wstring> root = testsupport::NetworkShareRoot();
  if (!root) GTEST_SKIP() << "no network share: PARCELO_UNC_SHARE is unset";
  const std::wstring share = root->substr(0, root->size() - 1);  // without its "\"
  Add(L"a.txt", 10, 1);
  Build();
  auto launcher = StartPackage();
  HWND window = WaitForPageOne(launcher->Id());
  driver::Click(driver::GetChild(window, L"Button", L"Далее >"));
  HWND edit = driver::GetChild(window, L"Edit", project.defaultPath);
  const std::wstring lineStart = L"Свободно на диске ";
  HWND line = nullptr;
  for (HWND child : driver::ChildWindows(window))
    if (driver::WindowText(child).starts_with(lineStart)) line = child;
  ASSERT_NE(line, nullptr) << driver::DescribeChildren(window);

  driver::TypeText(edit, share);
  driver::WaitForText(line, L"Свободно на диске \\: -1 байт");
  driver::TypeText(edit, share + L"\\Игры");
  const std::wstring asked = lineStart + share + L": ";
  driver::WaitUntil([&] { return driver::WindowText(line).starts_with(asked); },
                    "the share's free space", launcher->Id());
  EXPECT_GT(std::stoll(driver::WindowText(line).substr(asked.size())), 0);
  driver::Close(window);
  EXPECT_EQ(launcher->WaitForExit(), 0u);
}

// Exit question from the real window: No keeps the page, Yes ends the program.
TEST_F(LauncherEndToEnd, ExitQuestion) {
  Add(L"a.txt", 10, 1);
  Build();
  auto launcher = StartPackage();
  HWND window = driver::WaitForWindow(launcher->Id(), L"", L"Установка программы Лабиринт");
  HWND cancel = driver::GetChild(window, L"Button", L"Отмена");
  driver::WaitForEnabled(cancel, true);
  driver::PostClick(cancel);
  driver::MessageBoxInfo box = driver::AnswerMessageBox(launcher->Id(), IDNO);
  EXPECT_EQ(box.caption, L"Выход");
  EXPECT_EQ(box.buttons, (std::vector<int>{IDYES, IDNO}));
  EXPECT_FALSE(launcher->HasExited());
  driver::PostClick(cancel);
  driver::AnswerMessageBox(launcher->Id(), IDYES);
  EXPECT_EQ(launcher->WaitForExit(), 0u);
}

// The DLL names (lower case) in a module's import table: what the loader brings in before
// the module's own code runs.
std::vector<std::wstring> StaticImports(const std::wstring& path) {
  std::vector<std::wstring> names;
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return names;
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY | SEC_IMAGE, 0, 0, nullptr);
  const auto* base =
      mapping ? static_cast<const BYTE*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
  if (base) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress != 0) {
      for (auto* entry =
               reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
           entry->Name != 0; ++entry) {
        std::wstring name;
        for (const char* c = reinterpret_cast<const char*>(base + entry->Name); *c; ++c)
          name += static_cast<wchar_t>(*c >= 'A' && *c <= 'Z' ? *c + 32 : *c);
        names.push_back(name);
      }
    }
    UnmapViewOfFile(base);
  }
  if (mapping) CloseHandle(mapping);
  CloseHandle(file);
  return names;
}

// Every DLL that starting `exe` loads before its first instruction: its static imports, theirs
// from System32, and so on.
std::vector<std::wstring> LoadedAtStart(const std::wstring& exe) {
  std::vector<std::wstring> found;
  std::vector<std::wstring> pending = StaticImports(exe);
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  while (!pending.empty()) {
    std::wstring name = pending.back();
    pending.pop_back();
    if (std::find(found.begin(), found.end(), name) != found.end()) continue;
    found.push_back(name);
    for (std::wstring& more : StaticImports(std::wstring(system) + L"\\" + name))
      pending.push_back(std::move(more));
  }
  return found;
}

// Makes Wine prefer a DLL beside the program, as Windows searches for a DLL that is not a
// Known DLL, for one program name (a Windows parent cannot pass WINEDLLOVERRIDES on).
class NativeFirst {
 public:
  NativeFirst(const std::wstring& program, const std::vector<std::wstring>& dlls)
      : key_(L"Software\\Wine\\AppDefaults\\" + program) {
    HKEY overrides = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (key_ + L"\\DllOverrides").c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &overrides, nullptr) != ERROR_SUCCESS)
      throw std::runtime_error("cannot write the DLL overrides");
    const std::wstring nativeFirst = L"native,builtin";
    for (const std::wstring& dll : dlls)
      RegSetValueExW(overrides, dll.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(nativeFirst.c_str()),
                     static_cast<DWORD>((nativeFirst.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(overrides);
  }
  ~NativeFirst() { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
  NativeFirst(const NativeFirst&) = delete;
  NativeFirst& operator=(const NativeFirst&) = delete;

 private:
  std::wstring key_;
};

// A planted DLL of a system name in the package folder never runs. Wine prefers its own
// DLLs, so each name is set to native first, as Windows would search for it.
TEST_F(LauncherEndToEnd, PlantedDllsAreNeverLoaded) {
  project.useLicense = true;
  project.license.lines = {L"Условия"};
  project.setupFileName = L"ParceloPlanting.exe";
  Add(L"a.txt", 10, 1);
  Build();
  std::vector<std::wstring> names;
  for (const wchar_t* name : kPlantedNames) {
    ASSERT_TRUE(CopyFileW(driver::BesideTestExecutable(L"planted.dll").c_str(),
                          (project.outputFolder + L"\\" + name + L".dll").c_str(), FALSE));
    names.push_back(name);
  }
  NativeFirst launcherOverrides(project.setupFileName, names);
  NativeFirst probeOverrides(L"ParceloProbe.exe", names);
  driver::LaunchOptions options;
  options.currentDirectory = project.outputFolder;
  auto planted = [&] {
    std::vector<std::wstring> loaded;
    for (const wchar_t* name : kPlantedNames)
      if (platform::FileExists(project.outputFolder + L"\\" + name + L".dll.loaded"))
        loaded.push_back(name);
    return loaded;
  };

  // The trap works: a program that imports version.dll by name runs the planted one.
  {
    const std::wstring probe = project.outputFolder + L"\\ParceloProbe.exe";
    ASSERT_TRUE(CopyFileW(driver::BesideTestExecutable(L"planting_probe.exe").c_str(),
                          probe.c_str(), FALSE));
    driver::ChildProcess unprotected(probe, L"", options);
    unprotected.WaitForExit();
    ASSERT_EQ(planted(), std::vector<std::wstring>{L"version"});
    DeleteFileW((project.outputFolder + L"\\version.dll.loaded").c_str());
  }

  driver::ChildProcess launcher(project.outputFolder + L"\\" + project.setupFileName, L"", options);
  HWND window = driver::WaitForWindow(launcher.Id(), L"", L"Установка программы Лабиринт");
  HWND next = driver::GetChild(window, L"Button", L"Далее >");
  driver::Click(next);
  driver::SetChecked(driver::GetChild(window, L"Button", L"Я принимаю условия данного соглашения"),
                     true);
  driver::Click(next);
  // The folder browser brings in the shell's own DLLs.
  driver::PostClick(driver::GetChild(window, L"Button", L"Просмотр..."));
  HWND browser = driver::WaitForWindow(launcher.Id(), L"#32770", L"");
  driver::PressButton(browser, IDCANCEL);
  driver::WaitForWindowGone(browser);
  driver::SetText(driver::GetChild(window, L"Edit", project.defaultPath), dir / L"target");
  driver::Click(next);
  InstallAndFinish(launcher, window);

  // Only what the system's own DLLs import before the launcher's first instruction, which no
  // program can keep from its folder: nothing on Windows, whose DLLs a program loads at start
  // are Known DLLs; version.dll under Wine, whose user32 imports it.
  const std::vector<std::wstring> atStart =
      LoadedAtStart(project.outputFolder + L"\\" + project.setupFileName);
  std::vector<std::wstring> unavoidable;
  for (const wchar_t* name : kPlantedNames)
    if (std::find(atStart.begin(), atStart.end(), std::wstring(name) + L".dll") != atStart.end())
      unavoidable.push_back(name);
  EXPECT_EQ(planted(), unavoidable);
  EXPECT_EQ(ReadFile(dir / L"target\\a.txt"), ReadFile(dir / L"src\\a.txt"));
}

// Wine ignores the requested level, so the manifest's text is what can be checked.
TEST(LauncherResources, ManifestAndVersionInformation) {
  HMODULE launcher = LoadLibraryExW(ShippedLauncher().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(launcher, nullptr);
  HRSRC found = FindResourceW(launcher, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest";
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(launcher, found)));
  const std::string manifest(bytes, SizeofResource(launcher, found));
  for (const char* part :
       {"level=\"highestAvailable\"",
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", ">true</dpiAware>"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  EXPECT_NE(FindResourceW(launcher, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16)), nullptr)
      << "no version information";
  EXPECT_NE(FindResourceW(launcher, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr)
      << "no main icon";
  FreeLibrary(launcher);
}

// The launcher's own import table names Known DLLs only; everything else is loaded from
// System32 on first use.
TEST(LauncherImports, OnlyKnownDlls) {
  const std::vector<std::wstring> known = {L"kernel32.dll", L"user32.dll",   L"gdi32.dll",
                                           L"advapi32.dll", L"msvcrt.dll",   L"shell32.dll",
                                           L"ole32.dll",    L"oleaut32.dll", L"comdlg32.dll",
                                           L"shlwapi.dll",  L"imm32.dll"};
  const std::vector<std::wstring> imports = StaticImports(ShippedLauncher());
  ASSERT_FALSE(imports.empty());
  for (const std::wstring& name : imports)
    EXPECT_NE(std::find(known.begin(), known.end(), name), known.end())
        << driver::Utf8(name) << " is no Known DLL";
}

// scripts/test gives the prefix a drive of 1 MB where it may mount one.
TEST_F(LauncherEndToEnd, FullDiskShowsTheWriteErrorAndNeverCompletes) {
  const std::optional<std::wstring> fullDisk = testsupport::FullDiskRoot();
  if (!fullDisk) GTEST_SKIP() << testsupport::kNoFullDisk;
  TempDir onFullDisk(*fullDisk);
  Add(L"small.txt", 1000, 1);
  Add(L"big.bin", 3 * 1024 * 1024, 2);
  Add(L"after.txt", 10, 3);
  Build();
  const std::wstring target = onFullDisk / L"target";
  auto launcher = StartPackage();
  HWND window = DriveToReadyPage(launcher->Id(), target);
  driver::PostClick(driver::GetChild(window, L"Button", L"Установить"));
  driver::MessageBoxInfo box = driver::AnswerMessageBox(launcher->Id(), IDOK);
  const std::wstring prefix = L"Cannot write file \"" + target + L"\\big.bin\". ";
  EXPECT_EQ(box.text.substr(0, prefix.size()), prefix) << driver::Utf8(box.text);
  EXPECT_GT(box.text.size(), prefix.size() + 2) << "the system's reason";
  EXPECT_FALSE(platform::FileExists(target + L"\\big.bin")) << "no shortened file";
  EXPECT_EQ(ReadFile(target + L"\\small.txt"), ReadFile(dir / L"src\\small.txt"));
  // Written beside big.bin, a later entry is complete or absent.
  if (platform::FileExists(target + L"\\after.txt")) {
    EXPECT_EQ(ReadFile(target + L"\\after.txt"), ReadFile(dir / L"src\\after.txt"));
  }
  HWND cancel = driver::GetChild(window, L"Button", L"Отмена");
  EXPECT_FALSE(driver::IsEnabled(cancel)) << "never \"Готово\"";
  driver::Close(window);
  EXPECT_EQ(launcher->WaitForExit(), 1u) << "a failed installation";
}

// A close asked for right after "Установить", or while its error is shown, waits until the
// user has dismissed the error; the program then ends with status 1.
TEST_F(LauncherEndToEnd, CloseDuringAFailingInstallationShowsTheErrorFirst) {
  const std::optional<std::wstring> fullDisk = testsupport::FullDiskRoot();
  if (!fullDisk) GTEST_SKIP() << testsupport::kNoFullDisk;
  TempDir onFullDisk(*fullDisk);
  Add(L"first.bin", 200001, 1);
  Add(L"big.bin", 3000000, 2);
  Add(L"last.bin", 5000, 3);
  Build();
  const std::wstring target = onFullDisk / L"target";
  for (bool inTheBox : {false, true}) {
    SCOPED_TRACE(inTheBox ? "close while the box is up" : "close right after the click");
    auto launcher = StartPackage();
    HWND window = DriveToReadyPage(launcher->Id(), target);
    driver::PostClick(driver::GetChild(window, L"Button", L"Установить"));
    if (!inTheBox) driver::Close(window);
    const driver::MessageBoxInfo box = driver::WaitForMessageBox(launcher->Id());
    EXPECT_NE(box.text.find(L"Cannot write file \"" + target + L"\\big.bin\"."), std::wstring::npos)
        << driver::Utf8(box.text);
    // Posted before the answer, the close comes first out of the queue.
    if (inTheBox) driver::Close(window);
    driver::PressButton(box.window, IDOK);
    EXPECT_EQ(launcher->WaitForExit(), 1u);
    testsupport::RemoveTree(target);
  }
}

}  // namespace
