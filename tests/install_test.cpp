/*
 * Runs installations from packages built in a temporary folder and checks the files, the progress
 * display and the errors. A fixture writes the package, a recording view takes the place of the
 * window, and setup::Install is called on both. The parameterized suites run each case once with
 * writers that work on the calling thread and once with the pool of writer threads; another suite
 * compares these two runs call by call and byte by byte. The remaining tests drive the bookkeeping
 * of targets in flight and the pool directly, in the order WaitForWay, Begin, Piece, Hand, End,
 * Finish.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "package/BlockCopy.h"
#include "package/Crc32c.h"
#include "package/IniReader.h"
#include "package/SetupIni.h"
#include "platform/Error.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "setup/FileWriters.h"
#include "setup/ImmediateWriters.h"
#include "setup/Install.h"
#include "setup/InstallFolder.h"
#include "setup/OwnPackage.h"
#include "setup/TargetsInFlight.h"
#include "setup/WriterPool.h"
#include "tests/support/NoMemory.h"
#include "tests/support/OneFileSetup.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDrives.h"
#include "tests/support/WindowDriver.h"

namespace {

using package::kCopyBlockSize;
using setup::Control;
using testsupport::Pattern;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::Tree;

// RecordingView indexes its array by the value of the control, so Button4 has to have the highest
// value of the controls the view is given; a higher one would reach past the end.
constexpr size_t kControlCount = static_cast<size_t>(Control::Button4) + 1;

// The controls as the ready page leaves them, changed by the installation; and what the
// window showed each time it was serviced.
class RecordingView : public setup::InstallView {
 public:
  // A control is hidden, enabled and without text until the constructor or the installation says
  // otherwise.
  struct State {
    bool visible = false;
    bool enabled = true;
    std::wstring text;
    int position = 0;
  };
  // One snapshot for each servicing of the message queue. The defaulted comparison lets a whole
  // run be checked as a vector of expected moments.
  struct Moment {
    std::wstring name;  // Label4
    int bar1 = 0, bar2 = 0;
    bool operator==(const Moment&) const = default;
  };

  // The remaining controls stay hidden with empty text and position 0. A failed run is expected to
  // leave the text of Label1 as it is set here, while that of Label2 is to be replaced by a
  // status.
  RecordingView() {
    At(Control::Label1) = {true, true, L"Все готово к установке."};
    At(Control::Label2) = {true, true, L"Извлечение файлов..."};
    At(Control::Button2) = {true, true, L"< Назад"};
    At(Control::Button3) = {true, true, L"Установить"};
    At(Control::Button4) = {true, true, L"Отмена"};
  }

  // Like the other setters, changes the state first and then logs the call. The state answers how
  // a run ended; the log lets two runs be compared step by step.
  void SetVisible(Control c, bool visible) override {
    At(c).visible = visible;
    Log(L"visible", c, visible ? L"1" : L"0");
  }
  void SetEnabled(Control c, bool enabled) override {
    At(c).enabled = enabled;
    Log(L"enabled", c, enabled ? L"1" : L"0");
  }
  void SetText(Control c, const std::wstring& text) override {
    At(c).text = text;
    Log(L"text", c, text);
  }
  void SetPosition(Control c, int position) override {
    At(c).position = position;
    Log(L"position", c, std::to_wstring(position));
  }
  void ProcessMessages() override {
    // The snapshot is taken before the callback runs, so whatever a callback changes shows only in
    // later moments.
    moments.push_back({At(Control::Label4).text, At(Control::ProgressBar1).position,
                       At(Control::ProgressBar2).position});
    calls.push_back(L"messages");
    if (onMessages) onMessages();
  }
  // Not in the log: the writers' waits are extra servicing of the queue.
  void WaitFor(HANDLE event) override {
    ++waits;
    // The callback comes before the wait because it may do what the wait needs: in
    // PoolKeepsAShortNameAloneInFlight it ends the very file the pool is waiting for.
    if (onWait) onWait();
    if (WaitForSingleObject(event, 60000) == WAIT_OBJECT_0) return;
    // After 60 seconds without the event the process ends, so a lost wake-up shows as a message
    // and not as a test run that hangs.
    std::fputs("the writers never woke the window's thread\n", stderr);
    std::abort();
  }

  State& At(Control c) { return states_[static_cast<size_t>(c)]; }

  std::vector<Moment> moments;
  std::vector<std::wstring> calls;  // every call but WaitFor, in order
  int waits = 0;
  std::function<void()> onMessages;
  std::function<void()> onWait;  // on the window's thread, the pool's lock released

 private:
  // An entry reads "text 1 caption": the method, the number of the control, the value.
  // BarsShowTheCheckThenTheInstallation takes such entries apart by their first seven characters
  // and depends on this form.
  void Log(const wchar_t* what, Control c, const std::wstring& value) {
    calls.push_back(std::wstring(what) + L" " + std::to_wstring(static_cast<int>(c)) + L" " +
                    value);
  }

  std::array<State, kControlCount> states_;
};

// The writers a run uses: today's order of things on the calling thread, the reference for
// the pool of writer threads.
enum class Writers { Immediate, Pool };

// The result becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores and wants each name once.
std::string WritersName(const testing::TestParamInfo<Writers>& info) {
  return info.param == Writers::Immediate ? "Immediate" : "Pool";
}

// One file of a package. sizeText lets setup.ini claim something other than the real length: with
// 250,000 bytes and the text "450000", data.dat gets the former and setup.ini the latter.
struct Entry {
  std::wstring name;
  std::string bytes;
  std::optional<std::wstring> sizeText = {};  // default: the length of `bytes`
};

class InstallFixture : public ::testing::Test {
 protected:
  // Only the package folder is made. The target folder stays absent, so a test can check that a
  // refused run has not created it.
  InstallFixture() { platform::ForceDirectories(packageDir); }

  // setup.ini as the builder writes it, data.dat as the entries' bytes end to end.
  void WritePackage(const std::vector<Entry>& entries, std::optional<int64_t> programSize = {}) {
    std::vector<package::FileEntry> files;
    std::string data;
    for (const Entry& e : entries) {
      files.push_back({e.name, L"", e.sizeText.value_or(std::to_wstring(e.bytes.size()))});
      data += e.bytes;
    }
    package::PackageDescription description;
    description.entries = files;
    // FileSize defaults to the bytes really written, not to the sum of the size texts. A package
    // with a false entry size therefore still agrees with data.dat in length and gets as far as
    // that entry.
    description.totalSize = programSize.value_or(static_cast<int64_t>(data.size()));
    package::ComposeSetupIni(description, nullptr).SaveTo(SetupIniPath());
    testsupport::WriteFile(DataPath(), data);
  }

  std::wstring SetupIniPath() const { return packageDir + L"\\setup.ini"; }
  std::wstring DataPath() const { return packageDir + L"\\data.dat"; }

  // The pool keeps hold of `view` and takes the limits as they are now, so a test has to change
  // `limits` before it makes the writers.
  std::unique_ptr<setup::FileWriters> MakeWriters(Writers kind) {
    if (kind == Writers::Immediate) return std::make_unique<setup::ImmediateWriters>();
    return std::make_unique<setup::WriterPool>(view, limits);
  }

  // As the Next button of the ready page runs it; a fresh view each time.
  void Install(const std::wstring& folderText, Writers kind) {
    // The temporary writers live until the end of this statement, also when the run throws. A pool
    // is thus gone, its threads finished, before a test looks at the files.
    InstallWith(folderText, *MakeWriters(kind));
  }
  void InstallWith(const std::wstring& folderText, setup::FileWriters& writers) {
    // Assigning into the same object keeps the view valid for a pool made earlier. It also empties
    // the log, sets the wait count to zero and drops callbacks set before the call.
    view = RecordingView();
    page = 5;
    package::IniReader reader(SetupIniPath());
    setup::Install(packageDir, reader, folderText, page, view, writers);
  }

  template <class ErrorType>
  std::wstring InstallFails(const std::wstring& folderText, Writers kind) {
    // Catches the expected type only: an error of another type leaves the test body and fails the
    // test. A run that succeeds records a failure and gives an empty message.
    try {
      Install(folderText, kind);
    } catch (const ErrorType& e) {
      return e.Message();
    }
    ADD_FAILURE() << "the installation did not fail";
    return {};
  }

  // After a failure at entry k (from 1): the entries before it complete, no file of it, every
  // later one complete or absent.
  void ExpectStoppedAt(const std::vector<Entry>& entries, size_t k) {
    ExpectStoppedAt(entries, k, folder);
  }
  void ExpectStoppedAt(const std::vector<Entry>& entries, size_t k, const std::wstring& root) {
    // i counts from 0 and k from 1. With k = 2, entry 0 has to be complete, entry 1 must have no
    // file, and entry 2 may be complete or absent, because the pool may have written it before the
    // failure was known.
    for (size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(entries[i].name);
      const std::wstring target = root + L"\\" + entries[i].name;
      if (i + 1 < k) {
        EXPECT_EQ(ReadFile(target), entries[i].bytes);
      } else if (i + 1 == k) {
        // One case puts a folder where the target should be, so this relies on FileExists being
        // false for a folder.
        EXPECT_FALSE(platform::FileExists(target));
      } else if (platform::FileExists(target)) {
        EXPECT_EQ(ReadFile(target), entries[i].bytes) << "a later entry is complete or absent";
      }
    }
  }

  // The end of a successful run: only Button4 is left to press, now with the closing text, and the
  // bars, the status and the file name are hidden.
  void ExpectCompleted() {
    EXPECT_EQ(page, setup::kInstallPage);
    for (Control c : {Control::ProgressBar1, Control::ProgressBar2, Control::Label2,
                      Control::Label4, Control::GroupBox1, Control::Button2, Control::Button3})
      EXPECT_FALSE(view.At(c).visible) << static_cast<int>(c);
    EXPECT_TRUE(view.At(Control::Button4).visible);
    EXPECT_TRUE(view.At(Control::Button4).enabled);
    EXPECT_EQ(view.At(Control::Button4).text, L"Готово");
    EXPECT_EQ(view.At(Control::Label1).text,
              L"Установка завершена, нажмите \"Готово\" для выхода.");
  }

  // A failed run leaves the running page: Cancel disabled, no way back or on.
  void ExpectStoppedRunning(const wchar_t* status = L"Установка программы...") {
    // The page number is the same as after success, so it is the controls that tell the two ends
    // apart. The status differs by phase: a one-file package refused by its check still shows the
    // check's text, hence the parameter.
    EXPECT_EQ(page, setup::kInstallPage);
    for (Control c :
         {Control::ProgressBar1, Control::ProgressBar2, Control::Label2, Control::Label4})
      EXPECT_TRUE(view.At(c).visible) << static_cast<int>(c);
    for (Control c : {Control::GroupBox1, Control::Button2, Control::Button3})
      EXPECT_FALSE(view.At(c).visible) << static_cast<int>(c);
    EXPECT_FALSE(view.At(Control::Button4).enabled);
    EXPECT_EQ(view.At(Control::Button4).text, L"Отмена");
    EXPECT_EQ(view.At(Control::Label1).text, L"Все готово к установке.");
    EXPECT_EQ(view.At(Control::Label2).text, status);
  }

  // Declared first because packageDir and folder are built from it; members are initialized in the
  // order of their declaration.
  TempDir temp;
  const std::wstring packageDir = temp / L"package";
  const std::wstring folder = temp / L"target";
  RecordingView view;
  uint8_t page = 5;
  setup::PoolLimits limits;
};

// Each case with both writers.
class InstallTest : public InstallFixture, public ::testing::WithParamInterface<Writers> {
 protected:
  // Hides the fixture's two-argument version and supplies the writers of the current parameter, so
  // the test bodies need not mention them.
  void Install(const std::wstring& folderText) { InstallFixture::Install(folderText, GetParam()); }
  template <class ErrorType>
  std::wstring InstallFails(const std::wstring& folderText) {
    return InstallFixture::InstallFails<ErrorType>(folderText, GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(Writers, InstallTest, ::testing::Values(Writers::Immediate, Writers::Pool),
                         WritersName);

using Moments = std::vector<RecordingView::Moment>;

// An error's message: what failed, naming the path, then the system's reason.
void ExpectReasonAfter(const std::wstring& message, const std::wstring& prefix) {
  // The reason is worded by the system and depends on its language, so only the part before it is
  // compared exactly and the rest just has to be more than two characters long.
  EXPECT_EQ(message.substr(0, prefix.size()), prefix) << testing::PrintToString(message);
  EXPECT_GT(message.size(), prefix.size() + 2) << "the system's reason";
}

// The bars move after a block of 200,000 bytes when more of the file follows. For a.bin the first
// bar shows 200,000 of 1,000,000 = 20 and the second 200,000 of 450,000 = 44, fractions dropped.
// Its last 50,000 bytes add no moment, so b.txt starts with 40 and 88 still showing; after its
// first block the bars stand at 650,000 of 1,000,000 = 65 and 200,000 of 550,000 = 36.
TEST_P(InstallTest, WorkedExampleBarsAndFiles) {
  const std::string a = Pattern(450000, 1), b = Pattern(550000, 2);
  WritePackage({{L"a.bin", a}, {L"sub\\b.txt", b}});
  Install(folder);

  const Moments expected = {
      {L"a.bin", 0, 0},        {L"a.bin", 20, 44},      {L"a.bin", 40, 88},
      {L"sub\\b.txt", 40, 88}, {L"sub\\b.txt", 65, 36}, {L"sub\\b.txt", 85, 72},
  };
  EXPECT_EQ(view.moments, expected);
  EXPECT_EQ(view.At(Control::ProgressBar1).position, 85) << "hidden where the last block left it";
  EXPECT_EQ(view.At(Control::ProgressBar2).position, 72);
  ExpectCompleted();
  EXPECT_EQ(Tree(folder), (std::vector<std::wstring>{L"a.bin", L"sub\\", L"sub\\b.txt"}));
  EXPECT_EQ(ReadFile(folder + L"\\a.bin"), a);
  EXPECT_EQ(ReadFile(folder + L"\\sub\\b.txt"), b);
  // Every stream is closed again: exclusive opens succeed.
  EXPECT_NO_THROW(platform::FileStream::OpenReadWrite(DataPath()));
  EXPECT_NO_THROW(platform::FileStream::OpenReadWrite(folder + L"\\sub\\b.txt"));
}

// An entry gives one moment at its start and one after each block that is not its last, so zero
// bytes, one byte and a full block each give a single moment. With one entry both bars are equal:
// at two blocks and a byte, 200,000 of 400,001 gives 49 and 400,000 gives 99, because the
// percentage is cut and not rounded.
TEST_P(InstallTest, BlockBoundaries) {
  struct Case {
    size_t size;
    Moments moments;
  } cases[] = {
      {0, {{L"x.bin", 0, 0}}},
      {1, {{L"x.bin", 0, 0}}},
      {kCopyBlockSize, {{L"x.bin", 0, 0}}},
      {kCopyBlockSize + 1, {{L"x.bin", 0, 0}, {L"x.bin", 99, 99}}},
      {2 * kCopyBlockSize, {{L"x.bin", 0, 0}, {L"x.bin", 50, 50}}},
      {2 * kCopyBlockSize + 1, {{L"x.bin", 0, 0}, {L"x.bin", 49, 49}, {L"x.bin", 99, 99}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string bytes = Pattern(c.size, static_cast<unsigned>(c.size));
    WritePackage({{L"x.bin", bytes}});
    Install(folder);
    EXPECT_EQ(view.moments, c.moments);
    ExpectCompleted();
    EXPECT_EQ(ReadFile(folder + L"\\x.bin"), bytes);
  }
}

TEST_P(InstallTest, ManyEntriesInstallByteIdentical) {
  std::vector<Entry> entries;
  // i % 5 spreads the names over the list: 1 goes to sub\, 3 to other/ and 5 to the target folder
  // itself. The sizes wrap at 430,000, so file 6 gets 438,000 - 430,000 = 8,000 bytes. Together
  // they mix lengths below and above one block.
  for (int i = 1; i <= 10; ++i) {
    static const wchar_t* const folders[] = {L"", L"sub\\", L"sub\\deep\\er\\", L"other/",
                                             L"Папка\\"};
    entries.push_back({std::wstring(folders[i % 5]) + L"file" + std::to_wstring(i) + L".bin",
                       Pattern(static_cast<size_t>(i) * 73000 % 430000, i)});
  }
  // A later entry of the same name leaves its own content.
  entries.push_back({entries[0].name, Pattern(1234, 99)});
  WritePackage(entries);
  Install(folder);
  ExpectCompleted();
  for (size_t i = 0; i < entries.size(); ++i) {
    // The last entry has overwritten the file of the first, so the first one's bytes are no longer
    // there; the last turn of the loop checks what replaced them.
    if (i == 0) continue;
    SCOPED_TRACE(entries[i].name);
    EXPECT_EQ(ReadFile(folder + L"\\" + entries[i].name), entries[i].bytes);
  }
  EXPECT_EQ(Tree(folder).size(), 15u) << "10 files and 5 folders";
}

TEST_P(InstallTest, TargetsFromTheFolderText) {
  WritePackage({{L"x.dat", "payload"}});
  for (const std::wstring& text : {folder, folder + L"\\"}) {
    Install(text);
    EXPECT_EQ(Tree(folder), (std::vector<std::wstring>{L"x.dat"})) << "no doubled separator";
    testsupport::RemoveTree(folder);
  }

  // The current directory belongs to the whole process. It is kept here and set back at the end,
  // as later tests run in the same process and Windows does not remove a folder that is a
  // process's current directory.
  const std::wstring before = platform::CurrentDirectory();
  ASSERT_TRUE(platform::ChangeDirectory(temp.Path()));
  // A relative folder lies below the current directory.
  Install(L"Prog");
  EXPECT_EQ(ReadFile(temp / L"Prog\\x.dat"), "payload");
  // An empty folder text puts the files at the root of the current drive.
  const std::wstring name = L"parcelo-install-" + std::to_wstring(GetCurrentProcessId()) + L".dat";
  WritePackage({{name, "root"}});
  Install(L"");
  // The first three characters of the temporary path are its drive root, such as C:\, and the
  // change of directory above has made that drive the current one.
  const std::wstring atRoot = temp.Path().substr(0, 3) + name;
  EXPECT_EQ(ReadFile(atRoot), "root");
  platform::RemoveFile(atRoot);
  platform::ChangeDirectory(before);
}

TEST_P(InstallTest, ExistingFileIsReplacedAndTruncated) {
  // 5000 old bytes against 3 new ones: without truncation 4997 old bytes would remain behind the
  // new content.
  testsupport::WriteFile(folder + L"\\x.dat", Pattern(5000));
  WritePackage({{L"x.dat", "new"}});
  Install(folder);
  EXPECT_EQ(ReadFile(folder + L"\\x.dat"), "new");
}

// The reader is made while setup.ini names old.bin, then the package is replaced. The run has to
// take its keys from the new file: its two sizes, 5 and 1, match the new data.dat, the old one
// does not.
TEST_P(InstallTest, KeysCountAsSetupIniHoldsThemWhenTheRunStarts) {
  WritePackage({{L"old.bin", "old"}});
  package::IniReader reader(SetupIniPath());
  WritePackage({{L"new.bin", "newer"}, {L"two.bin", "2"}});
  const std::unique_ptr<setup::FileWriters> writers = MakeWriters(GetParam());
  setup::Install(packageDir, reader, folder, page, view, *writers);
  EXPECT_EQ(Tree(folder), (std::vector<std::wstring>{L"new.bin", L"two.bin"}));
}

// With no entries to install, the run still opens data.dat and fails without it. A FileSize of 5
// beside an empty data.dat is accepted here, so the lengths do not count when there are no
// entries.
TEST_P(InstallTest, NothingToInstall) {
  const char* const inis[] = {nullptr, "[Data]\r\nFileSize=5\r\n", "[Data]\r\nFileCount=0\r\n"};
  for (const char* ini : inis) {
    for (bool withData : {true, false}) {
      SCOPED_TRACE(std::string(ini ? ini : "no setup.ini") + (withData ? " with" : " without") +
                   " data.dat");
      // Both files may be left from the turn before and would turn "no setup.ini" or "without
      // data.dat" into another case.
      platform::RemoveFile(SetupIniPath());
      platform::RemoveFile(DataPath());
      if (ini) testsupport::WriteFile(SetupIniPath(), ini);
      if (withData) testsupport::WriteFile(DataPath(), "");
      if (withData) {
        Install(folder);
        ExpectCompleted();
      } else {
        std::wstring message = InstallFails<platform::FileOpenError>(folder);
        EXPECT_EQ(message.find(L"Cannot open file \"" + DataPath() + L"\""), 0u) << message;
        ExpectStoppedRunning();
      }
      EXPECT_TRUE(view.moments.empty());
      EXPECT_FALSE(platform::DirectoryExists(folder)) << "nothing is created";
    }
  }
}

TEST_P(InstallTest, DataDatHeldOpenByAnotherProgram) {
  WritePackage({{L"x.bin", "x"}});
  // The holder opens the file with the default sharing, which keeps others out. The empty file
  // name and the bar at 0 show that the run opens data.dat before it begins the first entry.
  auto holder = platform::FileStream::OpenRead(DataPath());
  EXPECT_NE(InstallFails<platform::FileOpenError>(folder).find(DataPath()), std::wstring::npos);
  ExpectStoppedRunning();
  EXPECT_EQ(view.At(Control::Label4).text, L"");
  EXPECT_EQ(view.At(Control::ProgressBar1).position, 0);
  EXPECT_FALSE(platform::DirectoryExists(folder));
}

// data.dat has 3 bytes and fits none of these sizes, so the conversion error has to come before
// the comparison of lengths. An empty FileCount is an error and not the default, FileSize is
// converted even when FileCount is 0, and 3000000000 exceeds the signed 32-bit limit of
// 2147483647.
TEST_P(InstallTest, ConversionErrors) {
  struct Case {
    const char* ini;
    const wchar_t* message;
  } cases[] = {
      {"[Data]\r\nFileCount=\r\nFileSize=5\r\n", L"'' is not a valid integer value"},
      {"[Data]\r\nFileCount=0\r\nFileSize=1 000\r\n", L"'1 000' is not a valid integer value"},
      {"[Data]\r\nFileCount=1\r\nFileSize=3000000000\r\n",
       L"'3000000000' is not a valid integer value"},
  };
  testsupport::WriteFile(DataPath(), "abc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    testsupport::WriteFile(SetupIniPath(), c.ini);
    EXPECT_EQ(InstallFails<platform::ConvertError>(folder), c.message);
    ExpectStoppedRunning();
    EXPECT_FALSE(platform::DirectoryExists(folder));
  }
}

// Label4 already shows two.bin when its size fails to convert, so the name is shown before the
// size is read. The entry before it stays installed; the one after it is not reached.
TEST_P(InstallTest, ConversionErrorAtAnEntry) {
  WritePackage({{L"one.bin", "1"}, {L"two.bin", "22", L"2x"}, {L"three.bin", "333"}});
  EXPECT_EQ(InstallFails<platform::ConvertError>(folder), L"'2x' is not a valid integer value");
  ExpectStoppedRunning();
  EXPECT_EQ(view.At(Control::Label4).text, L"two.bin");
  EXPECT_EQ(Tree(folder), (std::vector<std::wstring>{L"one.bin"}));
}

// Covers names that start at a root or a drive, that contain a .. level, that are . alone, and
// that use a device name, also with an extension, a trailing blank or another letter case. The
// refusal comes at the entry: first.bin is installed, last.bin is not.
TEST_P(InstallTest, RefusedNamesStopTheRunBeforeAnythingIsCreated) {
  const wchar_t* const refused[] = {
      L"\\parcelo-escape.bin",
      L"/parcelo-escape.bin",
      L"C:parcelo-escape.bin",
      L"C:\\parcelo-escape.bin",
      L"new\\c:\\parcelo-escape.bin",
      L"..\\parcelo-escape.bin",
      L"../parcelo-escape.bin",
      L"new\\..\\..\\parcelo-escape.bin",
      L"new/../x.bin",
      L"..",
      L".",
      L"CON",
      L"nul.txt",
      L"new\\Aux.tar.gz",
      L"prn \\x.bin",
      L"COM1",
      L"lpt9.log",
  };
  for (const wchar_t* name : refused) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    testsupport::RemoveTree(folder);
    WritePackage({{L"first.bin", "1"}, {name, "escape"}, {L"last.bin", "3"}});
    std::wstring message = InstallFails<setup::RefusedNameError>(folder);
    EXPECT_NE(message.find(L"\"" + std::wstring(name) + L"\""), std::wstring::npos) << message;
    ExpectStoppedRunning();
    EXPECT_EQ(Tree(folder), (std::vector<std::wstring>{L"first.bin"}));
    // Listing the whole temporary folder finds a file that climbed out of the target as well as a
    // folder "new" made before the refusal.
    EXPECT_EQ(Tree(temp.Path()),
              (std::vector<std::wstring>{L"package\\", L"package\\data.dat", L"package\\setup.ini",
                                         L"target\\", L"target\\first.bin"}));
    EXPECT_FALSE(platform::FileExists(L"C:\\parcelo-escape.bin"));
  }
}

// Each name is one step from a refused one: com10 has two digits, lpt has none, nul_ is longer
// than the device name, and in ..data and a..b the dots are only part of a level. A single dot
// between two levels is accepted and drops out, so sub\.\d.txt lands in sub\d.txt.
TEST_P(InstallTest, NamesThatOnlyLookLikeRefusedOnes) {
  const std::vector<std::wstring> names = {L"CONSOLE.txt",  L"com10.txt", L"lpt.txt",
                                           L"nul_\\x.txt",  L"..data",    L"a..b\\c.txt",
                                           L"sub\\.\\d.txt"};
  std::vector<Entry> entries;
  for (const std::wstring& name : names) entries.push_back({name, "ok"});
  WritePackage(entries);
  Install(folder);
  ExpectCompleted();
  EXPECT_EQ(ReadFile(folder + L"\\sub\\d.txt"), "ok");
  EXPECT_EQ(ReadFile(folder + L"\\a..b\\c.txt"), "ok");
}

TEST_P(InstallTest, DamagedPackageIsRefusedBeforeAnythingIsWritten) {
  WritePackage({{L"a.bin", Pattern(300000)}, {L"b.bin", Pattern(10)}});
  auto data = ReadFile(DataPath());
  // Takes off the last byte: 300,009 bytes against a FileSize of 300,010. The run has to notice
  // before the first entry, since a.bin by itself would still be complete.
  testsupport::WriteFile(DataPath(), data.substr(0, data.size() - 1));
  std::wstring message = InstallFails<setup::DamagedPackageError>(folder);
  EXPECT_NE(message.find(L"\"" + DataPath() + L"\""), std::wstring::npos) << message;
  ExpectStoppedRunning();
  EXPECT_EQ(view.At(Control::Label4).text, L"");
  EXPECT_FALSE(platform::DirectoryExists(folder));
}

TEST_P(InstallTest, NegativeEntrySizeIsADamagedPackage) {
  // The real bytes add up to 3, which is also FileSize, so the comparison of lengths passes and
  // the negative size is met only at its entry.
  WritePackage({{L"a.bin", "aa"}, {L"b.bin", "", L"-1"}, {L"c.bin", "c"}});
  InstallFails<setup::DamagedPackageError>(folder);
  EXPECT_EQ(view.At(Control::Label4).text, L"b.bin");
  EXPECT_EQ(Tree(folder), (std::vector<std::wstring>{L"a.bin"}));
}

TEST_P(InstallTest, DataEndingEarlyLeavesNoShortenedFile) {
  // setup.ini agrees with data.dat's length, but the second entry claims more than is left.
  const std::string a = Pattern(1000);
  // FileSize and data.dat agree at 251,001 bytes. After a.bin 250,001 are left, while b.bin claims
  // 450,000, so reading fails with part of b.bin already read. The expected tree shows that no
  // partial b.bin stays behind.
  WritePackage({{L"a.bin", a}, {L"b.bin", Pattern(250000), L"450000"}, {L"c.bin", "c"}});
  std::wstring message = InstallFails<platform::FileReadError>(folder);
  EXPECT_NE(message.find(DataPath()), std::wstring::npos) << message;
  ExpectStoppedRunning();
  EXPECT_EQ(Tree(folder), (std::vector<std::wstring>{L"a.bin"}));
  EXPECT_EQ(ReadFile(folder + L"\\a.bin"), a);
  EXPECT_NO_THROW(platform::FileStream::OpenReadWrite(DataPath())) << "data.dat is closed";
}

// FileSize must be data.dat's length before anything is written, and the entries must use
// it up exactly: otherwise files would be cut in the wrong places or missing.
TEST_P(InstallTest, ProgramSizeOtherThanTheLengthOfDataDatIsADamagedPackage) {
  for (int64_t programSize : {0, -7, 449999, 450001}) {
    SCOPED_TRACE(programSize);
    WritePackage({{L"a.bin", Pattern(450000)}}, programSize);
    InstallFails<setup::DamagedPackageError>(folder);
    ExpectStoppedRunning();
    EXPECT_TRUE(view.moments.empty());
    EXPECT_FALSE(platform::DirectoryExists(folder));
  }
}

TEST_P(InstallTest, BytesLeftAfterTheLastEntryAreADamagedPackage) {
  // FileSize is 6 and so is the length of the data written below, but the entries account for only
  // 5 bytes. The comparison of lengths cannot see this; the entries have to be added up.
  WritePackage({{L"a.bin", "aaa"}, {L"b.bin", "bb"}}, 6);
  testsupport::WriteFile(DataPath(), "aaabbX");
  std::wstring message = InstallFails<setup::DamagedPackageError>(folder);
  EXPECT_NE(message.find(L"\"" + DataPath() + L"\""), std::wstring::npos) << message;
  ExpectStoppedRunning();
  EXPECT_NO_THROW(platform::FileStream::OpenReadWrite(DataPath())) << "data.dat is closed";
}

TEST_P(InstallTest, EmptyEntriesOnlyWithAProgramSizeOfZero) {
  WritePackage({{L"a.txt", ""}, {L"b.txt", ""}});
  Install(folder);
  ExpectCompleted();
  EXPECT_EQ(view.moments.size(), 2u) << "one for each name";
  EXPECT_EQ(ReadFile(folder + L"\\b.txt"), "");
}

// Each case fails at the create of entry k, whichever thread gets there first.
TEST_P(InstallTest, TargetThatCannotBeCreated) {
  const std::vector<Entry> three = {{L"a.bin", Pattern(300000)}, {L"b.bin", "b"}, {L"c.bin", "c"}};
  // a.bin, fifty small files and a name that is refused. The pool may fail to create a.bin while
  // the window's thread is already at the refused name; the error of the earlier entry has to be
  // the one reported.
  std::vector<Entry> manyAfter = {{L"a.bin", "a"}};
  for (int i = 0; i < 50; ++i) manyAfter.push_back({L"f" + std::to_wstring(i), Pattern(100, i)});
  manyAfter.push_back({L"..\\escape.bin", "x"});
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::vector<Entry> entries;
    size_t k;
  } cases[] = {
      {"a folder of that name", [&] { platform::ForceDirectories(folder + L"\\b.bin"); }, three, 2},
      {"a file where its folder should be",
       [&] { testsupport::WriteFile(folder + L"\\sub", "x"); },
       {three[0], {L"sub\\b.bin", "b"}, three[2]},
       2},
      // The create waits for the file "sub", then fails as in entry order.
      {"a file entry where its folder should be",
       [] {},
       {{L"sub", Pattern(450000, 1)}, {L"SUB\\b.bin", "b"}, three[2]},
       2},
      // The writer's failure wins over the window's thread's own at a later entry.
      {"a later name refused", [&] { platform::ForceDirectories(folder + L"\\a.bin"); }, manyAfter,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters: clear the target, put the obstacle in place, then run. An obstacle left
    // from the case before would stop this one at the wrong entry.
    testsupport::RemoveTree(folder);
    c.prepare();
    WritePackage(c.entries);
    const std::wstring& name = c.entries[c.k - 1].name;
    std::wstring message = InstallFails<platform::FileCreateError>(folder);
    EXPECT_EQ(message.find(L"Cannot create file \"" + folder + L"\\" + name + L"\""), 0u)
        << message;
    ExpectStoppedRunning();
    // With the pool, the window's thread may have shown later names by the time the failure is
    // known, yet in the end the label has to name the entry that failed.
    EXPECT_EQ(view.At(Control::Label4).text, name);
    ExpectStoppedAt(c.entries, c.k);
  }
}

// The target is then the folder itself, which cannot be created as a file.
TEST_P(InstallTest, EmptyNameGetsTheCreateErrorOfTheFolder) {
  const std::vector<Entry> entries = {{L"first.bin", "1"}, {L"", "x"}, {L"last.bin", "3"}};
  WritePackage(entries);
  ExpectReasonAfter(InstallFails<platform::FileCreateError>(folder),
                    L"Cannot create file \"" + folder + L"\\\". ");
  ExpectStoppedRunning();
  EXPECT_EQ(ReadFile(folder + L"\\first.bin"), "1");
  EXPECT_TRUE(platform::DirectoryExists(folder));
}

TEST_P(InstallTest, FullDiskStopsAtTheEntryThatDoesNotFit) {
  const std::optional<std::wstring> fullDisk = testsupport::FullDiskRoot();
  // Without a drive prepared for it the case is skipped and does not fail. On that drive 1,000
  // bytes have to fit and 3 MiB must not.
  if (!fullDisk) GTEST_SKIP() << testsupport::kNoFullDisk;
  TempDir onFullDisk(*fullDisk);
  const std::wstring target = onFullDisk / L"target";
  const std::vector<Entry> entries = {{L"small.txt", Pattern(1000, 1)},
                                      {L"big.bin", Pattern(3 << 20, 2)},
                                      {L"after.txt", Pattern(10, 3)}};
  WritePackage(entries);
  ExpectReasonAfter(InstallFails<platform::FileWriteError>(target),
                    L"Cannot write file \"" + target + L"\\big.bin\". ");
  ExpectStoppedRunning();
  EXPECT_EQ(view.At(Control::Label4).text, L"big.bin");
  ExpectStoppedAt(entries, 2, target);
}

TEST_P(InstallTest, TargetHeldOpenKeepsItsContent) {
  testsupport::WriteFile(folder + L"\\b.bin", "keep");
  WritePackage({{L"a.bin", "a"}, {L"b.bin", Pattern(300000)}});
  {
    // The holder shares the file with nobody, so the create fails, and that failure must neither
    // truncate nor delete what is there. The inner block closes the holder before the content is
    // read again.
    auto holder = platform::FileStream::OpenReadWrite(folder + L"\\b.bin");
    InstallFails<platform::FileCreateError>(folder);
  }
  EXPECT_EQ(ReadFile(folder + L"\\b.bin"), "keep");
  EXPECT_EQ(ReadFile(folder + L"\\a.bin"), "a");
}

// A one-file package: the same entries read from the setup file's data part, every one checked
// by its CRC32C before the first file or folder is made.
class OneFileInstallTest : public InstallTest {
 protected:
  // Builds the setup file from what packageDir holds, so WritePackage has to come first. `layout`
  // then tells where each part begins, for the tests that change bytes.
  void MakeSetup() {
    layout = testsupport::MakeOneFileSetup(
        testsupport::BesideTestExecutable(L"..\\dist\\Parcelo.dat"), packageDir, setupFile);
  }
  // Overwrites `size` bytes at an offset of the setup file, lowest byte first, and writes the
  // whole file back.
  void Change(uint64_t offset, uint64_t value, int size) {
    std::string bytes = ReadFile(setupFile);
    testsupport::PutLittleEndian(bytes, offset, value, size);
    testsupport::WriteFile(setupFile, bytes);
  }
  // XOR with 1 changes only the lowest bit, so the byte always differs from before. at() throws if
  // the offset lies past the end of the file.
  void Flip(uint64_t offset) { Change(offset, ReadFile(setupFile).at(offset) ^ 0x01, 1); }

  // As the launcher's window runs it; the package is checked at start as the launcher does.
  void InstallOneFile() {
    std::optional<setup::OneFilePackage> own = setup::ReadOwnPackage(
        platform::FileStream::OpenRead(setupFile, platform::Sharing::ShareRead));
    // A failed ASSERT only leaves this function; InstallOneFileFails then also reports that the
    // installation did not fail.
    ASSERT_TRUE(own);
    view = RecordingView();
    page = 5;
    package::IniReader reader(setupFile, own->setupIni, package::OneFileTextEncoding(own->header));
    // The description points to the CRC list inside `own`, which therefore has to outlive the run.
    const setup::PackageData data{.file = own->file,
                                  .offset = own->dataOffset,
                                  .size = static_cast<int64_t>(own->header.dataSize),
                                  .entryCrcs = &own->header.entryCrcs};
    setup::Install(data, reader, folder, page, view, *MakeWriters(GetParam()));
  }
  std::wstring InstallOneFileFails() {
    try {
      InstallOneFile();
    } catch (const setup::DamagedSetupFileError& e) {
      return e.Message();
    }
    ADD_FAILURE() << "the installation did not fail";
    return {};
  }
  std::wstring DamagedEntryMessage(const std::wstring& name) const {
    return L"Пакет установки \"" + setupFile + L"\" поврежден: файл \"" + name +
           L"\" в нем искажен. Загрузите файл установки заново.";
  }
  // Refused by the check: nothing of the installation is made, the check's status stays.
  void ExpectRefusedByTheCheck() {
    ExpectStoppedRunning(kChecking);
    EXPECT_FALSE(platform::DirectoryExists(folder));
  }

  static constexpr wchar_t kChecking[] = L"Проверка файла установки...";

  const std::wstring setupFile = temp / L"Setup.exe";
  testsupport::OneFileLayout layout;
};

INSTANTIATE_TEST_SUITE_P(Writers, OneFileInstallTest,
                         ::testing::Values(Writers::Immediate, Writers::Pool), WritersName);

// Tests use these by index: 1 is the empty file, 2 exactly one block, and 4 one byte more than a
// block. Reordering them would move the damage to other entries and break the offsets computed
// from an index.
const std::vector<Entry> kOneFileEntries = {{L"first.bin", Pattern(450001, 1)},
                                            {L"empty.txt", ""},
                                            {L"sub\\middle.bin", Pattern(kCopyBlockSize, 2)},
                                            {L"sub\\Документ.txt", Pattern(1234, 3)},
                                            {L"last.bin", Pattern(200001, 4)}};

TEST_P(OneFileInstallTest, InstallsByteIdenticalFromItsDataPart) {
  WritePackage(kOneFileEntries);
  MakeSetup();
  InstallOneFile();
  ExpectCompleted();
  for (const Entry& e : kOneFileEntries) EXPECT_EQ(ReadFile(folder + L"\\" + e.name), e.bytes);
}

// The check reads the data part a MiB at a time, the first bar showing in steps of 5 what is
// checked of it; the installation then shows exactly what it shows for a folder package.
TEST_P(OneFileInstallTest, BarsShowTheCheckThenTheInstallation) {
  WritePackage({{L"a.bin", Pattern(1500000, 1)}, {L"sub\\b.txt", Pattern(2500000, 2)}});
  // The same package is first installed from its folder; the moments of that run are the
  // reference. They are copied because the next run replaces the view.
  Install(folder);
  const Moments installation = view.moments;
  testsupport::RemoveTree(folder);
  MakeSetup();
  InstallOneFile();
  ExpectCompleted();
  // At 0, 1 MiB, 2 MiB and 3 MiB of 4,000,000 bytes: 26, 52 and 78 in steps of 5.
  Moments expected = {{L"", 0, 0}, {L"", 25, 0}, {L"", 50, 0}, {L"", 75, 0}};
  expected.insert(expected.end(), installation.begin(), installation.end());
  EXPECT_EQ(view.moments, expected);
  // "text 1 " is seven characters long, so substr(7) leaves the text alone. The status may change
  // just twice, from the check to the installation.
  std::vector<std::wstring> statuses;
  for (const std::wstring& call : view.calls)
    if (call.starts_with(L"text 1 ")) statuses.push_back(call.substr(7));
  EXPECT_EQ(statuses, (std::vector<std::wstring>{kChecking, L"Установка программы..."}));
}

// A flipped bit in an entry's first, middle or last byte, the first entry's, a later one's,
// the last one's: the message names that entry, and nothing is written.
TEST_P(OneFileInstallTest, DamagedEntryStopsTheRunBeforeAnythingIsWritten) {
  WritePackage(kOneFileEntries);
  struct Case {
    size_t entry;  // from 0
    uint64_t at;   // within it
  } cases[] = {{0, 0}, {2, kCopyBlockSize / 2}, {4, 200000}};
  // Entry 0 at byte 0 is the very first byte, entry 2 is hit in its middle, and entry 4 has
  // 200,001 bytes, so offset 200,000 is its last one, alone in a second block.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    testsupport::RemoveTree(folder);
    // Builds a sound setup file again in each turn; otherwise the flipped bits would add up and an
    // earlier entry would be named.
    MakeSetup();
    Flip(layout.entries[c.entry] + c.at);
    EXPECT_EQ(InstallOneFileFails(), DamagedEntryMessage(kOneFileEntries[c.entry].name));
    EXPECT_EQ(view.At(Control::Label4).text, kOneFileEntries[c.entry].name);
    ExpectRefusedByTheCheck();
  }
}

// An update over an installation of three files, from a package whose second entry carries a
// flipped bit: after the refusal every file is as it was, whichever writers run, every time.
TEST_P(OneFileInstallTest, DamagedUpdateLeavesTheInstallationAsItWas) {
  const std::vector<Entry> old = {
      {L"a.txt", "old a"}, {L"b.txt", Pattern(300000, 7)}, {L"c.txt", "old c"}};
  WritePackage(
      {{L"a.txt", Pattern(250000, 1)}, {L"b.txt", Pattern(400000, 2)}, {L"c.txt", Pattern(10, 3)}});
  MakeSetup();
  Flip(layout.entries[1] + 123);
  // Twenty runs give the writer threads many chances to reach a file before the damage is known.
  // The old files are written anew each time, so each run starts from the same installation.
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    for (const Entry& e : old) testsupport::WriteFile(folder + L"\\" + e.name, e.bytes);
    EXPECT_EQ(InstallOneFileFails(), DamagedEntryMessage(L"b.txt"));
    ExpectStoppedRunning(kChecking);
    EXPECT_EQ(Tree(folder), (std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.txt"}));
    for (const Entry& e : old) EXPECT_EQ(ReadFile(folder + L"\\" + e.name), e.bytes) << run;
  }
}

// An empty entry has the CRC of no bytes; a header that records another, its own CRC made
// right, is damage at that entry.
TEST_P(OneFileInstallTest, EmptyEntryWithAnotherCrc) {
  WritePackage(kOneFileEntries);
  MakeSetup();
  // The CRC list starts 72 bytes into the header with 4 bytes for each entry, so 4 * 1 selects the
  // second one, empty.txt.
  Change(layout.header + 72 + 4 * 1, 0x12345678, 4);
  // The header's own CRC is its last four bytes, directly before setup.ini, and covers what stands
  // in front of it. It is computed from the file read after the change above; with the old CRC the
  // header itself would be refused and not the entry.
  const uint64_t crcAt = layout.setupIni - 4;
  const std::string bytes = ReadFile(setupFile);
  Change(crcAt, package::Crc32c(0, bytes.data() + layout.header, crcAt - layout.header), 4);
  EXPECT_EQ(InstallOneFileFails(), DamagedEntryMessage(L"empty.txt"));
  ExpectRefusedByTheCheck();
}

// setup.ini's entry sizes reach past the data part, or fall short of it: the padding is
// never installed, and no entry is cut in the wrong place.
TEST_P(OneFileInstallTest, EntrySizesOtherThanTheDataPart) {
  // The data part has 5 bytes. With "5" the entries claim 3 + 5 + 0 = 8, with "1" only 3 + 1 + 0 =
  // 4. Neither can be blamed on a single entry, so the message names only the setup file.
  for (const char* size : {"5", "1"}) {
    SCOPED_TRACE(size);
    // Takes the one character from the narrow text as a range; each ASCII digit keeps its value as
    // a wide character.
    const std::wstring sizeText(size, size + 1);
    WritePackage({{L"a.bin", "aaa"}, {L"b.bin", "bb", sizeText}, {L"c.bin", ""}}, 5);
    MakeSetup();
    EXPECT_EQ(InstallOneFileFails(), L"Пакет установки \"" + setupFile +
                                         L"\" поврежден. Загрузите файл установки заново.");
    ExpectRefusedByTheCheck();
  }
}

// Blocking gives the number of the entry to wait for, or 0 when the way is free. Keys ignore
// letter case, the kind of slash and "." levels. Файл\x.bin has to wait because it needs Файл as a
// folder, while Папка, a folder above a file in flight, is free. Файл2 only shares the first
// letters, and whole levels are compared.
TEST(TargetsInFlight, SameFileOrAFolderOnItsWay) {
  using setup::TargetsInFlight;
  TargetsInFlight targets;
  targets.Add(TargetsInFlight::KeyOf(L"C:\\Игры\\Папка\\Файл"), 3, false);
  targets.Add(TargetsInFlight::KeyOf(L"C:\\Игры\\readme.txt"), 4, false);
  struct Case {
    const wchar_t* target;
    int64_t blocking;
  } cases[] = {
      {L"c:\\игры\\ПАПКА\\файл", 3},    {L"C:/Игры/Папка/Файл/x.bin", 3},
      {L"C:\\Игры\\Папка\\.\\Файл", 3}, {L"C:\\Игры\\README.TXT", 4},
      {L"C:\\Игры\\Папка\\Файл2", 0},   {L"C:\\Игры\\Папка", 0},
      {L"C:\\Игры\\readme.txt.bak", 0}, {L"D:\\Игры\\readme.txt", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.target)));
    EXPECT_EQ(targets.Blocking(TargetsInFlight::KeyOf(c.target), false), c.blocking);
  }
  targets.Remove(TargetsInFlight::KeyOf(L"C:\\ИГРЫ\\Readme.txt"));
  EXPECT_EQ(targets.Blocking(TargetsInFlight::KeyOf(L"C:\\Игры\\readme.txt"), false), 0);
}

// A level counts as short if it could be a generated 8.3 name: at least one character, a tilde and
// digits, together at most 8 characters, then at most one extension of up to 3. PROGRA~1 has
// exactly 8, TOOLONGN~1 has 10, and ~1 has nothing before the tilde. One such level anywhere in
// the name is enough.
TEST(TargetsInFlight, ShortLevels) {
  struct Case {
    const wchar_t* name;
    bool isShort;
  } cases[] = {
      {L"PROGRA~1\\a.txt", true},
      {L"sub/DOKUM~12.TXT", true},
      {L"a\\b\\x~9", true},
      {L"ABCDEF~1.HTM\\", true},
      {L"Program Files\\a.txt", false},
      {L"PROGRAM~FILES\\a", false},
      {L"TOOLONGN~1", false},
      {L"NAME~1.HTML", false},
      {L"A~1.B.C", false},
      {L"~1", false},
      {L"NAME~", false},
      {L"NAME~X.TXT", false},
      {L"AB~1X.TXT", false},
      {L"readme.txt", false},
      {L"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(setup::TargetsInFlight::HasShortLevel(c.name), c.isShort)
        << testing::PrintToString(std::wstring(c.name));
}

// "PROGRA~1\a.txt" may be "Program Files\a.txt": the text cannot tell, so a short name is
// alone in flight.
TEST(TargetsInFlight, ShortNameWaitsForAllAndBlocksAll) {
  using setup::TargetsInFlight;
  // The last argument of Add and Blocking says whether the name has a short level. Such a name is
  // held up by whatever is in flight and, once added, holds up even b.txt, which has nothing to do
  // with it. After its removal names are compared by their text again.
  TargetsInFlight targets;
  const std::wstring shortKey = TargetsInFlight::KeyOf(L"C:\\Игры\\PROGRA~1\\a.txt");
  const std::wstring longKey = TargetsInFlight::KeyOf(L"C:\\Игры\\Program Files\\a.txt");
  const std::wstring otherKey = TargetsInFlight::KeyOf(L"C:\\Игры\\b.txt");
  EXPECT_EQ(targets.Blocking(shortKey, true), 0) << "nothing in flight";
  targets.Add(longKey, 5, false);
  EXPECT_EQ(targets.Blocking(shortKey, true), 5);
  targets.Remove(longKey);
  targets.Add(shortKey, 6, true);
  EXPECT_EQ(targets.Blocking(longKey, false), 6);
  EXPECT_EQ(targets.Blocking(otherKey, false), 6);
  targets.Remove(shortKey);
  EXPECT_EQ(targets.Blocking(longKey, false), 0);
  targets.Add(otherKey, 7, false);
  EXPECT_EQ(targets.Blocking(longKey, false), 0) << "only the short name is alone";
}

// The pool against today's order of things on one thread: the same tree, byte for byte, and
// the same calls on the view.
class AgainstSequential : public InstallFixture {
 protected:
  // Installs one package twice, into two folders, and compares log and files. The log leaves out
  // WaitFor, since only the pool has to wait.
  void ExpectSameAsSequential(const std::vector<Entry>& entries) {
    WritePackage(entries);
    const std::wstring sequential = temp / L"sequential", pooled = temp / L"pool";
    Install(sequential, Writers::Immediate);
    // Copied now because InstallWith replaces the view, and the log with it.
    const std::vector<std::wstring> calls = view.calls;
    // The pool is made here and not through Install because its peaks are read after the run.
    setup::WriterPool pool(view, limits);
    InstallWith(pooled, pool);
    EXPECT_EQ(view.calls, calls);
    EXPECT_LE(pool.PeakBytes(), limits.Bytes());
    EXPECT_LE(pool.PeakFiles(), limits.Files());
    const std::vector<std::wstring> tree = Tree(sequential);
    // The lists have to be equal before single files are read, or a name from one tree might not
    // exist in the other. Folder names end in a backslash and have no content to compare.
    ASSERT_EQ(Tree(pooled), tree);
    for (const std::wstring& name : tree) {
      if (name.back() == L'\\') continue;
      ASSERT_EQ(ReadFile(pooled + L"\\" + name), ReadFile(sequential + L"\\" + name))
          << testing::PrintToString(name);
    }
    testsupport::RemoveTree(sequential);
    testsupport::RemoveTree(pooled);
  }
};

TEST_F(AgainstSequential, SameTreeAndCalls) {
  // More than the pool may hold in memory at once, so one file has to pass through it in pieces
  // that are reused while it is being written.
  const size_t capAndABlockAndAByte = limits.Bytes() + kCopyBlockSize + 1;
  struct Case {
    const char* what;
    std::vector<Entry> entries;
  } cases[] = {
      {"worked example", {{L"a.bin", Pattern(450000, 1)}, {L"sub\\b.txt", Pattern(550000, 2)}}},
      {"empty files", {{L"empty.txt", ""}, {L"sub\\empty.txt", ""}, {L"x.bin", "x"}}},
      {"one block and one block and a byte",
       {{L"one.bin", Pattern(kCopyBlockSize, 3)},
        {L"more.bin", Pattern(kCopyBlockSize + 1, 4)},
        {L"one.bin", Pattern(10, 5)}}},
      {"the cap and a block and a byte", {{L"big.bin", Pattern(capAndABlockAndAByte, 6)}}},
      {"Cyrillic names",
       {{L"Папка\\Документ.txt", Pattern(300000, 7)}, {L"Ёлка.bin", Pattern(5, 8)}}},
      {"one name in two letter cases",
       {{L"Readme.TXT", Pattern(650000, 9)},
        {L"sub/Name.bin", Pattern(10, 10)},
        {L"README.txt", Pattern(7, 11)},
        {L"SUB\\NAME.BIN", Pattern(300000, 12)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameAsSequential(c.entries);
  }
}

TEST_F(AgainstSequential, TwentyThousandSmallFiles) {
  std::vector<Entry> entries;
  for (int i = 0; i < 20000; ++i) {
    wchar_t name[32];
    // A hundred folders of 200 files each. The sizes i * 37 % 4097 run from 0 to 4096, so empty
    // files are among them: i = 4097 gives 0 again.
    swprintf(name, 32, L"d%02d\\f%05d.bin", i % 100, i);
    entries.push_back({name, Pattern(static_cast<size_t>(i * 37 % 4097), i)});
  }
  ExpectSameAsSequential(entries);
}

TEST_F(AgainstSequential, PoolWaitsAtItsCaps) {
  // Two threads, four files and room for three blocks. The hundred small files press on the limit
  // of files, and big.bin with 2,000,000 bytes on the 600,000 bytes of room. The pooled run is the
  // last to reset the view, so the wait count below is its own.
  limits = setup::PoolLimits(2, 4, 3 * kCopyBlockSize);
  std::vector<Entry> entries;
  for (int i = 0; i < 100; ++i) entries.push_back({L"f" + std::to_wstring(i), Pattern(2000, i)});
  entries.push_back({L"big.bin", Pattern(2000000, 100)});
  for (int i = 0; i < 20; ++i) entries.push_back({L"g" + std::to_wstring(i), Pattern(9, i)});
  ExpectSameAsSequential(entries);
  EXPECT_GT(view.waits, 0) << "the caps were never reached";
}

// A name refused while the writers still hold the files before it: they are all written
// before the error is reported.
TEST_F(AgainstSequential, WindowThreadErrorWhileWritersHoldFiles) {
  // Eight files at most. The refused name is entry 201, and PeakFiles reaching the limit shows
  // that the pool had really been full before it.
  limits = setup::PoolLimits(2, 8);
  std::vector<Entry> entries;
  for (int i = 0; i < 200; ++i) entries.push_back({L"d\\f" + std::to_wstring(i), Pattern(3000, i)});
  entries.push_back({L"..\\escape.bin", "x"});
  entries.push_back({L"never.bin", "n"});
  WritePackage(entries);
  setup::WriterPool pool(view, limits);
  EXPECT_THROW(InstallWith(folder, pool), setup::RefusedNameError);
  EXPECT_EQ(pool.PeakFiles(), limits.Files()) << "the writers never held a full pool";
  EXPECT_EQ(view.At(Control::Label4).text, L"..\\escape.bin");
  ExpectStoppedRunning();
  // Entries 1 to 200 have to be complete. For those after the failure this check would also accept
  // a finished file, so never.bin gets a stricter one: the window's thread stops at 201 and does
  // not begin 202.
  ExpectStoppedAt(entries, 201);
  EXPECT_FALSE(platform::FileExists(folder + L"\\never.bin"));
}

// The pool with a file in flight that only the test ends: a short name must wait for it, and
// a later long name for the short one, each wait ending the file it waits for.
TEST_F(InstallFixture, PoolKeepsAShortNameAloneInFlight) {
  setup::WriterPool pool(view, limits);
  const std::wstring longTarget = folder + L"\\Program Files\\a.txt";
  const std::wstring shortTarget = folder + L"\\PROGRA~1\\a.txt";
  // The pool is driven without setup::Install, so the test makes both folders before it.
  platform::ForceDirectories(folder + L"\\Program Files");
  platform::ForceDirectories(folder + L"\\PROGRA~1");
  // Begins a file and hands over one byte, but does not end it, so the entry stays in flight when
  // the lambda returns. The byte is the digit of the entry number and later tells which entry
  // wrote the file.
  const auto start = [&](int64_t entry, const std::wstring& target, std::wstring_view name) {
    pool.WaitForWay(entry, target, name);
    pool.Begin(entry, target);
    std::span<std::byte> piece = pool.Piece(1);
    piece[0] = static_cast<std::byte>('0' + entry);
    pool.Hand();
  };
  std::vector<int64_t> waited;  // the entry in flight at each wait
  int64_t inFlight = 0;
  // Notes which entry is in flight and ends it, which lets the wait finish. exchange sets inFlight
  // to 0 first, so a repeated wait does not end the file twice; it would add a 0 to `waited` and
  // fail the comparison. Entry 2 waits for 1 and entry 3 for 2, which gives {1, 2}.
  view.onWait = [&] {
    waited.push_back(inFlight);
    if (std::exchange(inFlight, 0) != 0) pool.End();
  };
  start(1, longTarget, L"Program Files\\a.txt");
  inFlight = 1;
  start(2, shortTarget, L"PROGRA~1\\a.txt");
  inFlight = 2;
  start(3, folder + L"\\b.txt", L"b.txt");
  // From here on waits are ordinary ones for the writers to finish and must not be noted.
  view.onWait = nullptr;
  pool.End();
  EXPECT_FALSE(pool.Finish().error);
  EXPECT_EQ(waited, (std::vector<int64_t>{1, 2}));
  // Where the volume has short names, the two are one file, which the later entry leaves.
  EXPECT_EQ(ReadFile(shortTarget), "2");
  const std::string longContent = ReadFile(longTarget);
  EXPECT_TRUE(longContent == "1" || longContent == "2") << longContent;
  EXPECT_EQ(ReadFile(folder + L"\\b.txt"), "3");
}

// At least one thread and one file are required, or the pool could not move at all. A third
// argument of 0 is accepted.
TEST(PoolLimits, NoThreadOrNoFileIsRefused) {
  EXPECT_THROW(setup::PoolLimits(0), std::invalid_argument);
  EXPECT_THROW(setup::PoolLimits(-1), std::invalid_argument);
  EXPECT_THROW(setup::PoolLimits(2, 0), std::invalid_argument);
  const setup::PoolLimits oneOfEach(1, 1, 0);
  EXPECT_EQ(oneOfEach.Files(), 1u);
}

// A pool's writers, its first file complete; the second, of a name already in flight
// below, is where memory runs out.
class PoolWithoutMemory : public ::testing::Test {
 protected:
  // One call with every allocation of this thread failing; it throws nothing.
  template <class Call>
  static void WithoutMemory(Call call) {
    // The outcome is kept in a flag and checked after `none` is gone, because reporting a failure
    // itself needs memory.
    bool threw = false;
    {
      testsupport::NoMemory none;
      try {
        call();
      } catch (...) {
        threw = true;
      }
    }
    EXPECT_FALSE(threw);
  }

  // The complete sequence for one file, as entry 1. Entry 2 then fails in a pool that already has
  // work to finish.
  void WriteFirst() {
    pool.WaitForWay(1, first, L"first.bin");
    pool.Begin(1, first);
    std::span<std::byte> piece = pool.Piece(3);
    std::memcpy(piece.data(), "abc", 3);
    pool.Hand();
    pool.End();
  }

  void ExpectSecondFailed() {
    EXPECT_TRUE(pool.Failed());
    // Finish has to give the entry and the original exception, still a bad_alloc after its way
    // through the pool. Only after it are the files read, when the writers are done with them.
    const setup::WriteFailure failure = pool.Finish();
    EXPECT_EQ(failure.entry, 2);
    EXPECT_THROW(std::rethrow_exception(failure.error), std::bad_alloc);
    EXPECT_EQ(ReadFile(first), "abc");
    EXPECT_FALSE(platform::FileExists(second)) << "no file of the failed entry";
  }

  TempDir temp;
  const std::wstring first = temp / L"first.bin", second = temp / L"second.bin";
  RecordingView view;
  // Declared after the view and the temporary folder, so the pool is destroyed before either of
  // them.
  setup::WriterPool pool{view, setup::PoolLimits(2)};
};

TEST_F(PoolWithoutMemory, MakingWayForAFile) {
  WriteFirst();
  // The error has to be kept inside the pool and not thrown: Failed shows it at once, and Finish
  // hands it over.
  WithoutMemory([&] { pool.WaitForWay(2, second, L"second.bin"); });
  ExpectSecondFailed();
}

TEST_F(PoolWithoutMemory, BeginningAFile) {
  WriteFirst();
  pool.WaitForWay(2, second, L"second.bin");
  WithoutMemory([&] { pool.Begin(2, second); });
  ASSERT_TRUE(pool.Failed());
  // An empty entry goes on to its end as the installation takes it.
  pool.End();
  ExpectSecondFailed();
}

TEST_F(PoolWithoutMemory, RoomForAPiece) {
  WriteFirst();
  pool.WaitForWay(2, second, L"second.bin");
  pool.Begin(2, second);
  std::span<std::byte> piece;
  // Without memory the piece comes back empty, which is how the caller learns that there is
  // nowhere to write. Hand still has to be accepted after it, as the steps of the run stay the
  // same.
  WithoutMemory([&] { piece = pool.Piece(3); });
  EXPECT_TRUE(piece.empty());
  pool.Hand();
  ExpectSecondFailed();
}

// Destroyed while an exception unwinds the stack, the pool waits for its writers without
// servicing the window, whose handlers would run in the middle of the failing call.
TEST(WriterPoolEnd, UnwindingServicesNoMessages) {
  TempDir temp;
  const std::wstring target = temp / L"file.bin";
  RecordingView view;
  try {
    // Declared inside the try block, so it is destroyed on the way to the handler, before the
    // checks below. The file was begun but not ended; its three bytes are incomplete, and no file
    // may stay.
    setup::WriterPool pool(view, setup::PoolLimits(2));
    pool.WaitForWay(1, target, L"file.bin");
    pool.Begin(1, target);
    std::span<std::byte> piece = pool.Piece(3);
    std::memcpy(piece.data(), "abc", 3);
    pool.Hand();
    throw std::runtime_error("the run failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(view.waits, 0);
  EXPECT_FALSE(platform::FileExists(target)) << "its bytes stopped coming";
}

}  // namespace
