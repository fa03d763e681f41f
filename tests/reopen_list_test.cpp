/*
 * Checks how a file list is saved in a project and rebuilt from disk later. A list is filled by
 * adds and removals, its record goes through a real project file, the files on disk then change,
 * and reopening repeats the adds and reports the differences. Expected results come from fixed
 * values or from a second list built afresh from the same folders. The tests share the fixture's
 * list and report, so the order of adds, saving, disk changes and reopening matters.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "builder/FileList.h"
#include "builder/ProjectFile.h"
#include "builder/ReopenList.h"
#include "platform/Error.h"
#include "tests/support/TempDir.h"

namespace {

using builder::AddKind;
using builder::AddReport;
using builder::FileList;
using builder::FileListRecord;
using builder::RemovedRow;
using builder::ReopenFileList;
using builder::ReopenResult;
using testsupport::TempDir;
using testsupport::WriteFile;

using Removals = std::vector<RemovedRow>;

// The row of `list` with this name that comes `skip` rows of that name after the first.
int RowNamed(const FileList& list, const std::wstring& name, int skip = 0) {
  // The short circuit lowers `skip` only at rows whose name matches. With skip = 1 the first match
  // compares 1 and leaves 0, and the second match is returned.
  for (int row = 0; row < list.EntryCount(); ++row)
    if (list.Entry(row).relativeName == name && skip-- == 0) return row;
  ADD_FAILURE() << "no row " << testing::PrintToString(name);
  // ADD_FAILURE doesn't stop the test, so callers go on with -1 as the row.
  return -1;
}

class ReopenListTest : public ::testing::Test {
 protected:
  void AddFolder(FileList& to, const std::wstring& folder) {
    to.AddFolder(folder, report, [] {});
  }
  // The record as a project file keeps it.
  FileListRecord SavedAndOpened(const FileList& from) {
    // Going through the file rather than copying the record makes these tests cover its writing
    // and parsing too.
    builder::ProjectFile project;
    project.files = from.Record();
    builder::SaveProjectFile(temp / L"p.parcelo", project);
    return builder::LoadProjectFile(temp / L"p.parcelo").files;
  }
  ReopenResult Reopen(const FileListRecord& record) {
    // Reset here so that the count covers one reopening, however many a test makes.
    rowsSeen = 0;
    return ReopenFileList(list, record, [this] { ++rowsSeen; });
  }

  // Must stay declared before `src`, whose initializer uses it: members are initialized in the
  // order of their declaration.
  TempDir temp;
  const std::wstring src = temp / L"src";
  FileList list;
  AddReport report;
  int rowsSeen = 0;
};

TEST_F(ReopenListTest, TheListRecordsItsAddsAndWhichRowsWereRemoved) {
  WriteFile(src + L"\\a.txt", "a");
  WriteFile(src + L"\\b.txt", "bb");
  AddFolder(list, src);
  AddFolder(list, src + L"\\");  // the same folder again, its files listed twice
  list.AddFile(src + L"\\a.txt", report);
  list.AddFile(src + L"\\missing.txt", report);  // adds nothing, so no part of the record
  // Two rows from each folder add and one from the picked file.
  ASSERT_EQ(list.EntryCount(), 5);

  FileListRecord record = list.Record();
  ASSERT_EQ(record.adds.size(), 3u);
  EXPECT_EQ(record.adds[0].kind, AddKind::Folder);
  EXPECT_EQ(record.adds[0].path, src);
  EXPECT_EQ(record.adds[1].path, src + L"\\");
  EXPECT_EQ(record.adds[2].kind, AddKind::File);
  EXPECT_EQ(record.adds[2].path, src + L"\\a.txt");
  ASSERT_EQ(record.rows.size(), 5u);
  // Rows 0 and 1 belong to add 0, rows 2 and 3 to add 1, and row 4 to the picked file's add 2.
  EXPECT_EQ(record.rows[3].add, 1u);
  EXPECT_EQ(record.rows[4].add, 2u);
  EXPECT_EQ(record.rows[4].entry.sourceFolder, src + L"\\");

  // The second add's b.txt: its rows repeat the first add's.
  list.Remove({RowNamed(list, L"b.txt", 1)});
  record = list.Record();
  // Occurrences are counted within one add: the b.txt removed was the list's second but its own
  // add's first, hence number 0 there and nothing under add 0.
  EXPECT_EQ(record.adds[0].removed, Removals{});
  EXPECT_EQ(record.adds[1].removed, (Removals{{L"b.txt", 0}}));
  // A picked file whose row is gone could add nothing again.
  list.Remove({list.EntryCount() - 1});
  EXPECT_EQ(list.Record().adds.size(), 2u);
  EXPECT_EQ(list.Record().rows.size(), 3u);

  list.Clear();
  EXPECT_EQ(list.Record(), FileListRecord{});
}

TEST_F(ReopenListTest, ReopeningGivesWhatTheSameAddsGiveTodayLessTheRemovedRows) {
  WriteFile(src + L"\\a.txt", "aaa");
  WriteFile(src + L"\\b.txt", "bb");
  WriteFile(src + L"\\keep.txt", "k");
  WriteFile(src + L"\\sub\\c.txt", "c");
  const std::wstring picked = temp / L"other\\x.txt";
  WriteFile(picked, "x");
  AddFolder(list, src);
  list.AddFile(picked, report);
  AddFolder(list, src);
  list.Remove({RowNamed(list, L"b.txt")});  // from the first add only
  // Saved before the disk changes below, so the record still holds the old sizes and sub\c.txt.
  const FileListRecord saved = SavedAndOpened(list);

  // The next release.
  WriteFile(src + L"\\new.txt", "new");
  WriteFile(src + L"\\sub\\new2.txt", "new2");
  WriteFile(src + L"\\a.txt", "aaaaa");
  ASSERT_TRUE(DeleteFileW((src + L"\\sub\\c.txt").c_str()));
  ASSERT_TRUE(DeleteFileW(picked.c_str()));

  // `list` still holds its eight old rows here, so the comparison below also shows that reopening
  // replaces them.
  const ReopenResult result = Reopen(saved);

  FileList today;
  AddFolder(today, src);
  AddFolder(today, src);
  // The same removal as above, of the first b.txt only; the second folder add keeps its own.
  today.Remove({RowNamed(today, L"b.txt")});
  EXPECT_EQ(list.Entries(), today.Entries());
  EXPECT_EQ(list.TotalSize(), today.TotalSize());
  // The count includes the b.txt that is then left out, and nothing for the picked file, which
  // can't be opened.
  EXPECT_EQ(rowsSeen, 10) << "each folder's five files, as an add shows them";
  // The picked file added nothing today, so its add is gone from the new record as well.
  EXPECT_EQ(list.Record().adds, today.Record().adds);

  // new.txt and sub\new2.txt, once for each of the two folder adds; likewise a.txt gives two
  // resized rows.
  EXPECT_EQ(result.changes.newRows, 4);
  EXPECT_EQ(result.changes.resizedRows, 2);
  // In the order of the adds, and with a repeat because both folder adds had listed sub\c.txt.
  const std::vector<std::wstring> gone{src + L"\\sub\\c.txt", picked, src + L"\\sub\\c.txt"};
  EXPECT_EQ(result.changes.goneFiles, gone);
  // The picked file is named twice: among the gone files, and with the cause among those that
  // could not be added.
  EXPECT_EQ(result.Message(),
            L"Список файлов не совпадает с сохранённым в проекте:\rНовых файлов: 4\rФайлов другого "
            L"размера: 2\rФайлов больше нет: 3\r" +
                gone[0] + L"\r" + gone[1] + L"\r" + gone[2] +
                L"\r\rЭти файлы не добавлены в список:\r" + picked + L" - не удаётся открыть: " +
                platform::CauseText(ERROR_FILE_NOT_FOUND));
}

TEST_F(ReopenListTest, RemovalsThatFindNoRowTodayStayForTheNextRelease) {
  WriteFile(src + L"\\a.txt", "a");
  WriteFile(src + L"\\debug.log", "log");
  AddFolder(list, src);
  list.Remove({RowNamed(list, L"debug.log")});
  const FileListRecord saved = SavedAndOpened(list);

  ASSERT_TRUE(DeleteFileW((src + L"\\debug.log").c_str()));
  const ReopenResult without = Reopen(saved);
  // The deleted debug.log is no gone file, since its row was already removed when the record was
  // saved.
  EXPECT_TRUE(without.Empty()) << testing::PrintToString(without.Message());
  EXPECT_EQ(without.Message(), L"");
  // The removal is kept though it matched nothing, or the file would return to the list as soon as
  // it is back on disk.
  EXPECT_EQ(list.Record().adds[0].removed, (Removals{{L"debug.log", 0}}));
  EXPECT_EQ(list.Record(), saved) << "an unchanged list records what was opened";

  // Nor does a later occurrence than there are rows of the name.
  FileListRecord beyond = saved;
  // Occurrence 1 means a second a.txt in this add, which has one, so the row must stay.
  beyond.adds[0].removed.push_back({L"a.txt", 1});
  EXPECT_TRUE(Reopen(beyond).Empty());
  EXPECT_EQ(list.EntryCount(), 1);
  EXPECT_EQ(list.Record(), beyond);

  WriteFile(src + L"\\DEBUG.LOG", "back");  // names compare as the file system does
  // Saved once more, so both unmatched removals also have to survive the project file.
  const ReopenResult with = Reopen(SavedAndOpened(list));
  EXPECT_TRUE(with.Empty()) << testing::PrintToString(with.Message());
  // The returned file matches the removal recorded as debug.log, so it is neither listed nor
  // reported as new.
  ASSERT_EQ(list.EntryCount(), 1);
  EXPECT_EQ(list.Entry(0).relativeName, L"a.txt");
}

TEST_F(ReopenListTest, TheGoneFilesAreListedAsTheAddReportListsItsOwn) {
  // Starting at 10 gives f10 to f26, all with two digits, so sorting by name agrees with counting.
  for (int i = 0; i < 17; ++i) WriteFile(src + L"\\f" + std::to_wstring(i + 10) + L".txt", "f");
  AddFolder(list, src);
  const FileListRecord saved = SavedAndOpened(list);
  for (int i = 0; i < 17; ++i)
    ASSERT_TRUE(DeleteFileW((src + L"\\f" + std::to_wstring(i + 10) + L".txt").c_str()));

  const ReopenResult result = Reopen(saved);
  // The result keeps all the paths; the cut after 15 applies to the message alone.
  EXPECT_EQ(result.changes.goneFiles.size(), 17u);
  std::wstring expected =
      L"Список файлов не совпадает с сохранённым в проекте:\rФайлов больше нет: 17";
  // f10 to f24 are named, and the remaining 17 - 15 = 2 are given as a number.
  for (int i = 0; i < 15; ++i) expected += L"\r" + src + L"\\f" + std::to_wstring(i + 10) + L".txt";
  EXPECT_EQ(result.Message(), expected + L"\rи ещё 2");
}

}  // namespace
