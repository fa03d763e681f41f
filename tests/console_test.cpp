// The console build's parts in this process: its command line, and its output redirected into
// a file as a build server's log takes it.
#include <gtest/gtest.h>
#include <windows.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/Arguments.h"
#include "console/ConsoleBuild.h"
#include "console/ConsoleOutput.h"
#include "console/ConsoleProgress.h"
#include "console/ErrorText.h"
#include "platform/Error.h"
#include "platform/win32/Handle.h"
#include "tests/support/TempDir.h"

namespace {

using console::Command;
using testsupport::ReadFile;
using testsupport::TempDir;

// One command line and what ParseArguments must make of it. The project, outputFolder and
// allowMissing values are compared for kBuild alone, so rows for help or wrong usage leave them
// empty.
struct ArgumentsCase {
  std::vector<std::wstring> arguments;
  Command::Kind kind;
  std::wstring project;
  std::wstring outputFolder;  // empty: none given
  bool allowMissing;
  std::wstring problem;
};

// The rows fix the order and spelling that are accepted: options may stand before or after the
// project, and --output takes its folder either from the next argument or after "=". An empty
// argument counts as no project, and --help wins over a project given beside it.
TEST(ConsoleArguments, ParseAsUsageLineSays) {
  const ArgumentsCase cases[] = {
      {{L"a.parcelo"}, Command::kBuild, L"a.parcelo", L"", false, L""},
      {{L"--allow-missing", L"a b.parcelo", L"--output", L"C:\\Out put"},
       Command::kBuild,
       L"a b.parcelo",
       L"C:\\Out put",
       true,
       L""},
      {{L"a.parcelo", L"--output=D:\\Out"}, Command::kBuild, L"a.parcelo", L"D:\\Out", false, L""},
      {{L"a.parcelo", L"--help"}, Command::kHelp, L"", L"", false, L""},
      {{L"/?"}, Command::kHelp, L"", L"", false, L""},
      {{}, Command::kWrongUsage, L"", L"", false, L"Не указан файл проекта"},
      {{L""}, Command::kWrongUsage, L"", L"", false, L"Не указан файл проекта"},
      {{L"--allow-missing"}, Command::kWrongUsage, L"", L"", false, L"Не указан файл проекта"},
      {{L"a.parcelo", L"b.parcelo"},
       Command::kWrongUsage,
       L"",
       L"",
       false,
       L"Лишний параметр \"b.parcelo\": проект можно указать только один"},
      {{L"a.parcelo", L"--force"},
       Command::kWrongUsage,
       L"",
       L"",
       false,
       L"Неизвестный параметр \"--force\""},
      {{L"a.parcelo", L"--output"},
       Command::kWrongUsage,
       L"",
       L"",
       false,
       L"После --output не указана папка"},
      {{L"a.parcelo", L"--output="},
       Command::kWrongUsage,
       L"",
       L"",
       false,
       L"После --output не указана папка"},
      {{L"a.parcelo", L"--output", L"x", L"--output", L"y"},
       Command::kWrongUsage,
       L"",
       L"",
       false,
       L"Параметр --output указан дважды"},
  };
  for (const ArgumentsCase& c : cases) {
    const Command command = console::ParseArguments(c.arguments);
    // The last argument is enough to tell a failing row. The row without arguments needs its own
    // text, because back() on an empty vector is undefined.
    SCOPED_TRACE(c.arguments.empty() ? std::wstring(L"(none)") : c.arguments.back());
    EXPECT_EQ(command.kind, c.kind);
    // Compared for each kind: a build or a help request must leave the problem empty.
    EXPECT_EQ(command.problem, c.problem);
    // What a refused line or a help request leaves in command.build is not fixed by this table.
    if (c.kind != Command::kBuild) continue;
    EXPECT_EQ(command.build.project, c.project);
    // An absent folder is folded into the empty string, the table's way of writing "none given".
    EXPECT_EQ(command.build.outputFolder.value_or(L""), c.outputFolder);
    EXPECT_EQ(command.build.allowMissing, c.allowMissing);
  }
}

// --one-file and --folder set the kind in place of the project's; together they are wrong.
TEST(ConsoleArguments, OneFileAndFolderAreAlternatives) {
  using console::PackageKind;
  // An empty kind means that neither option was given, and the project's own kind is left to
  // stand.
  const struct {
    std::vector<std::wstring> arguments;
    std::optional<PackageKind> kind;
    std::wstring problem;
  } cases[] = {
      {{L"a.parcelo"}, std::nullopt, L""},
      {{L"a.parcelo", L"--one-file"}, PackageKind::kOneFile, L""},
      {{L"--folder", L"a.parcelo"}, PackageKind::kFolder, L""},
      {{L"--one-file", L"a.parcelo", L"--one-file"}, PackageKind::kOneFile, L""},
      {{L"a.parcelo", L"--one-file", L"--folder"},
       std::nullopt,
       L"Параметры --one-file и --folder нельзя указывать вместе"},
      {{L"--folder", L"--output", L"x", L"--one-file", L"a.parcelo"},
       std::nullopt,
       L"Параметры --one-file и --folder нельзя указывать вместе"},
      {{L"a.parcelo", L"--onefile"}, std::nullopt, L"Неизвестный параметр \"--onefile\""},
  };
  for (const auto& c : cases) {
    const Command command = console::ParseArguments(c.arguments);
    // The whole list is printed here, since several rows end with the same argument, a.parcelo,
    // and the last one alone would not tell them apart.
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(command.problem, c.problem);
    // The table has no column for the command's kind because it follows from the problem: an empty
    // text means a build, any other text wrong usage.
    EXPECT_EQ(command.kind, c.problem.empty() ? Command::kBuild : Command::kWrongUsage);
    // Checked for refused lines as well. After "--one-file --folder" the result must hold no kind
    // at all, not the one that was read first.
    EXPECT_EQ(command.build.kind, c.kind);
  }
}

// --set KEY=VALUE, repeatable, in both forms of the other options; a wrong one is named by its
// number among the arguments and its text.
TEST(ConsoleArguments, SetTakesLinesOfTheProjectNamedByTheirArgument) {
  const Command command = console::ParseArguments(std::vector<std::wstring>{
      L"a.parcelo", L"--set", L"ProductName=Atlas 2.0", L"--set=setupfilename = \"A 2.exe\"",
      L"--set", L"ProductName=Atlas 3"});
  ASSERT_EQ(command.kind, Command::kBuild) << testing::PrintToString(command.problem);
  std::vector<std::wstring> settings;
  for (const builder::ProjectSetting& setting : command.build.settings)
    settings.push_back(setting.key + L"|" + setting.value + L"|" + setting.source);
  EXPECT_EQ(settings,
            (std::vector<std::wstring>{
                L"ProductName|Atlas 2.0|параметр 3 \"ProductName=Atlas 2.0\"",
                L"setupfilename|\"A 2.exe\"|параметр 4 \"--set=setupfilename = \"A 2.exe\"\"",
                L"ProductName|Atlas 3|параметр 6 \"ProductName=Atlas 3\""}));

  const std::pair<std::vector<std::wstring>, std::wstring> wrong[] = {
      {{L"a.parcelo", L"--set"}, L"После --set не указано КЛЮЧ=ЗНАЧЕНИЕ"},
      {{L"--set", L"--output", L"a.parcelo"},
       L"Параметр 2 \"--output\": ожидается КЛЮЧ=ЗНАЧЕНИЕ, например ProductName=Atlas"},
      {{L"a.parcelo", L"--set=Product=A"},
       L"Параметр 2 \"--set=Product=A\": неизвестный ключ Product в разделе [Project]"},
      {{L"a.parcelo", L"--set", L"OneFile=2"},
       L"Параметр 3 \"OneFile=2\": OneFile: ожидается 0 или 1"},
  };
  for (const auto& [arguments, problem] : wrong) {
    const Command refused = console::ParseArguments(arguments);
    EXPECT_EQ(refused.kind, Command::kWrongUsage);
    EXPECT_EQ(refused.problem, problem);
  }
}

// Standard output and error redirected into two files of a temporary folder.
class RedirectedOutput : public ::testing::Test {
 protected:
  // CREATE_ALWAYS starts each log empty, and FILE_SHARE_READ admits readers, but no second writer,
  // while the handle is open.
  static platform::UniqueHandle CreateLog(const std::wstring& path) {
    return platform::UniqueHandle(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                              CREATE_ALWAYS, 0, nullptr));
  }

  // What reached the file; the handles are closed first.
  std::string Written(const wchar_t* name) {
    // The streams in output were made from these handles, so a test calls Written only when it has
    // finished writing. The tests call it once for each file; the second call finds both handles
    // already reset.
    out.Reset();
    err.Reset();
    return ReadFile(temp / name);
  }

  // Members are built in the order they are declared: the folder, the two files in it, then the
  // output over their handles. Destruction runs backwards, so the files are closed before the
  // folder object goes.
  TempDir temp;
  platform::UniqueHandle out = CreateLog(temp / L"out.txt");
  platform::UniqueHandle err = CreateLog(temp / L"err.txt");
  // The streams receive the handle values as integers; closing the handles stays with out and err,
  // which is what Written relies on.
  console::ConsoleOutput output{platform::ConsoleStream(reinterpret_cast<intptr_t>(out.Get())),
                                platform::ConsoleStream(reinterpret_cast<intptr_t>(err.Get()))};
};

TEST_F(RedirectedOutput, MessagesAreUtf8LinesWithTheirOwnLineBreaks) {
  EXPECT_FALSE(output.OutIsConsole());
  // A status text is meant for a console alone, so it must leave no trace in the expected contents
  // of out.txt.
  output.SetStatus(L"не на консоли: пропадает");
  output.Out(L"Установочная программа создана");
  // The lone \r inside this message must reach the file as \r\n, the same break that ends the
  // line.
  output.Err(L"Ни на одном из ваших дисков нет достаточного\rсвободного места");
  // An empty message is still a line: it accounts for the second \r\n expected in out.txt.
  output.Out(L"");
  EXPECT_EQ(Written(L"out.txt"), "Установочная программа создана\r\n\r\n");
  EXPECT_EQ(Written(L"err.txt"),
            "Ни на одном из ваших дисков нет достаточного\r\nсвободного места\r\n");
}

// The bar values of a build of eleven entries and one file of 450000 bytes, then the archiver.
TEST_F(RedirectedOutput, ProgressGivesOneLinePerPhaseAndChangeOfPercentage) {
  console::ConsoleProgress progress(output);
  progress.Show();
  progress.SetPhase(L"Cоздание файла INI...");
  // The repeated 50 must add no line, so three values give two lines with a percentage.
  for (int percent : {50, 50, 100}) {
    progress.SetTotalBar(percent);
    progress.ProcessMessages();
  }
  progress.SetPhase(L"Создание файла с программой...");
  // Rounded down, 200000 of 450000 bytes are 44 percent and 400000 are 88.
  for (int percent : {44, 88}) {
    // Neither the file's name nor its bar shows in the log. The file bar gets the same value as
    // the total here, and still each step gives a single line.
    progress.SetFileName(L"big.bin");
    progress.SetTotalBar(percent);
    progress.SetFileBar(percent);
  }
  progress.SetFileName(L"");
  // A new phase starts with its name alone; the 88 percent of the phase before is not carried
  // over.
  progress.SetPhase(L"Запускается WinRAR...");
  progress.Close();
  EXPECT_EQ(Written(L"out.txt"),
            "Cоздание файла INI...\r\n"
            "Cоздание файла INI... 50%\r\n"
            "Cоздание файла INI... 100%\r\n"
            "Создание файла с программой...\r\n"
            "Создание файла с программой... 44%\r\n"
            "Создание файла с программой... 88%\r\n"
            "Запускается WinRAR...\r\n");
  // Progress belongs to standard output, which leaves standard error to the failures.
  EXPECT_EQ(Written(L"err.txt"), "");
}

// No drive can be asked: the build's notice of too little room is a failure, on standard error.
TEST_F(RedirectedOutput, NoRoomOnAnyDriveExitsTwo) {
  // Both queries are replaced, so the outcome does not depend on the drives of the machine that
  // runs the test.
  class NoDrives : public builder::DriveQueries {
   public:
    bool RootExists(int) const override { return false; }
    int64_t FreeSpace(int) const override { return -1; }
  } drives;
  // The source exists and has the three bytes that its entry lists, so neither a missing file nor
  // a changed size can be the reason for the failure.
  testsupport::WriteFile(temp / L"src\\a.txt", "abc");
  builder::Project project;
  project.productName = L"Atlas";
  project.companyName = L"North";
  project.defaultPath = L"C:\\Atlas";
  project.setupFileName = L"Setup.exe";
  project.outputFolder = temp / L"out";
  project.entries = {{L"a.txt", temp / L"src", L"3"}};
  // The failure comes back as an exit code, and its text has already been written to output by
  // then.
  EXPECT_EQ(console::BuildProject(project, output, drives), console::kExitFailed);
  EXPECT_EQ(Written(L"out.txt"), "");
  EXPECT_EQ(Written(L"err.txt"),
            "Ни на одном из ваших дисков нет достаточного\r\nсвободного места для создания "
            "установки\r\n");
}

TEST(ConsoleErrors, TheSystemsRefusalsAreToldInRussian) {
  const std::wstring path = L"C:\\Выпуск\\data.dat";
  // The system words this message in its own language, so the expected text is put together at run
  // time. The other codes in the table have fixed Russian wordings; this one falls back to the
  // system's text with the code, 112, after it.
  const std::wstring noRoom = platform::SystemMessage(ERROR_DISK_FULL);
  const struct {
    // An exception_ptr lets one table hold errors of different classes without cutting them down
    // to their base.
    std::exception_ptr error;
    // Includes the closing full stop, which the last row expects even though its message has none.
    std::wstring text;
  } cases[] = {
      {std::make_exception_ptr(platform::FileOpenError(path, ERROR_FILE_NOT_FOUND)),
       L"Не удалось открыть файл \"C:\\Выпуск\\data.dat\": файл не найден."},
      {std::make_exception_ptr(platform::FileCreateError(path, ERROR_PATH_NOT_FOUND)),
       L"Не удалось создать файл \"C:\\Выпуск\\data.dat\": папка не найдена."},
      {std::make_exception_ptr(platform::FileDeleteError(path, ERROR_ACCESS_DENIED)),
       L"Не удалось удалить файл \"C:\\Выпуск\\data.dat\": доступ запрещён."},
      {std::make_exception_ptr(platform::FileReadError(path, ERROR_SHARING_VIOLATION)),
       L"Не удалось прочитать файл \"C:\\Выпуск\\data.dat\": файл занят другой программой."},
      {std::make_exception_ptr(platform::FileWriteError(path, ERROR_DISK_FULL)),
       L"Не удалось записать файл \"C:\\Выпуск\\data.dat\": " + noRoom + L" (код ошибки 112)."},
      {std::make_exception_ptr(
           platform::RegistryReadError(L"software\\classes\\winrar", ERROR_ACCESS_DENIED)),
       L"Не удалось прочитать раздел реестра \"software\\classes\\winrar\": доступ запрещён."},
      {std::make_exception_ptr(
           platform::ShellStartError(L"C:\\WinRAR\\WinRAR.exe", ERROR_FILE_NOT_FOUND)),
       L"Не удалось запустить программу \"C:\\WinRAR\\WinRAR.exe\": файл не найден."},
      // Our own messages stay as the window shows them.
      {std::make_exception_ptr(platform::Error(L"WinRAR не создал архив")),
       L"WinRAR не создал архив."},
  };
  for (const auto& c : cases) {
    try {
      // Rethrowing brings back the error's own class, and catching by reference keeps it, so
      // ErrorText can tell opening from deleting or writing.
      std::rethrow_exception(c.error);
    } catch (const platform::Error& error) {
      EXPECT_EQ(console::ErrorText(error), c.text) << testing::PrintToString(error.Message());
    }
  }
}

}  // namespace
