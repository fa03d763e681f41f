#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builder/FileList.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/win32/Handle.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnixLink.h"

namespace {

using builder::AddReport;
using builder::FileList;
using package::FileEntry;
using testsupport::MakeLongFile;
using testsupport::MakeUnixLink;
using testsupport::TempDir;
using testsupport::WriteFile;

using Rows = std::vector<FileEntry>;

}  // namespace

namespace package {
// GoogleTest finds this function through the namespace of its argument, so it has to be in
// `package`, outside the unnamed namespaces around it. A failed comparison then shows the three
// fields of a row instead of raw bytes.
void PrintTo(const FileEntry& entry, std::ostream* out) {
  *out << testing::PrintToString(entry.relativeName + L" | " + entry.sourceFolder + L" | " +
                                 entry.sizeText);
}
}  // namespace package

namespace {

// The files below `folder` in the order a plain FindFirstFileW walk meets them, depth first.
void Walk(const std::wstring& folder, const std::wstring& below, std::vector<std::wstring>& out) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  // A failed assertion returns from this one call only, and the caller goes on with a shorter
  // list; the count check after the walk notices that.
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    const std::wstring name = found.cFileName;
    // In a do loop `continue` jumps to the condition, so FindNextFileW still moves on. Without
    // this line "." would send the walk into the same folder again and again.
    if (name == L"." || name == L"..") continue;
    // A folder is entered at the moment it is met, so its files come before the later entries of
    // its parent. `below` grows on the way down: "Maps\" and then "Maps\Deep\" for empty.bin.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      Walk(folder + L"\\" + name, below + name + L"\\", out);
    else
      out.push_back(below + name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

class FileListTest : public ::testing::Test {
 protected:
  void Scan(const std::wstring& folder, const std::wstring& scanRoot) {
    // The callback runs after each added row. The counter goes on over several scans, so a second
    // scan of 7 files has to count from 8 to 14.
    list.ScanFolder(folder, scanRoot, report, [this] {
      // The list is complete up to the row just added.
      EXPECT_EQ(list.EntryCount(), ++rowsSeen);
    });
  }

  TempDir temp;
  FileList list;
  AddReport report;
  int rowsSeen = 0;
};

TEST_F(FileListTest, ScanListsEveryFileDepthFirstBelowTheScanRoot) {
  const std::wstring games = temp / L"Games";
  WriteFile(games + L"\\a.txt", "aaa");
  WriteFile(games + L"\\Maps\\level1.map", "level");
  WriteFile(games + L"\\Maps\\Deep\\empty.bin", "");
  WriteFile(games + L"\\hidden.txt", "h");
  WriteFile(games + L"\\system.sys", "sys");
  WriteFile(games + L"\\indexed.dat", "12345678");
  WriteFile(games + L"\\z.txt", "z");
  // Folders without files must give no rows, so these two add nothing to the seven expected.
  platform::ForceDirectories(games + L"\\Empty\\Inner");
  // Hidden, system and read-only files belong in the list like the others; the attributes must not
  // filter them out.
  SetFileAttributesW((games + L"\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW((games + L"\\system.sys").c_str(),
                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW((games + L"\\indexed.dat").c_str(), FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);

  Scan(games, games);

  std::vector<std::wstring> order;
  // The order in which a folder gives its entries is up to the file system, so the expected order
  // is taken from an independent walk rather than written down.
  Walk(games, L"", order);
  ASSERT_EQ(order.size(), 7u);
  Rows expected;
  for (const std::wstring& name : order) {
    // The source folder is the scan root even for files deeper down; their subfolders are part of
    // the relative name.
    expected.push_back(
        {name, games, std::to_wstring(testsupport::ReadFile(games + L"\\" + name).size())});
  }
  EXPECT_EQ(list.Entries(), expected);
  EXPECT_EQ(list.TotalSize(), 3 + 5 + 0 + 1 + 3 + 8 + 1);
  EXPECT_TRUE(report.Empty()) << testing::PrintToString(report.Message());

  // The same folder again lists every file twice.
  Scan(games + L"\\", games + L"\\");
  EXPECT_EQ(list.EntryCount(), 14);
  EXPECT_EQ(list.TotalSize(), 2 * (3 + 5 + 0 + 1 + 3 + 8 + 1));
  // Rows count from 0, so row 7 is the first one of the second scan.
  EXPECT_EQ(list.Entry(7).relativeName, order[0]);
  EXPECT_EQ(list.Entry(7).sourceFolder, games + L"\\") << "the scan root exactly as given";
}

// Under Wine a Unix link to a folder stands for a directory link or junction of Windows.
TEST_F(FileListTest, FolderLinksAreFollowedAndOnlyALoopIsLeftOut) {
  const std::wstring loop =
      L" - папка уже просматривается выше по пути (ссылка по кругу), её файлы не добавлены "
      L"повторно";
  // Sorts a copy, since the place of a link among its neighbours is not fixed.
  const auto sortedRows = [this] {
    Rows rows = list.Entries();
    std::sort(rows.begin(), rows.end(), [](const FileEntry& a, const FileEntry& b) {
      return a.relativeName < b.relativeName;
    });
    return rows;
  };
  const std::wstring root = temp / L"root";
  WriteFile(root + L"\\a\\f.txt", "fff");
  WriteFile(root + L"\\sub\\x.txt", "xx");
  // The first link shows whether links can be made here at all; after that a failure is an error,
  // not a reason to skip.
  if (!MakeUnixLink(root + L"\\b", "a")) GTEST_SKIP() << "no Unix links outside Wine";
  // The link must look to Windows like a folder that is a reparse point, or the test would say
  // nothing about links.
  ASSERT_EQ(GetFileAttributesW((root + L"\\b").c_str()),
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  ASSERT_TRUE(MakeUnixLink(root + L"\\c", "a"));
  // This one leads from root\sub back to root, which is already on the path being scanned.
  ASSERT_TRUE(MakeUnixLink(root + L"\\sub\\up", ".."));

  // Two links to one folder list it twice; the link back up is named once.
  Scan(root, root);
  // a, b and c are the same folder, but none of them lies on the path to another, so f.txt is
  // listed three times. Only a folder met again above itself is left out.
  EXPECT_EQ(sortedRows(), (Rows{{L"a\\f.txt", root, L"3"},
                                {L"b\\f.txt", root, L"3"},
                                {L"c\\f.txt", root, L"3"},
                                {L"sub\\x.txt", root, L"2"}}));
  EXPECT_EQ(report.Message(), L"Эти файлы не добавлены в список:\r" + root + L"\\sub\\up" + loop);

  // Below a link even a plain folder may be one of the chain: here the scan root itself.
  list.Clear();
  // Clearing the list touches neither the report nor the counter. With the counter still at 4, the
  // next first row would be compared with 5.
  report = AddReport();
  rowsSeen = 0;
  const std::wstring scanRoot = temp / L"parent\\child";
  WriteFile(scanRoot + L"\\x.txt", "x");
  WriteFile(temp / L"parent\\p.txt", "pp");
  // The way is child, toParent (which is parent), then child again. That last step is a plain
  // folder, not a link, yet it is the scan root, so the loop can be seen only by comparing the
  // folders themselves.
  ASSERT_TRUE(MakeUnixLink(scanRoot + L"\\toParent", ".."));
  Scan(scanRoot, scanRoot);
  EXPECT_EQ(sortedRows(), (Rows{{L"toParent\\p.txt", scanRoot, L"2"}, {L"x.txt", scanRoot, L"1"}}));
  EXPECT_EQ(report.Message(),
            L"Эти файлы не добавлены в список:\r" + scanRoot + L"\\toParent\\child" + loop);
}

TEST_F(FileListTest, SizesBeyond32BitsAreLeftOutAndTotalsGoOn) {
  const std::wstring big = temp / L"big";
  platform::ForceDirectories(big);
  MakeLongFile(big + L"\\max1.bin", FileList::kMaxFileSize);
  MakeLongFile(big + L"\\max2.bin", FileList::kMaxFileSize);
  MakeLongFile(big + L"\\over.bin", FileList::kMaxFileSize + 1);
  Scan(big, big);
  EXPECT_EQ(list.EntryCount(), 2);
  // Twice 2147483647: more than a signed 32-bit total could hold.
  EXPECT_EQ(list.TotalSize(), 4294967294);
  EXPECT_EQ(list.Entry(0).sizeText, L"2147483647");

  // A picked file meets the same limit as a scanned one, so over.bin is reported a second time,
  // while max1.bin becomes a second row. Three times 2147483647 is 6442450941, beyond even an
  // unsigned 32-bit total.
  list.AddFile(big + L"\\over.bin", report);
  list.AddFile(big + L"\\max1.bin", report);
  EXPECT_EQ(list.EntryCount(), 3);
  EXPECT_EQ(list.TotalSize(), 6442450941);
  ASSERT_EQ(report.Count(), 2u);
  EXPECT_EQ(report.Message(),
            L"Эти файлы не добавлены в список:\r" + big +
                L"\\over.bin - размер 2147483648 байт, а в установку помещаются файлы до "
                L"2147483647 байт\r" +
                big +
                L"\\over.bin - размер 2147483648 байт, а в установку помещаются файлы до "
                L"2147483647 байт");
}

TEST_F(FileListTest, PickedFilesAreMeasuredAndTheUnusableOnesReported) {
  WriteFile(temp / L"a.txt", "12345");
  WriteFile(temp / L"empty.txt", "");
  WriteFile(temp / L"held.txt", "held");
  // No form in code page 1251: kept all the same, the folder build refuses it at "OK".
  WriteFile(temp / L"\u65E5\u672C.txt", "jp");
  auto held = platform::FileStream::OpenRead(temp / L"held.txt");

  for (const wchar_t* name :
       {L"a.txt", L"missing.txt", L"held.txt", L"empty.txt", L"\u65E5\u672C.txt", L"a.txt"})
    list.AddFile(temp / name, report);

  const std::wstring folder = temp.Path() + L"\\";
  EXPECT_EQ(list.Entries(), (Rows{{L"a.txt", folder, L"5"},
                                  {L"empty.txt", folder, L"0"},
                                  {L"\u65E5\u672C.txt", folder, L"2"},
                                  {L"a.txt", folder, L"5"}}));
  EXPECT_EQ(list.TotalSize(), 12);
  const std::wstring message = report.Message();
  EXPECT_EQ(report.Count(), 2u) << testing::PrintToString(message);
  for (const std::wstring& line : {temp / L"missing.txt" + L" - не удаётся открыть: ",
                                   temp / L"held.txt" + L" - не удаётся открыть: "})
    EXPECT_NE(message.find(line), std::wstring::npos) << testing::PrintToString(line);
}

// Windows lets a name hold half of a surrogate pair, which no package can carry.
TEST_F(FileListTest, ANameWithALoneSurrogateIsReported) {
  const std::wstring name = std::wstring(L"half") + wchar_t(0xD83D) + L".txt";
  platform::UniqueHandle file(CreateFileW((temp / name).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) GTEST_SKIP() << "this file system holds no such name";
  file.Reset();
  WriteFile(temp / L"whole\U0001F600.txt", "ok");
  list.AddFile(temp / name, report);
  Scan(temp.Path(), temp.Path());
  EXPECT_EQ(list.Entries(), (Rows{{L"whole\U0001F600.txt", temp.Path(), L"2"}}));
  ASSERT_EQ(report.Count(), 2u) << testing::PrintToString(report.Message());
  EXPECT_NE(
      report.Message().find(temp / name + L" - в имени есть половина суррогатной пары UTF-16 без "
                                          L"второй: такой знак нельзя записать в установку"),
      std::wstring::npos)
      << testing::PrintToString(report.Message());
}

// A project written by hand may separate the levels of a picked file's path with "/".
TEST_F(FileListTest, APickedFileWrittenWithSlashesHasItsBareName) {
  WriteFile(temp / L"sub\\b.txt", "123");
  // The name begins after the last separator of either kind. The folder part keeps its text as
  // written, slash included, hence "sub/" in the expected row.
  list.AddFile(temp / L"sub/b.txt", report);
  EXPECT_EQ(list.Entries(), (Rows{{L"b.txt", temp.Path() + L"\\sub/", L"3"}}));
  EXPECT_TRUE(report.Empty());
}

TEST_F(FileListTest, FoldersThatCannotBeListedAreReported) {
  Scan(temp / L"gone", temp / L"gone");
  EXPECT_EQ(list.EntryCount(), 0);
  ASSERT_EQ(report.Count(), 1u);
  // Position 0 means the message starts with this text; the reason behind it is left open.
  EXPECT_EQ(report.Message().find(L"Эти файлы не добавлены в список:\r" + temp / L"gone" +
                                  L" - не удаётся прочитать папку: "),
            0u);
}

TEST(AddReport, ShowsTheFirstItemsAndCountsTheRest) {
  AddReport report;
  for (int i = 1; i <= 20; ++i) report.LeaveOut(L"f" + std::to_wstring(i), L"r");
  std::wstring expected = L"Эти файлы не добавлены в список:";
  // Fifteen items are shown in the order they came, and the other 20 - 15 = 5 appear only as a
  // number.
  for (int i = 1; i <= 15; ++i) expected += L"\rf" + std::to_wstring(i) + L" - r";
  EXPECT_EQ(report.Message(), expected + L"\rи ещё 5");
}

TEST(FileList, RemoveTakesTheSelectedRowsAndKeepsTheOrder) {
  TempDir temp;
  FileList list;
  AddReport report;
  for (int i = 0; i < 6; ++i) {
    WriteFile(temp / (L"f" + std::to_wstring(i)), std::string(static_cast<size_t>(i + 1), 'x'));
    list.AddFile(temp / (L"f" + std::to_wstring(i)), report);
  }
  list.Remove({});
  EXPECT_EQ(list.EntryCount(), 6);
  // The indexes mean the rows before the call: f0, f2 and f3 go. Taken one after another on a
  // shrinking list, 2 would already hit f3.
  list.Remove({0, 2, 3});
  ASSERT_EQ(list.EntryCount(), 3);
  EXPECT_EQ(list.Entry(0).relativeName, L"f1");
  EXPECT_EQ(list.Entry(1).relativeName, L"f4");
  EXPECT_EQ(list.Entry(2).relativeName, L"f5");
  // File fN has N + 1 bytes, so f1, f4 and f5 leave 13 of the 21 bytes.
  EXPECT_EQ(list.TotalSize(), 2 + 5 + 6);
  list.Clear();
  EXPECT_EQ(list.EntryCount(), 0);
  EXPECT_EQ(list.TotalSize(), 0);
}

}  // namespace
