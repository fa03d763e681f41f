// The shipped parcelo-build.exe started as a build script starts it, from another folder, with
// a project written by hand: its package against the one "OK" makes in the builder window of
// this process from the same project, and each of its exit codes.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "builder/Create1.h"
#include "builder/Create2.h"
#include "package/AnsiText.h"
#include "package/Utf8.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/win32/Handle.h"
#include "tests/support/ConsoleRun.h"
#include "tests/support/FakeRar.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDrives.h"
#include "ui/FileDrop.h"
#include "ui/MessageQueue.h"

namespace {

using testsupport::ConsoleRun;
using testsupport::FilesIn;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

const std::wstring kDist = platform::FullPath(testsupport::BesideTestExecutable(L"..\\dist"));
// Built from kDist, so it has to follow it: globals of one file are initialised in the order they
// are written.
const std::wstring kParceloBuild = kDist + L"\\parcelo-build.exe";

// The closing line of a successful build. Tests look for it at the end of standard output, or for
// its absence after a failure.
constexpr char kBuilt[] = "Установочная программа создана\r\n";

// Takes the place of the machine's registry for the builder window. With command left unset no
// archiver is registered, and BuildInWindow then leaves the archiver box alone.
class FakeRegistry : public builder::ArchiverRegistry {
 public:
  std::optional<std::wstring> OpenCommand() const override { return command; }
  std::optional<std::wstring> command;
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string Utf8(std::wstring_view text) {
  return testsupport::Utf8(text);
}

// The sources of the product below the project's folder, and the project written by hand:
// a folder add with a row removed, and a picked file.
class ConsoleBuild : public ::testing::Test {
 protected:
  // The packed files come to 450000 + 12 + 5 = 450017 bytes, "данные" being six letters of two
  // bytes each in UTF-8. old.log is there to be removed from the list and adds nothing.
  ConsoleBuild() {
    WriteFile(temp / L"product\\app.exe", testsupport::Pattern(450000, 3));
    WriteFile(temp / L"product\\data\\a.txt", "данные");
    WriteFile(temp / L"product\\old.log", "log");
    WriteFile(temp / L"extra\\notes.txt", "notes");
    platform::ForceDirectories(elsewhere);
  }

  // The project's [Project] keys after Format; its pages and files follow.
  static std::string ProjectText(const std::string& projectKeys) {
    return "; Атлас, проект написан вручную\r\n"
           "[Project]\r\n"
           "Format = 1\r\n" +
           projectKeys +
           "\r\n[Information]\r\n"
           "Use = 1\r\n"
           "FontName = Arial\r\n"
           "FontSize = 12\r\n"
           "FontColor = 255\r\n"
           "FontStyle = Bold\r\n"
           "Line = Атлас: информация\r\n"
           "Line = [Main]\r\n"
           "Line =\r\n"
           "\r\n[License]\r\n"
           "Use = 1\r\n"
           "Line = \"  Лицензия с отступом\"\r\n"
           "Line = ProgName = x\r\n"
           "\r\n[Files]\r\n"
           "Folder = product\r\n"
           "Row = 450000 | app.exe\r\n"
           "Row = 12 | data\\a.txt\r\n"
           "Removed = old.log\r\n"
           "File = extra\\notes.txt\r\n"
           "Row = 5 | notes.txt\r\n";
  }
  // The quotes keep the space at the end of the product name, and only the first "=" of a line
  // divides key from value, so the company is "Север = North". BuildInWindow types the same values
  // by hand; a change here has to be made there too.
  static constexpr char kFields[] =
      "ProductName = \"Атлас \"\r\n"
      "CompanyName = Север = North\r\n"
      "DefaultPath = C:\\Program Files\\Атлас\r\n"
      "SetupFileName = Установка Атласа.exe\r\n"
      "OutputFolder = console-out\r\n";

  void WriteProject(const std::string& projectKeys) {
    WriteFile(project, ProjectText(projectKeys));
  }

  // parcelo-build with the project and `more`, started in another folder than its own.
  ConsoleRun Run(std::vector<std::wstring> more = {}, testsupport::LaunchOptions options = {}) {
    // The project goes in first, so it is argument 1 and the first of `more` is argument 2. The
    // messages that name an argument by number count the same way.
    more.insert(more.begin(), project);
    // Overrides a folder given by the caller; the rest of the options, such as the environment, is
    // kept.
    options.currentDirectory = elsewhere;
    return testsupport::RunRedirected(kParceloBuild, more, options);
  }

  // "OK" in the builder window as the author makes the same project with his clicks; the
  // window's start directory holds the launcher and the icon of dist/.
  void BuildInWindow(const std::wstring& out, const FakeRegistry& registry) {
    const std::wstring start = temp / L"start";
    platform::ForceDirectories(start);
    for (const wchar_t* name : {L"Parcelo.dat", L"setup.ico"})
      ASSERT_TRUE(CopyFileW((kDist + L"\\" + name).c_str(), (start + L"\\" + name).c_str(), FALSE));
    // The current folder belongs to the whole process. The form is made and shown while it is
    // `start`, then it is put back, or later tests would run there and Windows could not remove
    // the temporary directory.
    const std::wstring before = platform::CurrentDirectory();
    platform::ChangeDirectory(start);
    ui::Application app;
    app.SetTitle(L"Parcelo");
    // Declared ahead of the forms so that it is closed after they are gone.
    ui::OleSession ole;
    testsupport::ScriptedDialogs dialogs(app);
    // The two forms refer to each other: form2 gets a plain pointer to form1, and form1 is then
    // given form2 as its progress window. Both have to live until the build has ended.
    auto form1 = std::make_unique<TForm1>(app, registry);
    TForm2 form2(app, form1.get());
    form1->SetProgressWindow(form2);
    app.SetMainForm(nullptr);
    form1->Show();
    platform::ChangeDirectory(before);

    TForm1& f = *form1;
    f.LabeledEdit1.SetText(L"Атлас ");
    f.LabeledEdit2.SetText(L"Север = North");
    f.LabeledEdit3.SetText(L"C:\\Program Files\\Атлас");
    // Comes from the member, so that a test whose project has another name can change it before
    // the call.
    f.LabeledEdit4.SetText(setupName);
    f.LabeledEdit5.SetText(out);
    // The archiver build is chosen only when the fake registry has a WinRAR, which keeps one
    // routine for both kinds of package.
    if (registry.command) f.CheckBox3.SetChecked(true);
    f.CheckBox1.SetChecked(true);
    // The empty last line is the "Line =" of the project and must stay: it gives ReadMe.txt its
    // final line break.
    f.Memo1.SetLines({L"Атлас: информация", L"[Main]", L""});
    // An answer is left before the click that opens its dialog, since Click does not return until
    // the dialog has been dealt with. The same order holds for the folder and the file below.
    dialogs.AnswerFontDialog({.name = L"Arial", .size = 12, .color = 255, .bold = true});
    f.Button8.Click();
    f.CheckBox2.SetChecked(true);
    f.Memo2.SetLines({L"  Лицензия с отступом", L"ProgName = x"});
    dialogs.AnswerFolderBrowser(temp / L"product");
    f.Button4.Click();
    ui::ProcessAllMessages();  // the view's rows come on screen
    const auto& entries = f.Files().Entries();
    // A row of the list view has the index of its entry, so the position found in Entries()
    // selects the right line.
    for (size_t row = 0; row < entries.size(); ++row) {
      if (entries[row].relativeName == L"old.log")
        testsupport::ListViewSelect(f.ListView1.Handle(), static_cast<int>(row), true);
    }
    // Takes the selected old.log off the list, the counterpart of "Removed = old.log", and so has
    // to come after the selection.
    f.Button5.Click();
    dialogs.AnswerOpenDialog({temp / L"extra\\notes.txt"});
    f.Button3.Click();
    f.Button1.Click();
    // One message in all: a warning on the way would make the list longer and fail here.
    EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::wstring>{L"Установочная программа создана"});
    EXPECT_TRUE(f.Destroyed()) << "a successful build closes the builder";
  }

  // Every file of the two folders has the same bytes.
  static void ExpectSamePackage(const std::wstring& window, const std::wstring& console) {
    // ASSERT leaves only this helper, not the test that called it. With the names known to be
    // equal, the loop need go through one folder only.
    ASSERT_EQ(FilesIn(console), FilesIn(window));
    for (const std::wstring& name : FilesIn(window)) {
      EXPECT_TRUE(ReadFile(window + L"\\" + name) == ReadFile(console + L"\\" + name))
          << Utf8(name) << " differs";
    }
  }

  // Has to stay first: project and elsewhere are built from it, and the constructor's body uses
  // all three.
  TempDir temp;
  const std::wstring project = temp / L"Атлас.parcelo";
  const std::wstring elsewhere = temp / L"elsewhere";
  std::wstring setupName = L"Установка Атласа.exe";
};

TEST_F(ConsoleBuild, HandWrittenProjectGivesThePackageOfTheWindow) {
  WriteProject(kFields);
  const ConsoleRun run = Run();
  // Checked ahead of the exit code without stopping, so that a warning printed by a successful
  // build is reported as well.
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  // Redirected: a line for each phase and each change of its percentage; the bar of setup.ini
  // counts three entries, that of data.dat the two full blocks of app.exe.
  EXPECT_EQ(run.out,
            "Всего файлов: 3\r\n"
            "Общий размер: 450017 байт\r\n"
            "Cоздание файла INI...\r\n"
            "Cоздание файла INI... 33%\r\n"
            "Cоздание файла INI... 66%\r\n"
            "Cоздание файла INI... 100%\r\n"
            "Создание файла с программой...\r\n"
            "Создание файла с программой... 44%\r\n"
            "Создание файла с программой... 88%\r\n" +
                std::string(kBuilt));

  // The empty braces make a FakeRegistry without a command, alive for the length of the call: no
  // WinRAR, so a folder package.
  BuildInWindow(temp / L"window-out", {});
  ExpectSamePackage(temp / L"window-out", temp / L"console-out");
  EXPECT_EQ(FilesIn(temp / L"console-out"),
            (std::vector<std::wstring>{L"License.txt", L"ReadMe.txt", L"data.dat", L"setup.ini",
                                       L"Установка Атласа.exe"}));
  // Three lines joined by two breaks: the last one comes from the empty third line, and no other
  // follows. The letters take one byte each here, not the two of the project's UTF-8.
  EXPECT_EQ(ReadFile(temp / L"console-out\\ReadMe.txt"),
            "\xC0\xF2\xEB\xE0\xF1: \xE8\xED\xF4\xEE\xF0\xEC\xE0\xF6\xE8\xFF\r\n[Main]\r\n");
}

TEST_F(ConsoleBuild, OutputFolderOfTheCommandLineIsTakenAgainstTheCurrentFolder) {
  WriteProject(kFields);
  // A relative name with a space and Cyrillic in it. It lands in `elsewhere`, where Run starts the
  // program, while the project's own OutputFolder is taken below the project's folder.
  const ConsoleRun run = Run({L"--output", L"Выпуск 2"});
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_TRUE(platform::FileExists(elsewhere + L"\\Выпуск 2\\Установка Атласа.exe"));
  EXPECT_FALSE(platform::DirectoryExists(temp / L"console-out"));
}

// The same project kept with its files in folders past 300 and 1,000 characters.
TEST_F(ConsoleBuild, LongPathsGiveTheSamePackage) {
  WriteProject(kFields);
  // The package from the short path stays in console-out and is what both long ones are compared
  // with.
  ASSERT_EQ(Run().exitCode, 0u);
  // The first is just past the classic Windows limit of 260 characters, the second far beyond it.
  for (size_t length : {300, 1000}) {
    SCOPED_TRACE(length);
    const std::wstring deep =
        testsupport::LongPathBelow(temp / (L"deep" + std::to_wstring(length)), length);
    for (const wchar_t* name :
         {L"product\\app.exe", L"product\\data\\a.txt", L"product\\old.log", L"extra\\notes.txt"})
      WriteFile(deep + L"\\" + name, ReadFile(temp / name));
    WriteFile(deep + L"\\Атлас.parcelo", ProjectText(kFields));
    // Started without Run, which would put the short project path in front.
    const ConsoleRun run = testsupport::RunRedirected(kParceloBuild, {deep + L"\\Атлас.parcelo"},
                                                      {.currentDirectory = elsewhere});
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    ExpectSamePackage(temp / L"console-out", deep + L"\\console-out");
  }
}

TEST_F(ConsoleBuild, RefusedProjectsExitOneWithTheRefusalOnStandardError) {
  struct Case {
    std::string projectText;  // nothing: no project file
    std::string err;          // the start of standard error
  };
  const std::string path = Utf8(project);
  // In order: no file, a newer format, a line without "=", and a project that reads well but lacks
  // a product name. The last is refused only when the build checks its fields, so its message
  // names no file or line.
  const Case cases[] = {
      {"", "Не удалось открыть файл \"" + path + "\": файл не найден.\r\n"},
      {"[Project]\r\nFormat = 2\r\n",
       "Проект \"" + path + "\" не открыт: строка 2: проект записан в формате 2 более новой"},
      {ProjectText("ProductName Атлас\r\n"),
       "Проект \"" + path + "\" не открыт: строка 4: ожидается [раздел] или ключ = значение.\r\n"},
      {ProjectText("CompanyName = North\r\nDefaultPath = C:\\Atlas\r\nOutputFolder = out\r\n"),
       "Ошибка! Не введено название продукта\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    // Clears what the case before wrote, otherwise the case with no project file would find one.
    platform::DeleteFileIfExists(project);
    if (!c.projectText.empty()) WriteFile(project, c.projectText);
    const ConsoleRun run = Run();
    EXPECT_EQ(run.exitCode, 1u);
    // Only the start is compared, so a case may leave off the end of a long message. substr from 0
    // is fine on a shorter text and just gives all of it.
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
    EXPECT_FALSE(platform::DirectoryExists(temp / L"out")) << "nothing written";
  }
}

// The kind is the project's unless --one-file or --folder says otherwise; a one-file setup
// file is the shipped launcher followed by the header and the folder package's files in
// UTF-8.
TEST_F(ConsoleBuild, KindComesFromTheProjectOrTheCommandLine) {
  WriteProject(std::string(kFields) + "OneFile = 1\r\n");
  const ConsoleRun oneFile = Run();
  ASSERT_EQ(oneFile.exitCode, 0u) << oneFile.err;
  EXPECT_EQ(FilesIn(temp / L"console-out"), std::vector<std::wstring>{setupName});
  // The project still says OneFile = 1, so the five files show that the command line wins.
  const ConsoleRun folder = Run({L"--folder", L"--output", temp / L"folder-out"});
  ASSERT_EQ(folder.exitCode, 0u) << folder.err;
  ASSERT_EQ(FilesIn(temp / L"folder-out").size(), 5u);

  const std::string launcher = ReadFile(kDist + L"\\Parcelo.dat");
  const std::string file = ReadFile(temp / L"console-out\\" + setupName);
  const auto folderFile = [&](const wchar_t* name) {
    return ReadFile(temp / L"folder-out\\" + name);
  };
  // The folder package keeps its texts in the ANSI code page and the one-file package in UTF-8, so
  // they are converted before the comparison. data.dat is joined as it is.
  const auto inUtf8 = [](const std::string& ansi) {
    std::string utf8;
    EXPECT_TRUE(package::AppendUtf8(utf8, package::FromAnsi(ansi)));
    return utf8;
  };
  const std::string parts = inUtf8(folderFile(L"setup.ini")) + inUtf8(folderFile(L"ReadMe.txt")) +
                            inUtf8(folderFile(L"License.txt")) + folderFile(L"data.dat");
  // That is 88 bytes, lying between the launcher's last byte and the first of setup.ini.
  const size_t header = 76 + 4 * 3;
  EXPECT_TRUE(file.substr(0, launcher.size()) == launcher);
  EXPECT_EQ(file.substr(launcher.size(), 8), "Parcelo\x1A");
  EXPECT_TRUE(file.substr(launcher.size() + header, parts.size()) == parts);
  // Rounds the total up to a multiple of 8: 81 gives 88 / 8 * 8 = 88, and 88 stays 88 because 95 /
  // 8 is 11. Whatever the file has past the parts is therefore less than 8 bytes.
  EXPECT_EQ(file.size(), (launcher.size() + header + parts.size() + 7) / 8 * 8);

  // Over an archiver project: one file, and WinRAR is not even looked for.
  WriteProject(std::string(kFields) +
               "SfxArchive = 1\r\nArchiverFolder = Other\r\nArchiverPath = none\\WinRAR.exe\r\n");
  // The archiver path leads to a folder that does not exist, so success shows that it wasn't
  // needed.
  const ConsoleRun overArchiver = Run({L"--one-file", L"--output", temp / L"over-archiver"});
  EXPECT_EQ(overArchiver.exitCode, 0u) << overArchiver.err;
  EXPECT_TRUE(ReadFile(temp / L"over-archiver\\" + setupName) == file);

  // Two options against each other are wrong usage, 64; the same conflict written in the project,
  // below, is a refused project, 1.
  const ConsoleRun both = Run({L"--one-file", L"--folder"});
  EXPECT_EQ(both.exitCode, 64u);
  EXPECT_TRUE(Contains(both.err, "Параметры --one-file и --folder нельзя указывать вместе\r\n"))
      << both.err;

  WriteProject(std::string(kFields) + "OneFile = 1\r\nSfxArchive = 1\r\n");
  const ConsoleRun refused = Run({L"--output", temp / L"refused"});
  EXPECT_EQ(refused.exitCode, 1u);
  EXPECT_TRUE(Contains(refused.err, "не открыт: строка 10: OneFile = 1 и SfxArchive = 1 вместе"))
      << refused.err;
  EXPECT_FALSE(platform::DirectoryExists(temp / L"refused"));
}

// --set stands in place of the project's lines, its paths below the project's folder; the
// options of their own keys win over it; what a key refuses is wrong usage, what it does to
// another key refuses the project, named by the argument.
TEST_F(ConsoleBuild, SettingsTakeThePlaceOfTheProjectsLines) {
  WriteProject(kFields);
  // Both spellings, "--set KEY=VALUE" and "--set=KEY=VALUE", are used. OneFile=1 is set here and
  // yet five files come out, since --folder wins over a setting of the same key.
  const ConsoleRun run =
      Run({L"--set", L"ProductName=\"Атлас 2.0 \"", L"--set", L"SetupFileName=Атлас-2.0.exe",
           L"--set=OutputFolder=выпуск\\2.0", L"--set", L"OneFile=1", L"--folder"});
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(FilesIn(temp / L"выпуск\\2.0"),
            (std::vector<std::wstring>{L"License.txt", L"ReadMe.txt", L"data.dat", L"setup.ini",
                                       L"Атлас-2.0.exe"}));
  // The space after 2.0 is what the quotes in the setting are for; without them the project's
  // rules would drop it.
  EXPECT_TRUE(Contains(ReadFile(temp / L"выпуск\\2.0\\setup.ini"),
                       "ProgName=\xC0\xF2\xEB\xE0\xF1 2.0 \r\n"));
  EXPECT_FALSE(platform::DirectoryExists(temp / L"console-out"));

  // Two folders named at once: --output wins and is taken below the current folder, not the
  // project's.
  const ConsoleRun output = Run({L"--set", L"OutputFolder=выпуск", L"--output", L"здесь"});
  ASSERT_EQ(output.exitCode, 0u) << output.err;
  EXPECT_EQ(FilesIn(elsewhere + L"\\здесь").size(), 5u);
  // Looks for the file and not the folder, because the run above has already made "выпуск" for its
  // 2.0.
  EXPECT_FALSE(platform::FileExists(temp / L"выпуск\\Установка Атласа.exe"));

  // Counting the project as 1, "OneFile=2" is argument 5: --set, ProductName=x and --set come
  // between.
  const ConsoleRun wrong = Run({L"--set", L"ProductName=x", L"--set", L"OneFile=2"});
  EXPECT_EQ(wrong.exitCode, 64u);
  EXPECT_TRUE(wrong.err.starts_with(
      "parcelo-build: Параметр 5 \"OneFile=2\": OneFile: ожидается 0 или 1\r\n"))
      << wrong.err;

  // Each setting is good by itself and the two clash, so this is a refusal and not wrong usage. It
  // names argument 4, the later of the two, just as typed; the key is accepted in lower case and
  // with spaces round the "=".
  const ConsoleRun refused = Run({L"--set=SfxArchive=1", L"--set", L"onefile = 1"});
  EXPECT_EQ(refused.exitCode, 1u);
  EXPECT_TRUE(refused.err.starts_with("Проект \"" + Utf8(project) +
                                      "\" не открыт: параметр 4 \"onefile = 1\": OneFile = 1 и "
                                      "SfxArchive = 1 вместе"))
      << refused.err;
  EXPECT_FALSE(platform::DirectoryExists(temp / L"console-out")) << "nothing written";
}

// The system's refusals of the project file in texts of the console's own, since the system's
// own may be in another language than every other line of the console.
TEST_F(ConsoleBuild, ProjectFileThatCannotBeOpenedIsToldInRussian) {
  WriteProject(kFields);
  const std::string path = Utf8(project);
  const std::wstring inMissingFolder = temp / L"нет\\Атлас.parcelo";
  {
    // Here the folder is missing, which has a text of its own; a missing file in an existing
    // folder is among the refused projects above.
    const ConsoleRun run = testsupport::RunRedirected(kParceloBuild, {inMissingFolder});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.err,
              "Не удалось открыть файл \"" + Utf8(inMissingFolder) + "\": папка не найдена.\r\n");
  }
  {
    // Held by another program, as an editor may hold it.
    platform::UniqueHandle held(
        CreateFileW(project.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // The file is opened with share mode 0, so any other open fails while the handle lives. If it
    // had not been opened, the run below would succeed and the test would mislead, hence ASSERT.
    ASSERT_TRUE(held);
    const ConsoleRun run = Run();
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.err,
              "Не удалось открыть файл \"" + path + "\": файл занят другой программой.\r\n");
  }
}

TEST_F(ConsoleBuild, ListedFileGoneRefusesTheProjectUnlessAllowed) {
  WriteProject(kFields);
  const std::wstring gone = temp / L"extra\\notes.txt";
  platform::RemoveFile(gone);
  const ConsoleRun refused = Run();
  EXPECT_EQ(refused.exitCode, 1u);
  EXPECT_TRUE(Contains(refused.err,
                       "Внимание! Список файлов не совпадает с сохранённым в "
                       "проекте:\r\nФайлов больше нет: 1\r\n" +
                           Utf8(gone) + "\r\n"))
      << refused.err;
  // After the list of missing files comes the reason for stopping, with the option that lets the
  // build go on.
  EXPECT_TRUE(Contains(refused.err,
                       "Проект не собран: файлов из его списка больше нет. Чтобы "
                       "создать установку без них, укажите --allow-missing\r\n"))
      << refused.err;
  EXPECT_FALSE(platform::DirectoryExists(temp / L"console-out"));

  // The same report still goes to standard error, but the exit code is 0 and two of the three
  // files are packed.
  const ConsoleRun allowed = Run({L"--allow-missing"});
  EXPECT_EQ(allowed.exitCode, 0u) << allowed.err;
  EXPECT_TRUE(Contains(allowed.err, "Файлов больше нет: 1\r\n")) << allowed.err;
  EXPECT_TRUE(Contains(ReadFile(temp / L"console-out\\setup.ini"), "FileCount=2\r\n"));
}

TEST_F(ConsoleBuild, FullDiskExitsTwoWithTheWriteError) {
  const std::optional<std::wstring> disk = testsupport::FullDiskRoot();
  if (!disk) GTEST_SKIP() << testsupport::kNoFullDisk;
  // 3 << 20 is 3,145,728 bytes, put in the folder that the project adds.
  WriteFile(temp / L"product\\big.bin", testsupport::Pattern(3 << 20, 5));
  WriteProject(kFields);
  TempDir onFullDisk(*disk);
  const std::wstring out = onFullDisk / L"out";
  const ConsoleRun run = Run({L"--output", out});
  // 2 stands for a build that started and failed, against 1 for a project that was refused.
  EXPECT_EQ(run.exitCode, 2u);
  // The system's own text, with its number.
  EXPECT_TRUE(Contains(run.err, "Не удалось записать файл \"" + Utf8(out) + "\\data.dat\": " +
                                    Utf8(platform::SystemMessage(ERROR_DISK_FULL)) +
                                    " (код ошибки 112).\r\n"))
      << run.err;
  EXPECT_FALSE(Contains(run.out, kBuilt));
}

TEST_F(ConsoleBuild, FailingWinRarExitsTwo) {
  testsupport::InstallFakeRar(temp / L"WinRAR");
  WriteProject(std::string(kFields) + "SfxArchive = 1\r\nArchiverFolder = Other\r\n" +
               "ArchiverPath = WinRAR\\WinRAR.exe\r\n");
  // The variable reaches only the started program and makes the fake WinRAR end with code 3. That
  // number appears in the message, while parcelo-build itself exits with 2.
  const ConsoleRun run = Run({}, {.environment = {{L"PARCELO_FAKE_RAR_FAIL", L"exit"}}});
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_TRUE(Contains(run.err, "WinRAR не создал архив \"" + Utf8(temp / L"console-out") +
                                    "\\Установка Атласа.exe\" (код завершения 3)"))
      << run.err;
  EXPECT_TRUE(Contains(run.out, "Запускается WinRAR...\r\n")) << run.out;
}

// The machine's registry names WinRAR, or does not: under the CTest lock on its key.
using ConsoleRegistry = ConsoleBuild;

TEST_F(ConsoleRegistry, StandardFolderTakesTheRegisteredWinRarAsTheWindowDoes) {
  const std::wstring rar = temp / L"WinRAR";
  testsupport::InstallFakeRar(rar);
  // Has to live until the end of the test, since parcelo-build reads the registration when it
  // runs.
  testsupport::RegisteredArchiver registered(rar + L"\\WinRAR.exe");
  // The project below has no SetupFileName, and the console then uses Setup.exe; the window has to
  // be given that name.
  setupName = L"Setup.exe";
  // The stored path is not the registered one: for the standard folder the registry decides.
  WriteProject(
      "ProductName = \"Атлас \"\r\nCompanyName = Север = North\r\n"
      "DefaultPath = C:\\Program Files\\Атлас\r\nOutputFolder = console-out\r\n"
      "SfxArchive = 1\r\nArchiverFolder = Standard\r\nArchiverPath = C:\\Old\\WinRAR.exe\r\n");
  const ConsoleRun run = Run();
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_TRUE(run.out.ends_with("Запускается WinRAR...\r\n" + std::string(kBuilt))) << run.out;

  FakeRegistry registry;
  // Written as a shell's open command, the quoted program followed by "%1", so the builder has to
  // take the path out of it.
  registry.command = L"\"" + rar + L"\\WinRAR.exe\" \"%1\"";
  BuildInWindow(temp / L"window-out", registry);
  EXPECT_EQ(FilesIn(temp / L"console-out"), std::vector<std::wstring>{L"Setup.exe"});
  ExpectSamePackage(temp / L"window-out", temp / L"console-out");
}

TEST_F(ConsoleRegistry, StandardFolderWithoutWinRarWarnsAndTakesTheStoredPath) {
  testsupport::InstallFakeRar(temp / L"WinRAR");
  WriteProject(std::string(kFields) + "SfxArchive = 1\r\nArchiverFolder = Standard\r\n" +
               "ArchiverPath = WinRAR\\WinRAR.exe\r\n");
  // The fake WinRAR is on disk but not registered. The warning is all of standard error and
  // doesn't change the exit code, and the path in the project, taken below its folder, is used
  // instead.
  const ConsoleRun run = Run();
  EXPECT_EQ(run.err, "Внимание! Программа WinRAR не найдена на вашем компьютере\r\n");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(FilesIn(temp / L"console-out"), std::vector<std::wstring>{L"Установка Атласа.exe"});
}

// On a console of its own, as from a command prompt: the phases share one line that rewrites
// itself, so only the last state of the build's line stays on screen.
TEST_F(ConsoleBuild, OnAConsoleProgressIsOneUpdatingLine) {
  WriteProject(kFields);
  // Gives nothing where the console can't be read back, which skips the test instead of failing
  // it.
  const auto screen = testsupport::RunOnConsole(kParceloBuild, {project});
  if (!screen)
    GTEST_SKIP() << "Wine gives no console that can be read back here (it needs a display)";
  EXPECT_EQ(screen->exitCode, 0u);
  // The lines of the INI phase and of 44% are gone because later states were written over them;
  // redirected output keeps them all.
  EXPECT_EQ(screen->lines, (std::vector<std::wstring>{
                               L"Всего файлов: 3",
                               L"Общий размер: 450017 байт",
                               L"Создание файла с программой... 88%",
                               L"Установочная программа создана",
                           }));
}

TEST(ConsoleUsage, HelpGoesToStandardOutputWrongUsageToStandardError) {
  // Serves both halves of the test: the help contains this line, and wrong usage ends with it.
  const std::string usageLine =
      "Использование: parcelo-build ПРОЕКТ [--output ПАПКА] [--allow-missing] "
      "[--one-file|--folder] [--code-page N] [--set КЛЮЧ=ЗНАЧЕНИЕ]...\r\n";
  const ConsoleRun help = testsupport::RunRedirected(kParceloBuild, {L"--help"});
  EXPECT_EQ(help.exitCode, 0u);
  EXPECT_TRUE(Contains(help.out, usageLine)) << help.out;
  EXPECT_TRUE(Contains(help.out, "64 - неверные параметры")) << help.out;
  EXPECT_EQ(help.err, "");

  const ConsoleRun wrong = testsupport::RunRedirected(kParceloBuild, {L"a.parcelo", L"--outptu"});
  EXPECT_EQ(wrong.exitCode, 64u);
  EXPECT_EQ(wrong.out, "");
  // Compared whole, so the message is followed by the usage line and nothing else. The option is
  // refused before the project is looked at: a.parcelo does not come up.
  EXPECT_EQ(wrong.err, "parcelo-build: Неизвестный параметр \"--outptu\"\r\n" + usageLine);
  // No project at all is wrong usage too.
  EXPECT_EQ(testsupport::RunRedirected(kParceloBuild, {}).exitCode, 64u);
}

}  // namespace
