/*
 * Runs builder::BuildPackage and its helpers against real files in a temporary folder, with fake
 * drives, dialogs and an archiver step supplied by the fixture. The recorders and callbacks append
 * to one shared log, so a test can compare the order of bar moves, notices and closing steps as
 * plain text, and then read back what the build left on disk. BuildTest prepares a project that
 * passes the checks; a test spoils one thing in it, or in the folders, and builds. Cases that look
 * for an absent output folder rely on the fixture not creating it. The functions that need no
 * build, such as MostFreeDrive and OutputPrefix, are tested directly with tables.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "builder/Build.h"
#include "builder/PackageParts.h"
#include "package/Crc32c.h"
#include "platform/Error.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "tests/support/BuildRecorders.h"
#include "tests/support/TempDir.h"

namespace {

using builder::BuildPackage;
using builder::Project;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

using testsupport::Log;
using testsupport::RecordingDialogs;
using testsupport::RecordingProgress;

// Joins with one backslash. "/" binds tighter than "+", so in a chain such as L"text" + src /
// L"f1.bin" + L"more" the path is joined first and no brackets are needed.
std::wstring operator/(const std::wstring& folder, std::wstring_view name) {
  return folder + L"\\" + std::wstring(name);
}

// The word before the colon is the kind of event in the log. The rest is compared character by
// character with what the build displays, so a letter of another alphabet that merely looks the
// same would fail the comparison.
const std::wstring kIniPhase = L"phase:C\u043E\u0437\u0434\u0430\u043D\u0438\u0435 файла INI...";
const std::wstring kDataPhase = L"phase:Создание файла с программой...";
const std::wstring kBuiltNotice = L"notice:Установочная программа создана";
const std::wstring kNoRoomNotice =
    L"notice:Ни на одном из ваших дисков нет достаточного\rсвободного места для создания установки";

// A box is logged as text, title and flags in one string, with the flags in decimal: MB_OK |
// MB_ICONSTOP is 16, so the entry ends in "|Ошибка!|16". A change of title or icon therefore fails
// the tests too.
std::wstring ErrorBox(const std::wstring& text) {
  return L"box:" + text + L"|Ошибка!|" + std::to_wstring(MB_OK | MB_ICONSTOP);
}

// Drives that exist are those with an entry; the others cannot be asked.
class FakeDrives : public builder::DriveQueries {
 public:
  bool RootExists(int drive) const override { return free.contains(drive); }
  // A drive without an entry gives -1, which is less than any payload needs. An entry may also
  // hold -1 itself, for a drive that exists but cannot tell its room.
  int64_t FreeSpace(int drive) const override {
    auto it = free.find(drive);
    return it == free.end() ? -1 : it->second;
  }
  // Keyed by drive number: 3 is C:, 4 is D:, up to 26 for Z:. Tests replace the whole map to
  // change what the build sees.
  std::map<int, int64_t> free;
};

// compare clips the range to the text's length, so a text shorter than `start` gives false instead
// of throwing.
bool StartsWith(const std::wstring& text, const std::wstring& start) {
  return text.compare(0, start.size(), start) == 0;
}

// A start directory with its launcher template, a source folder and an output folder, all
// below one temporary folder.
class BuildTest : public ::testing::Test {
 protected:
  // The build copies Parcelo.dat from the start directory, so it must exist before any build. The
  // one drive, C:, gets 1 TiB so that the room check passes unless a test sets other numbers.
  BuildTest() {
    WriteFile(start / L"Parcelo.dat", kTemplate);
    drives.free[3] = int64_t{1} << 40;
  }

  // A project that passes every check, with one source file of each size.
  Project MakeProject(const std::vector<size_t>& sizes) {
    Project project;
    project.productName = L"Atlas";
    project.companyName = L"North";
    project.defaultPath = L"C:\\Program Files\\Atlas";
    project.setupFileName = L"Setup.exe";
    project.outputFolder = out;
    project.startDirectory = start;
    for (size_t i = 0; i < sizes.size(); ++i) {
      const std::wstring name = L"f" + std::to_wstring(i) + L".bin";
      // Each file gets its own second argument to Pattern, i + 1, so that entries copied in the
      // wrong order can show up when data.dat is compared with the sources.
      WriteFile(src / name, testsupport::Pattern(sizes[i], static_cast<unsigned>(i + 1)));
      project.entries.push_back({name, src, std::to_wstring(sizes[i])});
    }
    return project;
  }

  // Takes the project by value: the caller's copy stays as it was, and tests go on to use it for
  // Payload after the build. The archiver step is empty until a test assigns one.
  builder::BuildOutcome Build(Project project) {
    builder::BuildHost host{.progress = progress,
                            .dialogs = dialogs,
                            .closeBuilder = [this] { log.push_back(L"close builder"); },
                            .runArchiver = archiver,
                            .drives = drives};
    return BuildPackage(std::move(project), host);
  }

  // The bytes of the project's sources, end to end.
  static std::string Payload(const Project& project, size_t count) {
    // Reads the sources at the time of the call, so `count` must stop before an entry that the
    // test has deleted or changed. Nothing is put between the files, as data.dat has no
    // separators.
    std::string bytes;
    for (size_t i = 0; i < count; ++i) bytes += ReadFile(package::SourcePath(project.entries[i]));
    return bytes;
  }

  // The log from the first entry equal to `from` on.
  Log LogFrom(const std::wstring& from) const {
    // Gives an empty log when `from` never occurred, so a comparison with the expected entries
    // then fails and shows that the step was not reached.
    auto it = std::find(log.begin(), log.end(), from);
    return Log(it, log.end());
  }

  const std::string kTemplate = "MZ launcher template";
  // Members are initialised in the order of declaration: the folders are made from `temp`, and the
  // recorders are given `log`, so both must stay above their users.
  TempDir temp;
  const std::wstring start = temp / L"start";
  const std::wstring src = temp / L"src";
  const std::wstring out = temp / L"out";
  Log log;
  RecordingProgress progress{log};
  RecordingDialogs dialogs{log};
  FakeDrives drives;
  builder::ArchiverStep archiver;
};

TEST_F(BuildTest, WritesThePackageAndClosesTheBuilder) {
  Project project = MakeProject({3, 0});
  // The expected setup.ini has this name as the bytes C0 F2 EB E0 F1, its form in code page 1251,
  // so the test needs a system whose ANSI code page is 1251.
  project.productName = L"Атлас";
  project.entries[1].relativeName = L"sub\\f1.bin";
  WriteFile(src / L"sub\\f1.bin", "");
  project.useLicense = true;
  project.license.lines = {L"line 1", L"", L"line 3"};
  // The information page is switched off, so its lines must not reach the disk; its font is still
  // expected in the [ReadMe] section. The licence is the opposite case: its page is on and its
  // font is left at the defaults.
  project.readMe.lines = {L"never written"};
  project.readMe.font = {L"Arial", 12, 255};
  Build(project);

  EXPECT_EQ(
      ReadFile(out + L"\\setup.ini"),
      "[Main]\r\nProgName=\xC0\xF2\xEB\xE0\xF1\r\nCompanyName=North\r\n"
      "DefaultPath=C:\\Program Files\\Atlas\r\nUseReadMe=0\r\nUseLicense=-1\r\n\r\n"
      "[Data]\r\nFileCount=2\r\nFileSize=3\r\n\r\n"
      "[ReadMe]\r\nFontName=Arial\r\nSize=12\r\nColor=255\r\n\r\n"
      "[License]\r\nFontName=MS Sans Serif\r\nSize=8\r\nColor=-16777208\r\n\r\n"
      "[Files]\r\nFileName1=f0.bin\r\nFileSize1=3\r\nFileName2=sub\\f1.bin\r\nFileSize2=0\r\n");
  EXPECT_EQ(ReadFile(out + L"\\data.dat"), Payload(project, 2));
  // Line breaks stand between the lines and not after the last one; the empty middle line
  // therefore shows as two breaks in a row.
  EXPECT_EQ(ReadFile(out + L"\\License.txt"), "line 1\r\n\r\nline 3");
  EXPECT_FALSE(platform::FileExists(out + L"\\ReadMe.txt"));
  EXPECT_EQ(ReadFile(out + L"\\Setup.exe"), kTemplate);
  // The progress display must be closed before the notice appears, and the builder closes after
  // the notice.
  EXPECT_EQ(Log(log.end() - 3, log.end()), (Log{L"close", kBuiltNotice, L"close builder"}));
}

// Starts with a project that fails every check and repairs one cause at a time. Each row's message
// must come from the build before its own repair, so a check moved to another place gives the
// wrong message in some row. The output folder must still be missing after each refusal.
TEST_F(BuildTest, ChecksRunInTheirOrderAndWriteNothing) {
  const std::wstring winrar = temp / L"WinRAR\\WinRAR.exe";
  WriteFile(winrar, "rar");
  archiver = [](const builder::ArchiverJob& job, builder::ProgressDisplay&) {
    return job.setupFileName;
  };
  const Project complete = MakeProject({10});

  // An empty project outside archiver mode is refused for its product name, not for the WinRAR
  // path: that path is checked in archiver mode alone.
  Build(Project{});
  EXPECT_EQ(log, Log{ErrorBox(L"Не введено название продукта")}) << "archiver mode off";

  Project project;
  project.archiverMode = true;
  project.archiverPath = temp / L"WinRAR";  // a folder, not the program
  const std::vector<std::pair<std::wstring, std::function<void()>>> checks = {
      {L"Неправильно указана папка с программой WinRAR", [&] { project.archiverPath = winrar; }},
      // One blank is a name: texts are used as typed.
      {L"Не введено название продукта", [&] { project.productName = L" "; }},
      {L"Не введено название фирмы", [&] { project.companyName = complete.companyName; }},
      {L"Не введен путь по умолчанию", [&] { project.defaultPath = complete.defaultPath; }},
      {L"Не введено имя файла установки", [&] { project.setupFileName = complete.setupFileName; }},
      {L"Не введена папка сохранения инсталятора", [&] { project.outputFolder = out; }},
      {L"Не выбран ни один файл для установки",
       [&] {
         // The last repair also sets the start directory. None of the refusals before it depends
         // on that folder, but the build that follows needs it to find the launcher template.
         project.entries = complete.entries;
         project.startDirectory = start;
       }},
  };
  for (const auto& [message, fix] : checks) {
    log.clear();
    EXPECT_EQ(Build(project), builder::BuildOutcome::kRefused);
    EXPECT_EQ(log, Log{ErrorBox(message)});
    EXPECT_FALSE(platform::DirectoryExists(out)) << "after " << testing::PrintToString(message);
    fix();
  }
  log.clear();
  EXPECT_EQ(Build(project), builder::BuildOutcome::kBuilt);
  EXPECT_EQ(log.back(), L"close builder");
  // In archiver mode the launcher is written under the setup name with "_" in front, leaving the
  // name itself free for the archive.
  EXPECT_TRUE(platform::FileExists(out + L"\\_Setup.exe"));
}

// What WinRAR's files and its self-extractor's script could not carry is refused before
// anything is written.
TEST_F(BuildTest, ArchiverModeChecksTheTextsHandedToWinRar) {
  archiver = [&](const builder::ArchiverJob& job, builder::ProgressDisplay&) {
    log.push_back(L"archiver");
    return job.setupFileName;
  };
  const std::wstring noQuotes =
      L" не должно содержать кавычек и управляющих символов: SFX - RAR архив не сможет его "
      L"показать";
  // The number comes from GetACP, so the expected text follows the code page of the system that
  // runs the test.
  const std::wstring notInSetupIni = L" есть знаки, которых нет в кодовой странице Windows " +
                                     std::to_wstring(GetACP()) +
                                     L". Такой текст нельзя записать в файлы установки";
  // Begins with the closing quote because the expected texts below add the opening quote and the
  // value. For the output folder that value ends in a backslash: the message quotes the prefix
  // made from the folder, not the folder as typed.
  const std::wstring notForWinRar = L"\" есть знаки, которых нет в кодовой странице Windows " +
                                    std::to_wstring(GetACP()) +
                                    L". Такой текст нельзя записать в файлы для WinRAR";
  const struct {
    const char* what;
    std::function<void(Project&)> change;
    std::wstring refusal;  // empty when the build goes on
  } cases[] = {
      {"a double quote in the product name", [](Project& p) { p.productName = L"Atlas \"2\""; },
       L"Название продукта" + noQuotes},
      {"a tab in the product name", [](Project& p) { p.productName = L"At\tlas"; },
       L"Название продукта" + noQuotes},
      {"a line break in the company name", [](Project& p) { p.companyName = L"North\r\nSouth"; },
       L"Название фирмы" + noQuotes},
      {"a double quote in the company name", [](Project& p) { p.companyName = L"\"North\""; },
       L"Название фирмы" + noQuotes},
      // Refused in every mode, since setup.ini holds them too.
      {"a product name outside the code page", [](Project& p) { p.productName = L"Atlas \u6C49"; },
       L"В названии продукта \"Atlas \u6C49\"" + notInSetupIni},
      {"a company name outside the code page", [](Project& p) { p.companyName = L"\u0100North"; },
       L"В названии фирмы \"\u0100North\"" + notInSetupIni},
      {"a setup file name outside the code page",
       [](Project& p) { p.setupFileName = L"Setup\u6C49.exe"; },
       L"В имени файла установки \"Setup\u6C49.exe" + notForWinRar},
      {"an output folder outside the code page",
       [&](Project& p) { p.outputFolder = out + L"\u6C49"; },
       L"В папке сохранения инсталятора \"" + out + L"\u6C49\\" + notForWinRar},
      {"Russian and Latin names, blanks and all",
       [](Project& p) {
         // The counterpart to the refusals: Cyrillic letters, blanks, a comma, brackets, an
         // apostrophe and an ampersand must all pass, since only double quotes and control
         // characters are barred from the two names.
         p.productName = L"Атлас 2, (бета) 'x'";
         p.companyName = L"Север & Co.";
         p.setupFileName = L"My Setup.exe";
       },
       L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::RemoveTree(out);
    Project project = MakeProject({4});
    project.archiverMode = true;
    project.archiverPath = start + L"\\Parcelo.dat";
    c.change(project);
    log.clear();
    Build(project);
    if (c.refusal.empty()) {
      // The four entries are the archiver itself, the display's close, the notice and the
      // builder's close.
      EXPECT_EQ(LogFrom(L"archiver").size(), 4u);
      continue;
    }
    EXPECT_EQ(log, Log{ErrorBox(c.refusal)});
    EXPECT_FALSE(platform::DirectoryExists(project.outputFolder));
  }

  // Without the step the build would announce a loose launcher copy as the setup file.
  archiver = nullptr;
  // The last case above was built and left the folder behind; without this removal the final check
  // for an absent folder would fail. A missing step is reported by an exception, not by a box,
  // hence the empty log.
  testsupport::RemoveTree(out);
  Project project = MakeProject({4});
  project.archiverMode = true;
  project.archiverPath = start + L"\\Parcelo.dat";
  log.clear();
  EXPECT_THROW(Build(project), platform::Error);
  EXPECT_EQ(log, Log{});
  EXPECT_FALSE(platform::DirectoryExists(out));
}

// The payload is 30 bytes. With 29 free on the roomiest drive the build is refused; with exactly
// 30 it goes on, although C:, where the output lies, has just 10. Only the payload counts: the
// launcher template and setup.ini are not added to the need.
TEST_F(BuildTest, PayloadMustFitTheDriveWithTheMostRoom) {
  const Project project = MakeProject({10, 20});
  // Too little on C:, where the output folder lies; D: decides.
  drives.free = {{3, 10}, {4, 29}};
  EXPECT_EQ(Build(project), builder::BuildOutcome::kNoRoom);
  EXPECT_EQ(log, (Log{L"messages", kNoRoomNotice}));
  EXPECT_FALSE(platform::DirectoryExists(out));

  drives.free.clear();  // C: reports -1
  log.clear();
  Build(project);
  EXPECT_EQ(log, (Log{L"messages", kNoRoomNotice}));

  drives.free = {{3, 10}, {4, 30}};
  log.clear();
  Build(project);
  EXPECT_EQ(log.back(), L"close builder");
}

// A drive takes the lead only with strictly more room than the best so far, and the search starts
// from drive 3 with nothing. So equal drives give the lower number, 100 on both 4 and 6 gives 4,
// while -1 on 4 and 0 on 5 leave the answer at 3. The last row differs by one byte at 5 TiB, which
// a 32-bit count would lose.
TEST(MostFreeDrive, TakesTheFirstDriveWithTheMostRoom) {
  const struct {
    std::map<int, int64_t> free;
    int expected;
  } cases[] = {
      {{}, 3},
      {{{3, 0}, {4, 0}}, 3},
      {{{4, -1}, {5, 0}}, 3},
      {{{3, -1}, {5, 100}}, 5},
      {{{4, 100}, {6, 100}}, 4},
      {{{3, 50}, {26, 51}}, 26},
      {{{3, int64_t{5} << 40}, {4, (int64_t{5} << 40) + 1}}, 4},
  };
  for (const auto& c : cases) {
    FakeDrives drives;
    drives.free = c.free;
    EXPECT_EQ(builder::MostFreeDrive(drives), c.expected) << testing::PrintToString(c.free);
  }
  EXPECT_GT(platform::DiskFree(builder::MostFreeDrive()), 0) << "this machine's drives";
}

// Two sizes of 2147483647 make 4294967294, which would wrap to -2 in a signed 32-bit sum. No such
// files exist on disk: the total is taken from the size texts alone.
TEST(TotalSize, SumsSizeTextsIn64Bits) {
  const std::vector<package::FileEntry> entries = {
      {L"a", L"", L"2147483647"}, {L"b", L"", L"2147483647"}, {L"c", L"", L"0"}};
  EXPECT_EQ(builder::TotalSize(entries), 4294967294);
}

TEST_F(BuildTest, SetupIniBarCountsEntriesAndSmallFilesMoveNoBar) {
  Build(MakeProject(std::vector<size_t>(11, 10)));
  Log expected = {L"messages", L"show", kIniPhase};
  // Percentages after each of the 11 entries, rounded down: 100 * 1 / 11 gives 9, 100 * 10 / 11
  // gives 90, and the last entry gives 100.
  for (int percent : {9, 18, 27, 36, 45, 54, 63, 72, 81, 90, 100}) {
    expected.push_back(L"total:" + std::to_wstring(percent));
    expected.push_back(L"messages");
  }
  expected.push_back(kDataPhase);
  // A file of 10 bytes never fills a copy block, so the data phase logs its name and one servicing
  // of the messages, but no bar.
  for (int i = 0; i < 11; ++i) {
    expected.push_back(L"name:f" + std::to_wstring(i) + L".bin");
    expected.push_back(L"messages");
  }
  expected.insert(expected.end(), {L"close", kBuiltNotice, L"close builder"});
  EXPECT_EQ(log, expected);
}

// A block is 200000 bytes, and the bars move only after a block that more of the same file
// follows. A file of exactly 200000 bytes therefore moves none, while one byte more gives 200000
// of 200001, rounded down to 99. In the last case the first block brings the total to 200010 of
// 400011, which is 50, but the file's own bar to 200000 of 400001, which is 49.
TEST_F(BuildTest, BarsMoveAfterEachFullBlock) {
  const struct {
    std::vector<size_t> sizes;
    Log afterDataPhase;
  } cases[] = {
      {{200000}, {L"name:f0.bin", L"messages", L"close"}},
      {{200001}, {L"name:f0.bin", L"messages", L"total:99", L"bar:99", L"messages", L"close"}},
      {{450000, 10},
       {L"name:f0.bin", L"messages", L"total:44", L"bar:44", L"messages", L"total:88", L"bar:88",
        L"messages", L"name:f1.bin", L"messages", L"close"}},
      // The grand total counts the first file's last piece.
      {{10, 400001},
       {L"name:f0.bin", L"messages", L"name:f1.bin", L"messages", L"total:50", L"bar:49",
        L"messages", L"total:99", L"bar:99", L"messages", L"close"}},
  };
  for (const auto& c : cases) {
    log.clear();
    Project project = MakeProject(c.sizes);
    Build(project);
    Log tail = LogFrom(kDataPhase);
    // Cuts off the phase line at the front and the notice and the builder's close at the end, so
    // each case lists just the steps of the copy up to "close".
    tail.erase(tail.begin());
    tail.resize(tail.size() - 2);
    EXPECT_EQ(tail, c.afterDataPhase) << testing::PrintToString(c.sizes);
    // The output folder is kept between the cases. The last payload, 400011 bytes, is shorter than
    // the 450010 before it, so leftover bytes of an older data.dat would be noticed here.
    EXPECT_EQ(ReadFile(out + L"\\data.dat"), Payload(project, c.sizes.size()));
  }
}

// The payload as a memory file that records the size of each write.
class RecordedWrites final : public platform::Stream {
 public:
  // Copying the payload must never read back from its target, so a read fails the test at once.
  void ReadBuffer(void*, size_t) override { throw platform::Error(L"not read"); }
  // Keeps one entry per call, which lets the test tell one large write from several small ones
  // that add up to the same bytes.
  void WriteBuffer(const void* buffer, size_t count) override {
    bytes.append(static_cast<const char*>(buffer), count);
    writes.push_back(count);
  }
  int64_t Position() const override { return static_cast<int64_t>(bytes.size()); }
  int64_t Size() const override { return Position(); }

  std::string bytes;
  std::vector<size_t> writes;
};

// Entries of one piece gather in the buffer's free room and go out together once the next
// does not fit; those of blocks go out block by block; the bars and each entry's CRC32C are
// those of one copy after the other.
TEST_F(BuildTest, SmallEntriesGatherInTheCopyBufferAndGoOutTogether) {
  // Five entries of 200000 fill the buffer of 1000000 exactly and go out when the next does not
  // fit. Then 1, 0 and 199999 gather to 200000 and go out before the entry of 200001, which is
  // written as 200000 and 1. The 3 goes out alone ahead of 450000, written as 200000, 200000 and
  // 50000, and the final 10 goes out at the end. Empty entries cause no write of their own.
  const std::vector<size_t> sizes = {200000, 200000, 200000, 200000, 200000, 1, 0,
                                     199999, 200001, 3,      450000, 10,     0};
  const Project project = MakeProject(sizes);
  std::vector<std::byte> buffer(1000000);
  RecordedWrites data;
  std::vector<uint32_t> crcs;
  builder::CopyPayload(project.entries, builder::TotalSize(project.entries), data, buffer, progress,
                       &crcs);
  // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of 1850014 bytes.
  EXPECT_TRUE(data.bytes == Payload(project, sizes.size()));
  EXPECT_EQ(data.writes,
            (std::vector<size_t>{1000000, 200000, 200000, 1, 3, 200000, 200000, 50000, 10}));
  // One checksum per entry in list order, the empty ones included, so that the positions match the
  // entries even where several went out in one write.
  std::vector<uint32_t> expected;
  for (const package::FileEntry& entry : project.entries)
    expected.push_back(package::Crc32cOf(ReadFile(package::SourcePath(entry))));
  EXPECT_EQ(crcs, expected);
  // Of 1850014 bytes: the first block of 200001 after 1200000 bytes, two of 450000 later.
  Log bars;
  for (const std::wstring& entry : log)
    if (StartsWith(entry, L"total:") || StartsWith(entry, L"bar:")) bars.push_back(entry);
  // Of the 1850014 bytes, 1400000 are done after the first bar move, which is 75 percent; 1600004
  // and 1800004 follow at 86 and 97. The gathered entries move no bar, but their bytes count in
  // the total.
  EXPECT_EQ(bars, (Log{L"total:75", L"bar:99", L"total:86", L"bar:44", L"total:97", L"bar:88"}));
}

TEST_F(BuildTest, BrokenBuildLeavesTheDisplayAsItStoodIntoTheNextBuild) {
  Project broken = MakeProject({450000, 10});
  // Removed after its size went into the list, so the build notices the loss only when it opens
  // the file, after f0.bin is copied. By then the name already shows f1.bin, and the bar stands at
  // 88 from 400000 of 450000 bytes.
  platform::RemoveFile(src / L"f1.bin");
  EXPECT_THROW(Build(broken), platform::FileOpenError);
  EXPECT_EQ(std::count(log.begin(), log.end(), L"close"), 0) << "the display stays open";
  EXPECT_EQ(progress.fileName, L"f1.bin");
  EXPECT_EQ(progress.bar, 88);

  log.clear();
  Build(MakeProject({10, 10}));
  EXPECT_EQ(log[0], L"messages");
  EXPECT_EQ(log[1], L"show");
  EXPECT_EQ(log[2], kIniPhase);
  // The setup.ini phase brings the total to 100 with the second of its two entries; the small
  // files that follow leave it there.
  EXPECT_EQ(progress.total, 100);
  EXPECT_EQ(progress.bar, 88) << "no file of the second build fills a block";
}

// The rows follow the order of the build's steps. Each one breaks a single step, then checks the
// error's text, the files that the earlier steps left, and how many whole entries data.dat holds.
// An arrangement may return an open file, which stays held during the build.
TEST_F(BuildTest, EachFailingStepStopsThereAndRemovesNothing) {
  struct Row {
    const char* step;
    std::function<std::optional<platform::FileStream>(Project&)> arrange;
    std::wstring message;  // the start of the error's text
    std::vector<std::wstring> left;
    size_t payloadEntries;  // what data.dat holds when it is left
  };
  const Row rows[] = {
      {"setup.ini: output folder not made",
       [&](Project& p) {
         // A plain file stands where the output folder's parent should be, so the folder cannot be
         // made, and the failure is reported for setup.ini, the first file written there.
         WriteFile(temp / L"file", "");
         p.outputFolder = temp / L"file\\out";
         return std::nullopt;
       },
       L"Unable to write to " + temp / L"file\\out\\setup.ini",
       {},
       0},
      {"creating data.dat",
       [&](Project&) {
         // A folder of the file's name makes creating the file fail, while the output folder
         // itself is usable and setup.ini is written.
         platform::ForceDirectories(out + L"\\data.dat");
         return std::nullopt;
       },
       L"Cannot create file \"" + out + L"\\data.dat\". ",
       {L"setup.ini"},
       0},
      {"opening a deleted source",
       [&](Project&) {
         platform::RemoveFile(src / L"f1.bin");
         return std::nullopt;
       },
       L"Cannot open file \"" + src / L"f1.bin" + L"\". ",
       {L"setup.ini", L"data.dat"},
       1},
      {"opening a source held open elsewhere",
       [&](Project&) { return platform::FileStream::OpenRead(src / L"f1.bin"); },
       L"Cannot open file \"" + src / L"f1.bin" + L"\". ",
       {L"setup.ini", L"data.dat"},
       1},
      {"a source that changed its size",
       [&](Project&) {
         // One byte more than the 200 in the list. The size is compared before any of the file's
         // bytes are written, so data.dat ends with the first entry.
         WriteFile(src / L"f1.bin", std::string(201, 'x'));
         return std::nullopt;
       },
       L"Файл \"" + src / L"f1.bin" +
           L"\" изменился после добавления в список: размер в списке 200 байт, сейчас 201 байт",
       {L"setup.ini", L"data.dat"},
       1},
      {"saving License.txt",
       [&](Project&) {
         platform::ForceDirectories(out + L"\\License.txt");
         return std::nullopt;
       },
       L"Cannot create file \"" + out + L"\\License.txt\". ",
       {L"setup.ini", L"data.dat", L"ReadMe.txt"},
       3},
      {"opening Parcelo.dat",
       [&](Project&) {
         platform::RemoveFile(start / L"Parcelo.dat");
         return std::nullopt;
       },
       L"Cannot open file \"" + start + L"\\Parcelo.dat\". ",
       {L"setup.ini", L"data.dat", L"ReadMe.txt", L"License.txt"},
       3},
      {"creating the setup file",
       [&](Project&) {
         WriteFile(out + L"\\Setup.exe", "in use");
         return platform::FileStream::OpenRead(out + L"\\Setup.exe");
       },
       L"Cannot create file \"" + out + L"\\Setup.exe\". ",
       {L"setup.ini", L"data.dat", L"ReadMe.txt", L"License.txt"},
       3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    testsupport::RemoveTree(out);
    // Puts back the template that one of the rows deletes; MakeProject likewise rewrites the
    // sources that other rows delete or change, so the rows do not depend on each other.
    WriteFile(start / L"Parcelo.dat", kTemplate);
    Project project = MakeProject({100, 200, 300});
    project.useReadMe = project.useLicense = true;
    log.clear();
    std::optional<platform::FileStream> held = row.arrange(project);
    try {
      Build(project);
      ADD_FAILURE() << "the build went through";
    } catch (const platform::Error& error) {
      EXPECT_TRUE(StartsWith(error.Message(), row.message))
          << testing::PrintToString(error.Message());
    }
    // Lets go of the held file before the checks and before the next row removes the output tree,
    // which an open handle would hinder.
    held.reset();
    for (const std::wstring& name : row.left)
      EXPECT_TRUE(platform::FileExists(out + L"\\" + name)) << testing::PrintToString(name);
    if (!row.left.empty()) {
      // setup.ini is complete with its last entry even when a later step fails, since it is
      // written before data.dat is begun.
      EXPECT_NE(ReadFile(out + L"\\setup.ini").find("FileName3=f2.bin\r\nFileSize3=300\r\n"),
                std::string::npos);
    }
    if (row.payloadEntries > 0) {
      EXPECT_EQ(ReadFile(out + L"\\data.dat"), Payload(project, row.payloadEntries));
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), L"close"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), kBuiltNotice), 0);
  }
  // The last row left this file: a refused creation must not have emptied the older setup file.
  // The check works only while that row stays last, because each round starts by removing the
  // folder.
  EXPECT_EQ(ReadFile(out + L"\\Setup.exe"), "in use");
}

TEST_F(BuildTest, LauncherTemplateIsCopiedWholeWhateverItsSize) {
  // An empty template, a round size and one that is no multiple of it: a copy in pieces of 1000000
  // would have to end with a short piece of 500001.
  for (size_t size : {size_t{0}, size_t{1000000}, size_t{2500001}}) {
    const std::string bytes = testsupport::Pattern(size, 7);
    WriteFile(start / L"Parcelo.dat", bytes);
    Build(MakeProject({1}));
    EXPECT_EQ(ReadFile(out + L"\\Setup.exe"), bytes) << size;
  }
}

TEST_F(BuildTest, OutputFolderIsMadeWithItsParentsAndEndsInOneBackslash) {
  const std::wstring sub = temp / L"New\\Sub";
  Project project = MakeProject({5});
  project.archiverMode = true;
  project.archiverPath = start + L"\\Parcelo.dat";  // any existing file will do here
  project.outputFolder = sub;
  std::optional<builder::ArchiverJob> job;
  archiver = [&](const builder::ArchiverJob& given, builder::ProgressDisplay& display) {
    EXPECT_EQ(&display, &progress);
    // When the archiver starts, the launcher copy must already be on disk under its temporary
    // name, and the progress display is still open, since "close" follows "archiver" in the log.
    EXPECT_TRUE(platform::FileExists(given.outputPrefix + given.launcherCopyName));
    job = given;
    log.push_back(L"archiver");
    return given.setupFileName;
  };
  Build(project);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->outputPrefix, sub + L"\\");
  EXPECT_EQ(job->launcherCopyName, L"_Setup.exe");
  EXPECT_EQ(job->setupFileName, L"Setup.exe");
  EXPECT_EQ(job->productName, L"Atlas");
  EXPECT_EQ(job->companyName, L"North");
  EXPECT_EQ(job->archiverPath, project.archiverPath);
  EXPECT_EQ(job->startDirectory, start);
  EXPECT_EQ(LogFrom(L"archiver"), (Log{L"archiver", L"close", kBuiltNotice, L"close builder"}));
  EXPECT_TRUE(platform::FileExists(sub + L"\\setup.ini"));
  // This archiver only returns a name and makes no archive, so a Setup.exe here could have come
  // only from the build itself, which must leave that file to the archiver.
  EXPECT_FALSE(platform::FileExists(sub + L"\\Setup.exe"));
}

TEST_F(BuildTest, RelativeOutputFolderIsTakenAgainstTheStartDirectory) {
  Project project = MakeProject({5});
  project.outputFolder = L"Setups\\Atlas";
  const std::wstring before = platform::CurrentDirectory();
  // The current folder is moved away from the start directory so that the two ways of resolving a
  // relative path give different places. It is set back before the checks, because Windows does
  // not remove a folder that is some process's current one.
  ASSERT_TRUE(platform::ChangeDirectory(src));
  Build(project);
  platform::ChangeDirectory(before);
  EXPECT_TRUE(platform::FileExists(start + L"\\Setups\\Atlas\\Setup.exe"));
  EXPECT_FALSE(platform::DirectoryExists(src + L"\\Setups"));
}

// A full path keeps even its ".." levels, while a relative one is joined and resolved:
// "..\Setups\" from D:\Tools gives D:\Setups\. A leading backslash means the root of the start
// directory's drive or share. "d:Setups" joins the start directory on the same drive in either
// letter case, but a bare "d:" means the root of that drive.
TEST(OutputPrefix, FullFoldersStayAsTypedRelativeOnesJoinTheStartDirectory) {
  const struct {
    const wchar_t* folder;
    const wchar_t* start;
    const wchar_t* expected;
  } cases[] = {
      {L"C:\\MySetups", L"D:\\Tools", L"C:\\MySetups\\"},
      {L"C:\\MySetups\\", L"D:\\Tools", L"C:\\MySetups\\"},
      {L"C:\\a\\..\\b", L"D:\\Tools", L"C:\\a\\..\\b\\"},
      {L"\\\\server\\share\\x", L"D:\\Tools", L"\\\\server\\share\\x\\"},
      {L"Setups", L"D:\\Tools", L"D:\\Tools\\Setups\\"},
      {L"Setups", L"D:\\", L"D:\\Setups\\"},
      {L"..\\Setups\\", L"D:\\Tools", L"D:\\Setups\\"},
      {L".", L"D:\\Tools", L"D:\\Tools\\"},
      {L"\\Setups", L"D:\\Tools", L"D:\\Setups\\"},
      {L"d:Setups", L"D:\\Tools", L"D:\\Tools\\Setups\\"},
      {L"C:", L"D:\\Tools", L"C:\\"},
      {L"d:", L"D:\\Tools", L"d:\\"},
      {L"\\Setups", L"\\\\server\\share\\Tools", L"\\\\server\\share\\Setups\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(builder::OutputPrefix(c.folder, c.start), c.expected)
        << testing::PrintToString(c.folder);
}

TEST_F(BuildTest, RefusesToWriteOverItsOwnSourcesOrFiles) {
  const struct {
    const wchar_t* entryName;  // a source file in the output folder
    const wchar_t* setupFileName;
    bool archiverMode;
    const wchar_t* refusal;  // the start of the message, or nullptr when the build goes on
  } cases[] = {
      {L"DATA.DAT", L"Setup.exe", false, L"Файл \""},
      {L"Setup.exe", L"setup.exe", false, L"Файл \""},
      {L"setup.lst", L"Setup.exe", true, L"Файл \""},
      // WinRAR may add ".exe": the older archive of that name is removed before it runs.
      {L"Setup.exe", L"Setup", true, L"Файл \""},
      {L"f.bin", L"SETUP.INI", false, L"Имя файла установки \"SETUP.INI\" совпадает"},
      {L"ReadMe.txt", L"Setup.exe", false, nullptr},  // no information page: not written
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.entryName));
    testsupport::RemoveTree(out);
    Project project = MakeProject({});
    WriteFile(out + L"\\" + c.entryName, "source");
    // The size text must be the 6 bytes of "source", or the case that goes on would stop at the
    // check for changed files.
    project.entries = {{c.entryName, out, L"6"}};
    project.setupFileName = c.setupFileName;
    project.archiverMode = c.archiverMode;
    project.archiverPath = start + L"\\Parcelo.dat";
    log.clear();
    Build(project);
    if (c.refusal) {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_TRUE(StartsWith(log[0], L"box:" + std::wstring(c.refusal)))
          << testing::PrintToString(log[0]);
      // The output folder exists from the start here, as the source lies in it, so the proof of an
      // early refusal is the untouched source and the missing setup.ini.
      EXPECT_EQ(ReadFile(out + L"\\" + c.entryName), "source");
      EXPECT_FALSE(platform::FileExists(out + L"\\setup.ini"));
    } else {
      EXPECT_EQ(log.back(), L"close builder");
    }
  }
}

// Device names are refused in any letter case, with an extension, and with a blank before the dot.
// The name must match as a whole: CONSOLE is not CON, and COM without a digit is no device.
TEST_F(BuildTest, RefusesSetupNamesThatAreNoBareFileName) {
  const struct {
    const wchar_t* name;
    bool refused;
  } cases[] = {
      {L"sub\\Setup.exe", true},
      {L"a/Setup.exe", true},
      {L"C:Setup.exe", true},
      {L".", true},
      {L"..", true},
      {L"NUL", true},
      {L"nul.exe", true},
      {L"Com1", true},
      {L"LPT9.txt", true},
      {L"CON .exe", true},
      {L"Setup.exe", false},
      {L"CONSOLE.exe", false},
      {L"COM.exe", false},
      {L"Установка.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    testsupport::RemoveTree(out);
    Project project = MakeProject({4});
    project.setupFileName = c.name;
    log.clear();
    Build(project);
    if (c.refused) {
      EXPECT_EQ(log, Log{ErrorBox(L"Имя файла установки \"" + std::wstring(c.name) +
                                  L"\" нельзя использовать: введите только имя файла, без "
                                  L"папки, например Setup.exe")});
      EXPECT_FALSE(platform::DirectoryExists(out));
    } else {
      EXPECT_EQ(log.back(), L"close builder");
    }
  }
}

// Only texts that will be written are checked. Licence lines pass while the licence page is off,
// but the licence font is refused all the same, because setup.ini records it in any case. The
// setup file's name is not in setup.ini and passes outside archiver mode.
TEST_F(BuildTest, RefusesTextsWithoutAnAnsiFormBeforeWritingAnything) {
  const std::wstring han = L"\u65E5";  // no form in code page 1251
  const struct {
    const char* what;
    std::function<void(Project&)> change;
    const wchar_t* where;  // nullptr: the text is not written, the build goes on
  } cases[] = {
      {"product", [&](Project& p) { p.productName += han; }, L"В названии продукта"},
      {"company", [&](Project& p) { p.companyName = han; }, L"В названии фирмы"},
      {"default path", [&](Project& p) { p.defaultPath += han; }, L"В пути установки по умолчанию"},
      {"licence font", [&](Project& p) { p.license.font.name = han; }, L"В имени шрифта лицензии"},
      {"entry", [&](Project& p) { p.entries[0].relativeName = han + L".bin"; },
       L"В имени файла из списка"},
      {"information line",
       [&](Project& p) {
         p.useReadMe = true;
         // The unwritable line is the second one, so a check that stopped after the first would
         // miss it.
         p.readMe.lines = {L"ok", han};
       },
       L"В тексте информации"},
      {"unused licence line", [&](Project& p) { p.license.lines = {han}; }, nullptr},
      {"setup name, not archived", [&](Project& p) { p.setupFileName = han + L".exe"; }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::RemoveTree(out);
    Project project = MakeProject({4});
    c.change(project);
    log.clear();
    Build(project);
    if (c.where) {
      // ASSERT leaves the test here when nothing was logged, since the lines below read log[0].
      ASSERT_EQ(log.size(), 1u);
      EXPECT_TRUE(StartsWith(log[0], L"box:" + std::wstring(c.where) + L" \""))
          << testing::PrintToString(log[0]);
      EXPECT_NE(log[0].find(L"\" есть знаки, которых нет в кодовой странице Windows 1251. Такой "
                            L"текст нельзя записать в файлы установки|Ошибка!|"),
                std::wstring::npos)
          << testing::PrintToString(log[0]);
      EXPECT_FALSE(platform::DirectoryExists(out));
    } else {
      EXPECT_EQ(log.back(), L"close builder");
    }
  }
}

}  // namespace
