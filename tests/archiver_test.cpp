// The archiver step: the registry, setup.lst, setup.cmt, the command line, and RunArchiver
// against the stand-in WinRAR.exe of tools/.
#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "builder/Archiver.h"
#include "builder/ArchiverFiles.h"
#include "builder/Create2.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "tests/support/BuildRecorders.h"
#include "tests/support/FakeRar.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempDir.h"
#include "tools/fakerar/FakeRar.h"
#include "ui/Application.h"
#include "ui/MessageQueue.h"

namespace {

using builder::ArchiverJob;
using testsupport::FilesIn;
using testsupport::Log;
using testsupport::ReadFile;
using testsupport::RecordingDialogs;
using testsupport::RecordingProgress;
using testsupport::TempDir;
using testsupport::WriteFile;

// The recorded form of the phase text, with the prefix "phase:". It also marks where the archiver
// step begins in the log of a whole build.
const std::wstring kStarting = L"phase:Запускается WinRAR...";
// "Хотите установить " in Windows-1251.
const std::string kQuestionStart =
    "\xD5\xEE\xF2\xE8\xF2\xE5 \xF3\xF1\xF2\xE0\xED\xEE\xE2\xE8\xF2\xFC ";

// A quoted command yields what stands between the quotes, or the rest if the second quote is
// missing, with outer blanks cut. An unquoted one ends at the first ".exe" followed by a blank, a
// tab or the end: in C:\Old.exe dir\WinRAR.exe that is after Old.exe, while in C:\My.exes the
// letter s follows and the search goes on.
TEST(ArchiverPathFromCommand, TakesTheProgramOutOfTheOpenCommand) {
  const struct {
    const wchar_t* command;
    const wchar_t* path;
  } cases[] = {
      {LR"("C:\Program Files\WinRAR\WinRAR.exe" "%1")", LR"(C:\Program Files\WinRAR\WinRAR.exe)"},
      {LR"(  "C:\WinRAR\WinRAR.exe"  "%1")", LR"(C:\WinRAR\WinRAR.exe)"},
      {LR"(" C:\WinRAR\WinRAR.exe " "%1")", LR"(C:\WinRAR\WinRAR.exe)"},
      {LR"("C:\WinRAR\WinRAR.exe)", LR"(C:\WinRAR\WinRAR.exe)"},  // never closed
      {LR"("C:\WinRAR\WinRAR.exe")", LR"(C:\WinRAR\WinRAR.exe)"},
      {LR"(C:\Program Files\WinRAR\WinRAR.exe "%1")", LR"(C:\Program Files\WinRAR\WinRAR.exe)"},
      {LR"(C:\Program Files\WinRAR\WINRAR.EXE %1)", LR"(C:\Program Files\WinRAR\WINRAR.EXE)"},
      {LR"(C:\WinRAR\WinRAR.exe)", LR"(C:\WinRAR\WinRAR.exe)"},
      {L"C:\\WinRAR\\WinRAR.exe\t\"%1\"", LR"(C:\WinRAR\WinRAR.exe)"},
      // Only an ".exe" that ends a word ends the program.
      {LR"(C:\My.exes\WinRAR.exe "%1")", LR"(C:\My.exes\WinRAR.exe)"},
      {LR"(C:\Old.exe dir\WinRAR.exe "%1")", LR"(C:\Old.exe)"},
      {LR"(C:\WinRAR\rar "%1" )", LR"(C:\WinRAR\rar "%1")"},  // no ".exe": the whole value
      {L"", L""},
      {L"   ", L""},
      {L"\"\"", L""},
  };
  // The command is printed with a failure, since the line number is the same for all the cases.
  for (const auto& c : cases)
    EXPECT_EQ(builder::ArchiverPathFromCommand(c.command), c.path)
        << testing::PrintToString(c.command);
}

class FakeRegistry : public builder::ArchiverRegistry {
 public:
  // nullopt stands for a missing key, an empty string for a key without text; FindArchiver treats
  // the two differently.
  std::optional<std::wstring> OpenCommand() const override { return command; }
  std::optional<std::wstring> command;
};

// found follows the presence of the key, not the usefulness of its value: a key with an empty
// command gives found with an empty path. Code that uses the path has to allow for that.
TEST(FindArchiver, FoundWhenTheKeyExistsWhateverItsValue) {
  FakeRegistry registry;
  builder::ArchiverLocation location = builder::FindArchiver(registry);
  EXPECT_FALSE(location.found);
  EXPECT_EQ(location.path, L"");

  registry.command = LR"("D:\Tools\WinRAR\WinRAR.exe" "%1")";
  location = builder::FindArchiver(registry);
  EXPECT_TRUE(location.found);
  EXPECT_EQ(location.path, LR"(D:\Tools\WinRAR\WinRAR.exe)");

  registry.command = L"";
  location = builder::FindArchiver(registry);
  EXPECT_TRUE(location.found);
  EXPECT_EQ(location.path, L"");
}

// Writes the machine's real archiver key: run only under the CTest lock on it.
class MachineRegistry : public ::testing::Test {
 protected:
  static constexpr wchar_t kKey[] = L"software\\classes\\winrar\\shell\\open\\command";
  static constexpr wchar_t kClass[] = L"software\\classes\\winrar";

  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kClass, 0, KEY_READ, &key), ERROR_SUCCESS)
        << "an archiver key of this machine is left alone";
  }
  void TearDown() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kClass); }

  // Creates the key together with missing parents. A null value leaves it without a default value,
  // which is another state than an empty text.
  static void Write(const std::wstring* value, DWORD type = REG_SZ) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the closing zero: a text of 3 characters is written as (3
    // + 1) * 2 = 8 bytes.
    if (value) {
      RegSetValueExW(key, nullptr, 0, type, reinterpret_cast<const BYTE*>(value->c_str()),
                     static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
  }
};

// Goes through the states of the real key in order: missing, present without a value, an ordinary
// command, and one with a variable in it. Each Write replaces the value of the one before.
TEST_F(MachineRegistry, ReadsTheDefaultValueOfTheArchiverKey) {
  const auto& registry = builder::SystemArchiverRegistry();
  EXPECT_EQ(registry.OpenCommand(), std::nullopt);
  EXPECT_FALSE(builder::FindArchiver().found);

  Write(nullptr);
  EXPECT_EQ(registry.OpenCommand(), L"") << "a key without a default value";

  const std::wstring usual = LR"("C:\Program Files\WinRAR\WinRAR.exe" "%1")";
  Write(&usual);
  EXPECT_EQ(registry.OpenCommand(), usual);
  const builder::ArchiverLocation location = builder::FindArchiver();
  EXPECT_TRUE(location.found);
  EXPECT_EQ(location.path, LR"(C:\Program Files\WinRAR\WinRAR.exe)");

  // Set in this process, because the expansion of the registry text uses the environment of the
  // reader.
  testsupport::ScopedVariable folder(L"PARCELO_RAR_HOME", L"D:\\Archivers");
  const std::wstring expandable = LR"("%PARCELO_RAR_HOME%\WinRAR.exe" "%1")";
  Write(&expandable, REG_EXPAND_SZ);
  EXPECT_EQ(builder::FindArchiver().path, LR"(D:\Archivers\WinRAR.exe)");
  // The same text under the plain type must keep its percent signs: the value's type decides on
  // expansion, not its content.
  Write(&expandable, REG_SZ);
  EXPECT_EQ(builder::FindArchiver().path, LR"(%PARCELO_RAR_HOME%\WinRAR.exe)");
}

// The page flags are left at their defaults, so tests that want the text files set them.
// OutputPrefix makes the folder end in a backslash, and file names are simply appended to it. The
// launcher copy is the setup name with an underscore in front: Setup.exe gives _Setup.exe.
ArchiverJob ExampleJob(const std::wstring& outputFolder = L"C:\\MySetups\\",
                       const std::wstring& setupFileName = L"Setup.exe") {
  return ArchiverJob{.outputPrefix = builder::OutputPrefix(outputFolder, L"C:\\Tools"),
                     .launcherCopyName = L"_" + setupFileName,
                     .setupFileName = setupFileName,
                     .productName = L"Atlas",
                     .companyName = L"North",
                     .archiverPath = L"C:\\Program Files\\WinRAR\\WinRAR.exe",
                     .startDirectory = L"C:\\Tools"};
}

// The three fixed files come first, then the read-me before the license. Each path is a full one,
// and each line ends in CR LF, the last one too.
TEST(ArchiverFiles, ListFileNamesThePackageFilesOfTheUsedPages) {
  const std::string always =
      "C:\\MySetups\\_Setup.exe\r\nC:\\MySetups\\setup.ini\r\nC:\\MySetups\\data.dat\r\n";
  const struct {
    bool readMe, license;
    std::string expected;
  } cases[] = {
      {false, false, always},
      {true, false, always + "C:\\MySetups\\readme.txt\r\n"},
      {false, true, always + "C:\\MySetups\\license.txt\r\n"},
      {true, true, always + "C:\\MySetups\\readme.txt\r\nC:\\MySetups\\license.txt\r\n"},
  };
  for (const auto& c : cases) {
    ArchiverJob job = ExampleJob();
    job.useReadMe = c.readMe;
    job.useLicense = c.license;
    // The two flags are printed with a failure, such as 10 for the read-me alone.
    EXPECT_EQ(builder::ListFileText(job), c.expected) << c.readMe << c.license;
  }
}

// The launcher's name gets quotes in the Setup line only if it holds a blank: _Setup.exe stands
// bare, "_My Setup.exe" does not. TempMode carries the question and then its caption, which is
// company, blank, product.
TEST(ArchiverFiles, CommentFileIsTheSelfExtractorsScript) {
  const std::string head = ";Morvane Parcelo comments file for WinRAR\r\n\r\nSilent=1\r\n";
  EXPECT_EQ(
      builder::CommentFileText(ExampleJob()),
      head + "Setup=_Setup.exe\r\nTempMode=\"" + kQuestionStart + "Atlas ?\",\"North Atlas\"\r\n");

  ArchiverJob job = ExampleJob(L"C:\\MySetups", L"My Setup.exe");
  // The text is written in Windows-1251, one byte a letter, so the five letters of this name
  // become the five bytes C0 F2 EB E0 F1.
  job.productName = L"Атлас";
  EXPECT_EQ(builder::CommentFileText(job),
            head + "Setup=\"_My Setup.exe\"\r\nTempMode=\"" + kQuestionStart +
                "\xC0\xF2\xEB\xE0\xF1 ?\",\"North \xC0\xF2\xEB\xE0\xF1\"\r\n");
}

// Both spellings of the folder must lead to the same prefix. Otherwise paths would show a doubled
// or a missing backslash, so the command line and both working files are compared.
TEST(ArchiverFiles, CommandLineOfTheExampleWithOrWithoutTheFinalBackslash) {
  const std::wstring expected =
      LR"(a -df -sfx -ep1 -iicon"C:\Tools\setup.ico" -m5 -z"C:\MySetups\setup.cmt" )"
      LR"(C:\MySetups\Setup.exe @"C:\MySetups\setup.lst")";
  const ArchiverJob typedWith = ExampleJob(L"C:\\MySetups\\");
  const ArchiverJob typedWithout = ExampleJob(L"C:\\MySetups");
  EXPECT_EQ(builder::ArchiverCommandLine(typedWith), expected);
  EXPECT_EQ(builder::ArchiverCommandLine(typedWithout), expected);
  EXPECT_EQ(builder::ListFileText(typedWith), builder::ListFileText(typedWithout));
  EXPECT_EQ(builder::CommentFileText(typedWith), builder::CommentFileText(typedWithout));
}

// The icon, comment and list paths stand in quotes in every case here; the archive path gets them
// for a blank in the folder or in the file name, either being enough.
TEST(ArchiverFiles, ArchivePathInQuotesOnlyWhenItHoldsABlank) {
  const struct {
    const wchar_t* outputFolder;
    const wchar_t* setupFileName;
    const wchar_t* expected;
  } cases[] = {
      {L"C:\\My Setups", L"Setup.exe",
       LR"(a -df -sfx -ep1 -iicon"C:\Tools\setup.ico" -m5 -z"C:\My Setups\setup.cmt" )"
       LR"("C:\My Setups\Setup.exe" @"C:\My Setups\setup.lst")"},
      {L"C:\\MySetups\\", L"My Setup.exe",
       LR"(a -df -sfx -ep1 -iicon"C:\Tools\setup.ico" -m5 -z"C:\MySetups\setup.cmt" )"
       LR"("C:\MySetups\My Setup.exe" @"C:\MySetups\setup.lst")"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(builder::ArchiverCommandLine(ExampleJob(c.outputFolder, c.setupFileName)),
              c.expected);

  // A blank in the start directory touches the icon path alone, which is quoted anyway; the
  // archive path must stay bare.
  ArchiverJob job = ExampleJob();
  job.startDirectory = L"C:\\Program Files\\Parcelo";
  EXPECT_EQ(builder::ArchiverCommandLine(job),
            LR"(a -df -sfx -ep1 -iicon"C:\Program Files\Parcelo\setup.ico" -m5 )"
            LR"(-z"C:\MySetups\setup.cmt" C:\MySetups\Setup.exe @"C:\MySetups\setup.lst")");
}

// The stand-in archiver copied into a folder of its own, a start directory with setup.ico
// and a written package in the output folder.
class RunArchiverTest : public ::testing::Test {
 protected:
  // The members below are built before this body runs, so rar and start already hold their paths.
  RunArchiverTest() {
    testsupport::InstallFakeRar(rar);
    WriteFile(start + L"\\setup.ico", "icon");
  }

  // Fits jobs named Setup.exe, because kPackage holds _Setup.exe; tests with another name write
  // the files themselves. Each file's content names it. Narrowing the name letter by letter works
  // since these names are ASCII.
  void WritePackage(const ArchiverJob& job) {
    for (const std::wstring& name : kPackage)
      WriteFile(job.outputPrefix + name, "bytes of " + std::string(name.begin(), name.end()));
  }

  // An empty folder means out. Both text pages are on, so the job matches the five files of
  // kPackage.
  ArchiverJob Job(const std::wstring& outputFolder = {},
                  const std::wstring& setupFileName = L"Setup.exe") {
    return ArchiverJob{.outputPrefix = (outputFolder.empty() ? out : outputFolder) + L"\\",
                       .launcherCopyName = L"_" + setupFileName,
                       .setupFileName = setupFileName,
                       .productName = L"Атлас",
                       .companyName = L"North",
                       .useReadMe = true,
                       .useLicense = true,
                       .archiverPath = rar + L"\\WinRAR.exe",
                       .startDirectory = start};
  }

  // In the order of the character codes, capitals before the underscore and small letters after
  // it, so that the list can be compared directly with what FilesIn returns.
  const std::vector<std::wstring> kPackage = {L"License.txt", L"ReadMe.txt", L"_Setup.exe",
                                              L"data.dat", L"setup.ini"};
  // The order of these members matters: the paths are made from temp, and progress is made from
  // log.
  TempDir temp;
  const std::wstring rar = temp / L"WinRAR";
  const std::wstring start = temp / L"start";
  const std::wstring out = temp / L"out";
  Log log;
  RecordingProgress progress{log};
};

TEST_F(RunArchiverTest, LeavesTheArchiveAsTheOnlyFile) {
  const ArchiverJob job = Job();
  WritePackage(job);
  builder::RunArchiver(job, progress);
  EXPECT_EQ(FilesIn(out), std::vector<std::wstring>{L"Setup.exe"});
  // A self-extracting archive begins with the extractor module, so the start of the result is
  // compared with the module's bytes over the module's length.
  const std::string module = ReadFile(rar + L"\\Default.SFX");
  EXPECT_EQ(ReadFile(out + L"\\Setup.exe").substr(0, module.size()), module);
  // The calls in their order: the name is cleared, the phase shown, messages handled, then the
  // wait. Closing the window is not part of this step.
  EXPECT_EQ(log, (Log{L"name:", kStarting, L"messages", L"wait"}));
}

TEST_F(RunArchiverTest, BlanksInTheOutputFolderAndTheSetupFileName) {
  const std::wstring folder = temp / L"My Setups";
  const ArchiverJob job = Job(folder, L"My Setup.exe");
  // Taken by value so that the launcher copy can be renamed to match this job's setup name.
  for (std::wstring name : kPackage) {
    if (name == L"_Setup.exe") name = L"_My Setup.exe";
    WriteFile(folder + L"\\" + name, "x");
  }
  builder::RunArchiver(job, progress);
  EXPECT_EQ(FilesIn(folder), std::vector<std::wstring>{L"My Setup.exe"});
}

TEST_F(RunArchiverTest, ReplacesTheArchiveOfAnEarlierBuild) {
  // The stand-in now refuses to add to an existing archive, as WinRAR would add to it.
  testsupport::ScopedVariable refuse(fakerar::kFailVariable, L"exists");
  const ArchiverJob job = Job();
  WritePackage(job);
  WriteFile(out + L"\\Setup.exe", "an earlier archive");
  builder::RunArchiver(job, progress);
  EXPECT_EQ(FilesIn(out), std::vector<std::wstring>{L"Setup.exe"});
  // The name alone would not tell the new archive from the old one, so the content is compared
  // too.
  EXPECT_NE(ReadFile(out + L"\\Setup.exe"), "an earlier archive");
}

// WinRAR may give a self-extracting archive the ".exe" that the typed name lacks.
TEST_F(RunArchiverTest, ArchiveNamedAsTypedOrWithExeAdded) {
  // For the typed name Setup, the result may be Setup or Setup.exe, so old archives under both
  // names must go first. Setup.EXE already has its extension, in capitals, and gets no second one.
  // RunArchiver returns the name really made.
  const struct {
    const wchar_t* setupFileName;
    bool addsExe;
    std::vector<std::wstring> older;  // archives of earlier builds
    std::wstring made;
  } cases[] = {
      {L"Setup", true, {L"Setup", L"Setup.exe"}, L"Setup.exe"},
      {L"Setup", false, {L"Setup", L"Setup.exe"}, L"Setup"},
      {L"Setup.EXE", true, {L"Setup.EXE"}, L"Setup.EXE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.setupFileName)) +
                 (c.addsExe ? " adding .exe" : ""));
    // Clears what the case before left, or FilesIn would find it.
    testsupport::RemoveTree(out);
    // The stand-in refuses to add to an archive that is there, as WinRAR would add to it.
    testsupport::ScopedVariable refuse(fakerar::kFailVariable, L"exists");
    testsupport::ScopedVariable addExe(fakerar::kAddExeVariable, c.addsExe ? L"1" : L"");
    const ArchiverJob job = Job({}, c.setupFileName);
    for (const std::wstring& name : kPackage)
      WriteFile(out + L"\\" + (name == L"_Setup.exe" ? job.launcherCopyName : name), "x");
    for (const std::wstring& name : c.older) WriteFile(out + L"\\" + name, "an earlier archive");
    EXPECT_EQ(builder::RunArchiver(job, progress), c.made);
    EXPECT_EQ(FilesIn(out), std::vector<std::wstring>{c.made});
  }
}

TEST_F(RunArchiverTest, AnEarlierArchiveThatCannotGoStopsTheStepBeforeItWrites) {
  const ArchiverJob job = Job();
  WritePackage(job);
  // A folder of that name cannot be deleted as a file, which makes the removal of the old archive
  // fail.
  platform::ForceDirectories(out + L"\\Setup.exe");
  try {
    builder::RunArchiver(job, progress);
    ADD_FAILURE() << "went on beside the old archive";
  } catch (const platform::FileDeleteError& error) {
    // The start of the message is compared; the system's own reason follows it.
    EXPECT_EQ(error.Message().rfind(L"Cannot delete file \"" + out + L"\\Setup.exe\". ", 0), 0u)
        << testing::PrintToString(error.Message());
  }
  // Neither setup.lst nor setup.cmt is there: the old archive is dealt with before the working
  // files are written.
  EXPECT_EQ(FilesIn(out), kPackage);
}

// The job names rar.exe, which exists, yet the start fails with "file not found": the step starts
// WinRAR.exe in the folder of the given path, not the given file itself.
TEST_F(RunArchiverTest, AFailedStartLeavesThePackageAndTheWorkingFiles) {
  ArchiverJob job = Job();
  platform::RemoveFile(rar + L"\\WinRAR.exe");
  WriteFile(rar + L"\\rar.exe", "another program");
  job.archiverPath = rar + L"\\rar.exe";
  WritePackage(job);
  try {
    builder::RunArchiver(job, progress);
    ADD_FAILURE() << "no archiver to start";
  } catch (const platform::ShellStartError& error) {
    EXPECT_EQ(error.Message(), platform::SystemMessage(ERROR_FILE_NOT_FOUND));
  }
  // Unlike a run that ended without an archive, a failed start leaves setup.cmt and setup.lst
  // beside the package. Sorting puts them among its names, setup.cmt before setup.ini and
  // setup.lst after it.
  std::vector<std::wstring> left = kPackage;
  left.insert(left.end(), {L"setup.cmt", L"setup.lst"});
  std::sort(left.begin(), left.end());
  EXPECT_EQ(FilesIn(out), left);
}

// Whether the archive exists decides, not the exit code: the last case ends with 0 and is still
// reported as a failure.
TEST_F(RunArchiverTest, AnArchiverThatMadeNoArchiveStopsTheBuild) {
  const std::wstring archive = out + L"\\Setup.exe";
  // This ending, which says that the package was left in the folder, belongs to the message only
  // while its files are still there. The case that deletes them expects the message without it.
  const std::wstring kept = L".\rУстановочный пакет остался в папке \"" + out + L"\\\"";
  const struct {
    const char* what;
    const wchar_t* failure;
    bool withIcon;
    std::wstring message;
    std::vector<std::wstring> left;
  } cases[] = {
      {"fails at once", L"exit", true,
       L"WinRAR не создал архив \"" + archive + L"\" (код завершения 3)" + kept, kPackage},
      {"no icon", L"", false,
       L"WinRAR не создал архив \"" + archive + L"\" (код завершения 4)" + kept, kPackage},
      {"deletes the files, makes nothing and says it did",
       L"nodata",
       true,
       L"WinRAR не создал архив \"" + archive + L"\" (код завершения 0)",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::RemoveTree(out);
    // The icon is removed for each case and written again where wanted, so that a case does not
    // depend on the one before.
    platform::RemoveFile(start + L"\\setup.ico");
    if (c.withIcon) WriteFile(start + L"\\setup.ico", "icon");
    testsupport::ScopedVariable failure(fakerar::kFailVariable, c.failure);
    const ArchiverJob job = Job();
    WritePackage(job);
    try {
      builder::RunArchiver(job, progress);
      ADD_FAILURE() << "reported as made";
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
    EXPECT_EQ(FilesIn(out), c.left) << "the working files are removed, the package stays";
  }
}

// Waits until every process of that program name that the test started has ended.
bool WaitForChildrenToEnd(std::wstring_view program) {
  // Children that have already ended count as ended, for they are missing from the snapshot or
  // cannot be opened. Without a snapshot the answer is false.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  std::vector<HANDLE> children;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    // Limited to children of this process, so that a WinRAR the machine's user has running is not
    // waited for. The name is compared without regard to case.
    if (entry.th32ParentProcessID == GetCurrentProcessId() &&
        CompareStringOrdinal(entry.szExeFile, -1, program.data(), static_cast<int>(program.size()),
                             TRUE) == CSTR_EQUAL) {
      // The right to synchronize is enough for waiting. The open handle also keeps the id from
      // being given to another process in the meantime.
      if (HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID))
        children.push_back(child);
    }
  }
  CloseHandle(snapshot);
  bool ended = true;
  for (HANDLE child : children) {
    // The wait stands before && so that it is carried out for the remaining children even after
    // one has timed out; each gets up to 60 seconds.
    ended = WaitForSingleObject(child, 60000) == WAIT_OBJECT_0 && ended;
    CloseHandle(child);
  }
  return ended;
}

// The step recorded, and the wait for WinRAR as the builder's progress window does it.
class WindowWait final : public RecordingProgress {
 public:
  WindowWait(Log& log, TForm2& window) : RecordingProgress(log), window_(window) {}
  // Replaces the recorded wait with the real window's, so this step puts no wait entry of its own
  // into the log.
  void WaitFor(const platform::Process& program) override { window_.WaitFor(program); }

 private:
  TForm2& window_;
};

// A WinRAR.exe that holds on until the test lets it go, then records where it ran and ends
// without making an archive; a window of the test's thread that lets it go; and the
// builder's progress window, whose wait must handle that window's message.
class HeldArchiverTest : public RunArchiverTest {
 protected:
  HeldArchiverTest() {
    const std::wstring program = testsupport::FakeRarFile(L"record-run.exe");
    EXPECT_TRUE(CopyFileW(program.c_str(), (rar + L"\\WinRAR.exe").c_str(), FALSE));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Release;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ParceloReleaseArchiver";
    // In a second test of the same process the class is registered already and this call fails;
    // the window is then made from the class that is there.
    RegisterClassW(&windowClass);
    // A message-only window is not shown but gets posted messages through this thread's queue,
    // which is what the wait has to serve.
    window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                             nullptr, windowClass.hInstance, nullptr);
  }
  // Runs before the base class removes the folder. The event is set first, since a test may leave
  // the archiver held; then its end is awaited, because a running program's file cannot be
  // deleted.
  ~HeldArchiverTest() override {
    SetEvent(hold);
    EXPECT_TRUE(WaitForChildrenToEnd(L"WinRAR.exe"));
    DestroyWindow(window);
    CloseHandle(hold);
  }

  // WM_APP sets the event in lParam.
  static LRESULT CALLBACK Release(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
    SetEvent(reinterpret_cast<HANDLE>(lParam));
    return 0;
  }

  // Declared in the order of need: the name before the event and the variable that carry it, the
  // application before the window, the window before the recorder that refers to it.
  const std::wstring holdName = L"parcelo-hold-" + std::to_wstring(GetCurrentProcessId());
  // Manual reset, so the destructor may set it again and an archiver that comes late still gets
  // through.
  HANDLE hold = CreateEventW(nullptr, TRUE, FALSE, holdName.c_str());
  // The archiver is started by this process and inherits both variables, through which it learns
  // the event's name and where to write its record.
  testsupport::ScopedVariable holdVariable{L"PARCELO_RECORD_HOLD", holdName};
  const std::wstring record = temp / L"record.txt";
  testsupport::ScopedVariable recordVariable{L"PARCELO_RECORD_RUN", record};
  HWND window = nullptr;
  ui::Application app;
  TForm2 progressWindow{app, nullptr};
  WindowWait waiting{log, progressWindow};
};

TEST_F(HeldArchiverTest, WaitHandlesMessagesUntilTheArchiverHasEnded) {
  const ArchiverJob job = Job();
  WritePackage(job);
  // Only a wait that handles this message lets the archiver end.
  PostMessageW(window, WM_APP, 0, reinterpret_cast<LPARAM>(hold));
  try {
    builder::RunArchiver(job, waiting);
    ADD_FAILURE() << "no archive was made";
  } catch (const platform::Error& error) {
    // The code 7 comes from the program put in WinRAR's place, so it shows that the wait lasted
    // until that program ended and that its exit code was read.
    EXPECT_NE(error.Message().find(L"(код завершения 7)"), std::wstring::npos)
        << testing::PrintToString(error.Message());
  }
  const std::wstring recorded = testsupport::ReadWideFile(record);
  // The first line of the record is the folder the archiver ran in, which must be its own and not
  // that of the test.
  EXPECT_EQ(recorded.substr(0, recorded.find(L'\n')), rar) << "the archiver's own folder";
  EXPECT_EQ(FilesIn(out), kPackage) << "the working files are removed once it has ended";
}

// Run in a process of its own: the program's ending is not undone.
TEST_F(HeldArchiverTest, ProgramEndingStopsTheWait) {
  const ArchiverJob job = Job();
  WritePackage(job);
  // The quit message is in the queue before the wait begins, while the event stays unset. The wait
  // can therefore end by the quit message alone, which comes out as ui::Terminated.
  PostQuitMessage(0);
  EXPECT_THROW(builder::RunArchiver(job, waiting), ui::Terminated);
  // The record is written after the archiver is let go, so its absence shows that the step did not
  // wait for the end. The working files stay for the same reason; the destructor lets the archiver
  // go afterwards.
  EXPECT_FALSE(platform::FileExists(record)) << "the archiver still runs";
  EXPECT_TRUE(platform::FileExists(out + L"\\setup.lst")) << "it may still read them";
  EXPECT_TRUE(platform::FileExists(out + L"\\setup.cmt"));
}

// Runs the whole build with the real RunArchiver in the host. If WinRAR saved under another name
// than the typed one, Setup becoming Setup.exe, the closing notice has to give the full path.
TEST_F(RunArchiverTest, ArchiverModeBuildLeavesOnlyTheArchiveAndNamesIt) {
  WriteFile(start + L"\\Parcelo.dat", "MZ launcher");
  WriteFile(temp / L"src\\a.bin", testsupport::Pattern(1000));
  const struct {
    const wchar_t* setupFileName;
    bool addsExe;
    std::wstring notice;
  } cases[] = {
      {L"Setup.exe", false, L"notice:Установочная программа создана"},
      {L"Setup", true,
       L"notice:Установочная программа создана\rWinRAR сохранил её под именем \"" + out +
           L"\\Setup.exe\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.setupFileName)));
    testsupport::RemoveTree(out);
    // The progress log belongs to the fixture and would otherwise carry the first case into the
    // second.
    log.clear();
    testsupport::ScopedVariable addExe(fakerar::kAddExeVariable, c.addsExe ? L"1" : L"");
    builder::Project project;
    project.productName = L"Атлас";
    project.companyName = L"North";
    project.defaultPath = L"C:\\Atlas";
    project.setupFileName = c.setupFileName;
    project.outputFolder = out;
    project.useReadMe = project.useLicense = true;
    project.readMe.lines = {L"readme"};
    project.license.lines = {L"license"};
    project.archiverMode = true;
    project.archiverPath = rar + L"\\WinRAR.exe";
    project.startDirectory = start;
    // The last field matches the 1000 bytes written to a.bin above.
    project.entries = {{L"a.bin", temp / L"src", L"1000"}};
    // Kept apart from the progress log, so that the notice and the closing of the builder can be
    // compared without the steps between them.
    Log shown;
    RecordingDialogs dialogs(shown);
    builder::BuildHost host{.progress = progress,
                            .dialogs = dialogs,
                            .closeBuilder = [&] { shown.push_back(L"closed"); },
                            .runArchiver = builder::RunArchiver};
    builder::BuildPackage(project, host);
    EXPECT_EQ(FilesIn(out), std::vector<std::wstring>{L"Setup.exe"});
    // The order counts: the notice is shown first, and the builder closes after it.
    EXPECT_EQ(shown, (Log{c.notice, L"closed"}));
    const auto starting = std::find(log.begin(), log.end(), kStarting);
    // The comparison below starts one entry earlier, which needs an entry in front. This also
    // catches an empty log, where begin and end are the same.
    ASSERT_NE(starting, log.begin());
    // The entries of the packing before are left out. The last one, close, comes from
    // BuildPackage, as RunArchiver by itself ends its log with wait.
    EXPECT_EQ(Log(starting - 1, log.end()),
              (Log{L"name:", kStarting, L"messages", L"wait", L"close"}));
  }
}

}  // namespace
