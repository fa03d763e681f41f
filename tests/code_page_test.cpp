// One file reads right on every Windows: the shipped launcher installs one package, whose
// names and texts mix scripts, under the ANSI code pages of five systems; the window under two
// of them and both consoles build it with the same bytes.
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Version.h"
#include "builder/Build.h"
#include "platform/FileSystem.h"
#include "tests/support/BuildRecorders.h"
#include "tests/support/ConsoleRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnixLink.h"
#include "tests/support/WindowDriver.h"

namespace {

namespace driver = testsupport;
using testsupport::ReadFile;
using testsupport::TempDir;

// Under Wine 8 a process's ANSI code page follows its LANG; scripts/test makes the locales.
struct Locale {
  const wchar_t* name;
  UINT codePage;
};
// None of the first four pages can hold all the scripts of the texts below, while 65001 is UTF-8
// and can. The test names are cut from these locale names, so they have to stay different up to
// the dot.
constexpr Locale kLocales[] = {{L"ru_RU.UTF-8", 1251},
                               {L"en_US.UTF-8", 1252},
                               {L"el_GR.UTF-8", 1253},
                               {L"ja_JP.UTF-8", 932},
                               {L"kk_KZ.UTF-8", 65001}};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Locale. A failing case then reads like "ru_RU.UTF-8 (1251)" instead of a dump of the struct's
// bytes.
void PrintTo(const Locale& locale, std::ostream* out) {
  *out << testsupport::Utf8(locale.name) << " (" << locale.codePage << ")";
}

// Cyrillic, Greek, CJK, accented Latin and one character outside the BMP, in every text.
const std::wstring kProduct = L"Атлас Ωμέγα 日本 Café \U0001F600";
const std::wstring kCompany = L"Север Ελλάς 会社 Müller";
// Only shown and read back: the test types a folder of its temporary directory over it before it
// installs.
const std::wstring kDefaultPath = L"C:\\Программы\\Ωμέγα 日本 é\U0001F600";
const std::vector<std::wstring> kReadMe = {L"Сведения: Ωμέγα", L"日本語のテキスト",
                                           L"Ça va, Zoë? \U0001F600"};
const std::vector<std::wstring> kLicense = {L"Лицензия", L"Άδεια χρήσης", L"使用許諾",
                                            L"Señor \U0001F600"};
// Each folder's first letters differ, so that its order is the same under every system's
// upper-case table.
const std::vector<std::wstring> kEntries = {L"Документы\\отчёт.txt", L"Ωμέγα\\αρχείο.txt",
                                            L"日本語\\ファイル.txt", L"Café\\résumé.txt",
                                            L"\U0001F600 смайл.txt"};

// Adds one backslash whatever the folder ends with, so the folder has to come without one.
std::wstring operator/(const std::wstring& folder, std::wstring_view name) {
  return folder + L"\\" + std::wstring(name);
}

std::wstring Dist() {
  return platform::FullPath(driver::BesideTestExecutable(L"..\\dist"));
}

// Puts a break between lines and none after the last, as the memos are read back: three lines get
// two breaks. The break depends on text gathered so far, so the first line must not be empty.
std::wstring Joined(const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (const std::wstring& line : lines) text += (text.empty() ? L"" : L"\r\n") + line;
  return text;
}

// The code page a program started in `locale` runs with.
UINT CodePageIn(const Locale& locale, const std::wstring& folder) {
  // The exit code of the probe is taken as its code page, which makes the result a plain number to
  // compare with Locale::codePage.
  driver::ChildProcess probe(driver::BesideTestExecutable(L"acp_probe.exe"), {},
                             {.currentDirectory = folder, .locale = locale.name});
  return probe.WaitForExit();
}

class CodePageTest : public ::testing::TestWithParam<Locale> {
 protected:
  void SetUp() override {
    // Sizes run 1000, 1333, 1666, 1999, 2332 with seeds 1 to 5, so a file installed under
    // another's name shows up as a difference in bytes.
    for (size_t i = 0; i < kEntries.size(); ++i)
      testsupport::WriteFile(source / kEntries[i],
                             testsupport::Pattern(1000 + 333 * i, static_cast<unsigned>(i + 1)));
  }

  // Has to stay above source, which is built from it when the fixture is constructed.
  TempDir dir;
  const std::wstring source = dir / L"Проект\\tree";
};

std::string ReadFileIn(const std::wstring& folder) {
  const std::vector<std::wstring> files = testsupport::FilesIn(folder);
  // A wrong count is recorded without stopping the test, since a function that returns a value
  // can't use ASSERT. An empty folder then gives an empty string instead of an index past the end.
  EXPECT_EQ(files.size(), 1u) << driver::Utf8(folder);
  return files.empty() ? std::string() : ReadFile(folder + L"\\" + files[0]);
}

// The package made by the build in this process: its code page plays no part.
std::wstring BuildPackage(const std::wstring& source, const std::wstring& folder) {
  builder::Project project;
  project.productName = kProduct;
  project.companyName = kCompany;
  project.defaultPath = kDefaultPath;
  project.setupFileName = L"Setup.exe";
  project.outputFolder = folder;
  project.startDirectory = Dist();
  project.oneFile = true;
  project.useReadMe = true;
  project.readMe.lines = kReadMe;
  project.readMe.font.name = L"Ωμέγα Sans";
  project.useLicense = true;
  project.license.lines = kLicense;
  // Each entry carries its size as text, read from the file itself, so the files have to be
  // written before this runs; SetUp does that.
  for (const std::wstring& name : kEntries)
    project.entries.push_back(
        {name, source, std::to_wstring(ReadFile(source + L"\\" + name).size())});
  testsupport::QuietProgress progress;
  testsupport::Log shown;
  testsupport::RecordingDialogs dialogs{shown};
  builder::BuildHost host{progress, dialogs, [] {}, nullptr};
  builder::BuildPackage(project, host);
  // The whole log is compared, so a warning or a second message fails the test as surely as a
  // missing notice.
  EXPECT_EQ(shown, testsupport::Log{L"notice:Установочная программа создана"});
  return folder + L"\\Setup.exe";
}

// Through the launcher's window, in the system's code page: the title, the welcome, both
// memos and the default folder read back from the controls, then the tree installed.
TEST_P(CodePageTest, ShippedLauncherInstallsTheNamesAndShowsTheTextsExactly) {
  const Locale locale = GetParam();
  // Without the locale installed the launcher would run under some other code page and the case
  // would pass without testing its own, so it stops here.
  ASSERT_EQ(CodePageIn(locale, dir.Path()), locale.codePage);

  const std::wstring built = BuildPackage(source, dir / L"package");
  // A name of its own: the process is found by it.
  const std::wstring setupFile = dir / (L"setup-" + std::wstring(locale.name) + L".exe");
  // TRUE makes the copy fail if the name is already taken, so the launcher started next is the one
  // just built.
  ASSERT_TRUE(CopyFileW(built.c_str(), setupFile.c_str(), TRUE));
  driver::ChildProcess launcher(setupFile, {},
                                {.currentDirectory = dir.Path(), .locale = locale.name});
  const DWORD id = launcher.Id();
  const HWND window = driver::WaitForWindow(id, L"", L"Установка программы " + kProduct);
  EXPECT_EQ(driver::WindowText(window), L"Установка программы " + kProduct);
  // The pages belong to another process and change in their own time, so a control is polled for
  // by class and exact text rather than looked up once.
  const auto waitForChild = [&](const wchar_t* className, const std::wstring& text) {
    driver::WaitUntil([&] { return driver::FindChild(window, className, text) != nullptr; },
                      "a " + driver::Utf8(className) + " reading " + driver::Utf8(text), id);
  };
  waitForChild(L"Static", L"Добро пожаловать в программу установки " + kProduct + L" от " +
                              kCompany + L". Эта программа установит " + kProduct +
                              L" на ваш компьютер.");
  // One handle serves all pages: the button stays the same window while its caption later turns
  // into "Установить".
  HWND next = driver::GetChild(window, L"Button", L"Далее >");
  driver::WaitForEnabled(next, true);
  driver::Click(next);
  waitForChild(L"Edit", Joined(kLicense));
  driver::SetChecked(driver::GetChild(window, L"Button", L"Я принимаю условия данного соглашения"),
                     true);
  // The button is waited for again because it is the accepted licence that lets the page be left;
  // a click before that would be lost.
  driver::WaitForEnabled(next, true);
  driver::Click(next);
  waitForChild(L"Edit", Joined(kReadMe));
  driver::Click(next);
  waitForChild(L"Edit", kDefaultPath);
  // Inside the temporary directory, so that nothing is written to the default path and the tree is
  // removed with the test.
  const std::wstring target = dir / L"Установлено";
  driver::TypeText(driver::GetChild(window, L"Edit", kDefaultPath), target);
  driver::Click(next);
  driver::WaitForText(next, L"Установить");
  // Taken while the caption is still "Отмена"; the same window reads "Готово" once the
  // installation is over, which is how the end is noticed.
  HWND done = driver::GetChild(window, L"Button", L"Отмена");
  driver::PostClick(next);
  driver::WaitForText(done, L"Готово");
  driver::WaitForEnabled(done, true);
  driver::PostClick(done);
  EXPECT_EQ(launcher.WaitForExit(), 0u);

  // Tree compares the two folders as a whole, so an extra file fails too; the loop then compares
  // contents name by name.
  EXPECT_EQ(testsupport::Tree(target), testsupport::Tree(source));
  for (const std::wstring& name : kEntries)
    EXPECT_EQ(ReadFile(target + L"\\" + name), ReadFile(source + L"\\" + name))
        << driver::Utf8(name);
}

INSTANTIATE_TEST_SUITE_P(Locales, CodePageTest, ::testing::ValuesIn(kLocales),
                         [](const testing::TestParamInfo<Locale>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "ru_RU.UTF-8" is cut to "ru_RU".
                           std::string name = driver::Utf8(info.param.name);
                           return name.substr(0, name.find('.'));
                         });

// The window under two code pages, parcelo-build.exe and the native parcelo-build build one
// project into the same bytes.
TEST(CodePageBuilds, WindowsUnderTwoCodePagesAndBothConsolesGiveTheSameBytes) {
  const std::wstring native = driver::BesideTestExecutable(L"..\\native\\dist\\parcelo-build");
  // Checked before anything slow is started, with the step that makes the file named in the
  // failure.
  ASSERT_TRUE(platform::FileExists(native)) << "scripts/test builds build/native first";
  TempDir dir;
  std::string rows;
  for (size_t i = 0; i < kEntries.size(); ++i) {
    // The row's size comes from the very bytes written, 500, 577, 654, 731 and 808, so the
    // project's list agrees with the disk.
    const std::string bytes = testsupport::Pattern(500 + 77 * i, static_cast<unsigned>(i + 3));
    testsupport::WriteFile(dir / (L"tree\\" + kEntries[i]), bytes);
    rows += "Row = " + std::to_string(bytes.size()) + " | " + driver::Utf8(kEntries[i]) + "\r\n";
  }
  // The paths are relative on purpose of the comparison: "out" and "tree" are taken below the
  // project's folder, though the window runs in another current folder.
  std::string text = "[Project]\r\nFormat = 1\r\nProductName = " + driver::Utf8(kProduct) +
                     "\r\nCompanyName = " + driver::Utf8(kCompany) +
                     "\r\nDefaultPath = " + driver::Utf8(kDefaultPath) +
                     "\r\nSetupFileName = Установка.exe\r\nOutputFolder = out\r\nOneFile = 1\r\n"
                     "[Information]\r\nUse = 1\r\nFontName = Ωμέγα Sans\r\n";
  for (const std::wstring& line : kReadMe) text += "Line = " + driver::Utf8(line) + "\r\n";
  text += "[License]\r\nUse = 1\r\n";
  for (const std::wstring& line : kLicense) text += "Line = " + driver::Utf8(line) + "\r\n";
  text += "[Files]\r\nFolder = tree\r\n" + rows;
  const std::wstring project = dir / L"Проект.parcelo";
  testsupport::WriteFile(project, text);

  // The builder from a folder of its own under a name of its own: the process is found by it.
  const std::wstring builderDir = dir / L"builder";
  platform::ForceDirectories(builderDir);
  // The builder is started in this folder and needs the launcher and the icon there, as it has
  // them in dist.
  for (const wchar_t* name : {L"Parcelo.dat", L"setup.ico"})
    ASSERT_TRUE(CopyFileW((Dist() + L"\\" + name).c_str(), (builderDir / name).c_str(), TRUE));
  std::vector<std::pair<std::wstring, std::string>> built;
  for (const wchar_t* locale : {L"ru_RU.UTF-8", L"en_US.UTF-8"}) {
    SCOPED_TRACE(driver::Utf8(locale));
    const std::wstring exe = builderDir / (L"Parcelo-" + std::wstring(locale) + L".exe");
    ASSERT_TRUE(CopyFileW((Dist() + L"\\Parcelo.exe").c_str(), exe.c_str(), TRUE));
    driver::ChildProcess parcelo(exe, {}, {.currentDirectory = builderDir, .locale = locale});
    const HWND main = driver::WaitForWindow(
        parcelo.Id(), L"", L"Создать программу установки - Morvane Parcelo " PARCELO_VERSION_W);
    // The label is found while it still counts 0, and its handle is kept to see the count become
    // 5.
    const HWND count = driver::GetChild(main, L"Static", L"Всего файлов: 0");
    driver::ChooseSystemMenuItem(main, 0);
    driver::AnswerOpenDialog(parcelo.Id(), {project});
    // OK must wait for this: pressed earlier, it would act on a project not yet loaded.
    driver::WaitForText(count, L"Всего файлов: " + std::to_wstring(kEntries.size()));
    driver::PostClick(driver::GetChild(main, L"Button", L"OK"));
    EXPECT_EQ(driver::AnswerMessageBox(parcelo.Id(), IDOK).text, L"Установочная программа создана");
    EXPECT_EQ(parcelo.WaitForExit(), 0u);
    built.emplace_back(locale, ReadFileIn(dir / L"out"));
    // Both locales write to the same folder. Without the removal, a second run that wrote nothing
    // would be compared with the first one's file and pass.
    testsupport::RemoveTree(dir / L"out");
  }
  // Here --output takes the place of the project's "out", so each console leaves its file in a
  // folder of its own.
  const testsupport::ConsoleRun run = testsupport::RunRedirected(
      Dist() + L"\\parcelo-build.exe", {project, L"--output", dir / L"console"},
      {.currentDirectory = dir.Path(), .environment = {}});
  EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
  built.emplace_back(L"parcelo-build.exe", ReadFileIn(dir / L"console"));
  // Single quotes keep the spaces of the paths from the shell, which holds as long as no path has
  // a quote in it. The script's own folder is "native run", apart from "native", where ReadFileIn
  // expects a single file.
  const int status = testsupport::RunUnixScript(
      dir / L"native run", "'" + driver::Utf8(testsupport::UnixPath(native)) + "' '" +
                               driver::Utf8(testsupport::UnixPath(project)) + "' --output '" +
                               driver::Utf8(testsupport::UnixPath(dir / L"native")) + "'");
  EXPECT_EQ(status, 0) << ReadFile(dir / L"native run\\output");
  built.emplace_back(L"native parcelo-build", ReadFileIn(dir / L"native"));

  // ReadFileIn gives an empty string when nothing was built, and four empty strings would be
  // equal.
  ASSERT_GT(built[0].second.size(), 0u);
  // Compared inside EXPECT_TRUE so that a difference names the builder instead of printing whole
  // packages.
  for (const auto& [who, bytes] : built)
    EXPECT_TRUE(bytes == built[0].second) << driver::Utf8(who) << " differs from the window's";
}

}  // namespace
