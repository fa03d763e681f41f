// The stand-in WinRAR.exe and the self-extractor it makes, run as the builder and the end user
// run them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "builder/ArchiverFiles.h"
#include "platform/FileSystem.h"
#include "tests/support/FakeRar.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDriver.h"
#include "tools/fakerar/FakeRar.h"

namespace {

using testsupport::IsEmptyFolder;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

std::wstring Quoted(const std::wstring& text) {
  return L"\"" + text + L"\"";
}

// WinRAR.exe with Default.SFX in a folder of their own, and the inputs of one archive:
// setup.ico, setup.cmt, setup.lst and the listed files in the folder `in`.
class FakeRarTest : public ::testing::Test {
 protected:
  // The body runs after the members below are initialised, so `rar` already holds its path here.
  FakeRarTest() { testsupport::InstallFakeRar(rar); }

  // The package files to archive, the builder's list and comment for them.
  void WriteInputs(const std::wstring& launcherCopyName = L"_Setup.exe") {
    WriteFile(in + L"\\setup.ico", "icon");
    const std::wstring launcher = in + L"\\" + launcherCopyName;
    // CopyFileW makes no folders, so a WriteFile into `in` has to come before it.
    CopyFileW(testsupport::FakeRarFile(L"record-run.exe").c_str(), launcher.c_str(), FALSE);
    WriteFile(in + L"\\setup.ini", "[Main]\r\n");
    WriteFile(in + L"\\data.dat", testsupport::Pattern(300000, 3));
    WriteFile(in + L"\\ReadMe.txt", "readme");
    job.outputPrefix = in + L"\\";
    job.launcherCopyName = launcherCopyName;
    // The archive's name is the launcher copy's name without its first character: "_Setup.exe"
    // gives "Setup.exe".
    job.setupFileName = launcherCopyName.substr(1);
    job.productName = L"Атлас";
    job.companyName = L"North";
    job.useReadMe = true;
    WriteFile(in + L"\\setup.lst", builder::ListFileText(job));
    WriteFile(in + L"\\setup.cmt", builder::CommentFileText(job));
    // The launcher stays first and ReadMe.txt last: one test takes the launcher's size from
    // bytes[0], another drops the last input when it removes ReadMe.txt.
    inputs = {launcher, in + L"\\setup.ini", in + L"\\data.dat", in + L"\\ReadMe.txt"};
    for (const std::wstring& path : inputs) bytes.push_back(ReadFile(path));
  }

  // The archive's name goes in exactly as given, so the caller decides about its quotes; the other
  // paths are quoted here. The order of switches and the single blanks are part of what the
  // archiver accepts, as the refused cases of the first test show.
  std::wstring Command(const std::wstring& archivePiece) const {
    return L"a -df -sfx -ep1 -iicon\"" + in + L"\\setup.ico\" -m5 -z\"" + in + L"\\setup.cmt\" " +
           archivePiece + L" @\"" + in + L"\\setup.lst\"";
  }

  // Runs the stand-in with its failure variable set to `failure` (unset when empty).
  DWORD Archive(const std::wstring& arguments, const std::wstring& failure = {}) {
    testsupport::ChildProcess archiver(rar + L"\\WinRAR.exe", arguments,
                                       {.environment = {{fakerar::kFailVariable, failure}}});
    return archiver.WaitForExit();
  }

  // Every input as it was written.
  void ExpectInputsUntouched() const {
    // inputs[i] is compared with bytes[i], so the two lists must keep the same order. A test that
    // shortens `inputs` at its end leaves the remaining pairs intact.
    for (size_t i = 0; i < inputs.size(); ++i)
      EXPECT_EQ(ReadFile(inputs[i]), bytes[i]) << testing::PrintToString(inputs[i]);
  }
  void ExpectInputsGone() const {
    for (const std::wstring& path : inputs)
      EXPECT_FALSE(platform::FileExists(path)) << testing::PrintToString(path);
  }

  // Declaration order matters: `rar` and `in` are built from `temp`, and `archive` from `in`.
  TempDir temp;
  const std::wstring rar = temp / L"WinRAR";
  const std::wstring in = temp / L"in";
  const std::wstring archive = in + L"\\Setup.exe";
  builder::ArchiverJob job;
  std::vector<std::wstring> inputs;
  std::vector<std::string> bytes;
};

TEST_F(FakeRarTest, TakesOnlyTheBuildersCommandLine) {
  const std::wstring blank = in + L"\\My Setup.exe";
  const std::wstring icon = in + L"\\setup.ico", comment = in + L"\\setup.cmt";
  const std::wstring list = in + L"\\setup.lst";
  // `made` serves twice: it chooses which outcome is expected and names the file that must then
  // exist.
  const struct {
    const char* what;
    std::wstring arguments;
    std::wstring made;  // the archive, or empty when the command is refused
  } cases[] = {
      {"archive without quotes", Command(archive), archive},
      {"archive in quotes", Command(Quoted(archive)), archive},
      {"archive with a blank in quotes", Command(Quoted(blank)), blank},
      {"archive with a blank without quotes", Command(blank), L""},
      {"no command", L"", L""},
      {"switches in another order",
       L"a -sfx -df -ep1 -iicon" + Quoted(icon) + L" -m5 -z" + Quoted(comment) + L" " + archive +
           L" @" + Quoted(list),
       L""},
      {"icon without quotes",
       L"a -df -sfx -ep1 -iicon" + icon + L" -m5 -z" + Quoted(comment) + L" " + archive + L" @" +
           Quoted(list),
       L""},
      {"no -m5",
       L"a -df -sfx -ep1 -iicon" + Quoted(icon) + L" -z" + Quoted(comment) + L" " + archive +
           L" @" + Quoted(list),
       L""},
      {"a blank more at the end", Command(archive) + L" ", L""},
      {"two blanks before the archive",
       L"a -df -sfx -ep1 -iicon" + Quoted(icon) + L" -m5 -z" + Quoted(comment) + L"  " + archive +
           L" @" + Quoted(list),
       L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A successful run deletes the inputs and leaves an archive behind, so each case starts from
    // an emptied folder and writes its inputs anew.
    testsupport::RemoveTree(in);
    WriteInputs();
    if (c.made.empty()) {
      EXPECT_EQ(Archive(c.arguments), fakerar::kBadCommand);
      ExpectInputsUntouched();
      EXPECT_FALSE(platform::FileExists(archive));
    } else {
      EXPECT_EQ(Archive(c.arguments), fakerar::kDone);
      ExpectInputsGone();
      EXPECT_TRUE(platform::FileExists(c.made));
    }
  }
}

TEST_F(FakeRarTest, EachFailureLeavesTheFilesAsTheyWere) {
  // `arrange` changes the inputs after they are written and `mode` asks for a failure by name; an
  // empty mode asks for none, so the arranged state alone must cause the exit code. The last case
  // blocks the write with a folder that has the archive's name plus ".partial". The "nodata" case
  // ends with kDone and no archive, so the exit code by itself does not prove that one was made.
  const struct {
    const char* what;
    const wchar_t* mode;
    std::function<void()> arrange;
    fakerar::ExitCode code;
    bool inputsDeleted;
  } cases[] = {
      {"told to fail", L"exit", [] {}, fakerar::kToldToFail, false},
      {"told to delete and make nothing", L"nodata", [] {}, fakerar::kDone, true},
      {"told to refuse an existing archive", L"exists",
       [&] { WriteFile(archive, "an older archive"); }, fakerar::kArchiveExists, false},
      {"no icon", L"", [&] { platform::RemoveFile(in + L"\\setup.ico"); }, fakerar::kNoIcon, false},
      {"a listed file is missing", L"",
       [&] {
         platform::RemoveFile(in + L"\\ReadMe.txt");
         // ReadMe.txt is gone on purpose, so it leaves the list of files that must still be
         // unchanged.
         inputs.pop_back();
       },
       fakerar::kBadInput, false},
      {"no comment file", L"", [&] { platform::RemoveFile(in + L"\\setup.cmt"); },
       fakerar::kBadInput, false},
      {"the archive cannot be written", L"",
       [&] { platform::ForceDirectories(archive + L".partial"); }, fakerar::kWriteFailed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::RemoveTree(in);
    WriteInputs();
    c.arrange();
    // Noted before the run, because afterwards it could not be told whether an archive was there
    // already. Only the "exists" case plants one, and that one must keep its old content.
    const bool hadArchive = platform::FileExists(archive);
    EXPECT_EQ(Archive(Command(archive), c.mode), c.code);
    if (c.inputsDeleted) {
      ExpectInputsGone();
    } else {
      ExpectInputsUntouched();
    }
    if (hadArchive) {
      EXPECT_EQ(ReadFile(archive), "an older archive");
    } else {
      EXPECT_FALSE(platform::FileExists(archive));
    }
    // Whatever the outcome, no half-written file may stay under the temporary name.
    EXPECT_FALSE(platform::FileExists(archive + L".partial"));
  }

  // Without a failure asked for, an older archive is replaced.
  testsupport::RemoveTree(in);
  WriteInputs();
  WriteFile(archive, "an older archive");
  EXPECT_EQ(Archive(Command(archive)), fakerar::kDone);
  EXPECT_NE(ReadFile(archive), "an older archive");
}

// The archive asks its question, unpacks into a fresh folder under TEMP, runs the launcher
// copy there and removes the folder.
TEST_F(FakeRarTest, ArchiveAsksUnpacksRunsItsProgramAndCleansUp) {
  // The second name has a blank, which makes the quotes on the command line necessary; the third
  // case answers the question with No.
  const struct {
    const wchar_t* launcherCopyName;
    bool install;
  } cases[] = {{L"_Setup.exe", true}, {L"_My Setup.exe", true}, {L"_Setup.exe", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.launcherCopyName) + (c.install ? " yes" : " no"));
    testsupport::RemoveTree(in);
    WriteInputs(c.launcherCopyName);
    // For "_My Setup.exe" this ends in "My Setup.exe". Unquoted, the archiver would refuse it, so
    // QuotedIfBlank wraps the path below.
    const std::wstring made = in + L"\\" + job.setupFileName;
    ASSERT_EQ(Archive(Command(builder::QuotedIfBlank(made))), fakerar::kDone);

    const std::wstring tmp = temp / L"tmp";
    const std::wstring record = temp / L"record.txt";
    // Both the folder and the record are cleared for each case: the checks for an empty folder and
    // for a missing record would otherwise see what an earlier case left.
    testsupport::RemoveTree(tmp);
    platform::RemoveFile(record);
    platform::ForceDirectories(tmp);
    // TMP is set along with TEMP because Windows looks at TMP first when it is asked for the
    // temporary folder. The third variable tells the launcher copy, which is record-run.exe, where
    // to write its record; it reaches that program through the archive's own process.
    testsupport::ChildProcess setup(
        made, L"",
        {.currentDirectory = temp.Path(),
         .environment = {{L"TMP", tmp}, {L"TEMP", tmp}, {L"PARCELO_RECORD_RUN", record}}});
    // The program waits for an answer, so the button must be pressed before WaitForExit.
    const testsupport::MessageBoxInfo question = testsupport::WaitForMessageBox(setup.Id());
    EXPECT_EQ(question.caption, L"North Атлас");
    EXPECT_EQ(question.text, L"Хотите установить Атлас ?");
    EXPECT_EQ(question.buttons, (std::vector<int>{IDYES, IDNO}));
    testsupport::PressButton(question.window, c.install ? IDYES : IDNO);
    const DWORD exitCode = setup.WaitForExit();
    // The temporary folder itself has to survive; only what was unpacked below it goes.
    EXPECT_TRUE(platform::DirectoryExists(tmp));
    EXPECT_TRUE(IsEmptyFolder(tmp)) << "the unpacked folder is removed";
    if (!c.install) {
      EXPECT_EQ(exitCode, static_cast<DWORD>(ERROR_CANCELLED));
      EXPECT_FALSE(platform::FileExists(record));
      continue;
    }
    // The self-extractor hands on the exit code of the program it ran, so it must wait for that
    // program to end.
    EXPECT_EQ(exitCode, 7u) << "the launcher's exit code";
    const std::wstring recorded = testsupport::ReadWideFile(record);
    // The record's first line is the folder the launcher ran in; after it comes one line for each
    // file, with name and size.
    const std::wstring folder = recorded.substr(0, recorded.find(L'\n'));
    // The folder must begin with the temporary path and a backslash and have no further backslash:
    // tmp\x passes, tmp\x\y does not.
    EXPECT_EQ(folder.substr(0, tmp.size() + 1), tmp + L"\\");
    EXPECT_EQ(folder.find(L'\\', tmp.size() + 1), std::wstring::npos) << "right under TEMP";
    std::wstring files = recorded.substr(folder.size() + 1);
    // The sizes follow from WriteInputs: "[Main]" with CR and LF is 8 bytes, "readme" is 6. The
    // launcher's size is taken from the bytes read there.
    const std::wstring expected[] = {
        std::wstring(c.launcherCopyName) + L" " + std::to_wstring(bytes[0].size()), L"setup.ini 8",
        L"data.dat 300000", L"ReadMe.txt 6"};
    // Each line is looked for anywhere, so the order of the files does not matter. The count of
    // four line ends then rules out extra files.
    for (const std::wstring& line : expected)
      EXPECT_NE(files.find(line + L"\n"), std::wstring::npos) << testing::PrintToString(line);
    EXPECT_EQ(std::count(files.begin(), files.end(), L'\n'), 4);
  }
}

}  // namespace
