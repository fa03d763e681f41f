/*
 * Rebuilds a file list from a saved record and tells how it differs from what was saved.
 * ReopenFileList repeats the saved adds in order, takes out again what the user had removed, and
 * then has Compare match saved rows to today's. The two sides may number their adds differently,
 * so addNow translates a saved add's index to today's, with kNoAdd where there is none. Message
 * turns the differences and the report of the adds into one text.
 */
#include "builder/ReopenList.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "platform/Text.h"

namespace builder {
namespace {

constexpr size_t kNoAdd = static_cast<size_t>(-1);

// Matches each saved row with the same occurrence of its add and name in today's list.
ListChanges Compare(const FileListRecord& saved, const std::vector<size_t>& addNow,
                    const FileList& list) {
  ListChanges changes;
  // A list unchanged since the save has its rows in the saved order: those of the same add
  // and name, row by row, are their own occurrences and need no keys.
  size_t same = 0;
  for (; same < saved.rows.size() && same < static_cast<size_t>(list.EntryCount()); ++same) {
    const SavedRow& row = saved.rows[same];
    const package::FileEntry& now = list.Entry(static_cast<int>(same));
    // The first difference in add or name ends this quick pass; a different size does not, as it
    // is still the same file.
    if (row.add >= addNow.size() || addNow[row.add] != list.AddOf(static_cast<int>(same)) ||
        row.entry.relativeName != now.relativeName)
      break;
    if (now.sizeText != row.entry.sizeText) ++changes.resizedRows;
  }
  std::unordered_map<std::wstring, std::vector<int>> today;
  // Both sides start after the matched rows. Each pair passed over used up one occurrence on
  // either side, so the counts that begin at zero here still line up.
  for (int row = static_cast<int>(same); row < list.EntryCount(); ++row)
    today[RowKey(list.AddOf(row), list.Entry(row).relativeName)].push_back(row);
  std::unordered_map<std::wstring, size_t> matchedOf;
  std::vector<bool> matched(static_cast<size_t>(list.EntryCount()));
  std::fill_n(matched.begin(), same, true);
  for (const SavedRow& row : std::span(saved.rows).subspan(same)) {
    const size_t add = row.add < addNow.size() ? addNow[row.add] : kNoAdd;
    if (add != kNoAdd) {
      const std::wstring key = RowKey(add, row.entry.relativeName);
      const auto found = today.find(key);
      // Counts how many of this key's rows are taken. Of three saved "a.txt" rows against two
      // today, the first two match in order and the third is gone.
      size_t& next = matchedOf[key];
      if (found != today.end() && next < found->second.size()) {
        const int now = found->second[next++];
        matched[static_cast<size_t>(now)] = true;
        if (list.Entry(now).sizeText != row.entry.sizeText) ++changes.resizedRows;
        continue;
      }
    }
    changes.goneFiles.push_back(package::SourcePath(row.entry));
  }
  // What no saved row claimed is new.
  for (const bool found : matched)
    if (!found) ++changes.newRows;
  return changes;
}

}  // namespace

std::wstring ReopenResult::Message() const {
  std::wstring text;
  if (!changes.Empty()) {
    text = L"Список файлов не совпадает с сохранённым в проекте:";
    if (changes.newRows != 0) text += L"\rНовых файлов: " + platform::DecimalText(changes.newRows);
    if (changes.resizedRows != 0)
      text += L"\rФайлов другого размера: " + platform::DecimalText(changes.resizedRows);
    const std::vector<std::wstring>& gone = changes.goneFiles;
    if (!gone.empty()) {
      text += L"\rФайлов больше нет: " + platform::DecimalText(static_cast<int64_t>(gone.size()));
      for (size_t i = 0; i < gone.size() && i < AddReport::kShownItems; ++i)
        text += L"\r" + gone[i];
      // The count above covers all missing files; this line gives only those not listed by name.
      if (gone.size() > AddReport::kShownItems)
        text += L"\rи ещё " +
                platform::DecimalText(static_cast<int64_t>(gone.size() - AddReport::kShownItems));
    }
  }
  if (!report.Empty()) {
    if (!text.empty()) text += L"\r\r";
    text += report.Message();
  }
  return text;
}

ReopenResult ReopenFileList(FileList& list, const FileListRecord& record,
                            const FileList::RowAdded& rowAdded) {
  ReopenResult result;
  list.Clear();
  // Where each add of the record stands among today's; a picked file that cannot be added
  // today has no place.
  std::vector<size_t> addNow(record.adds.size(), kNoAdd);
  // Adds are repeated in saved order, so rows come out in the same order when nothing has changed
  // on disk.
  for (size_t add = 0; add < record.adds.size(); ++add) {
    const ListAdd& earlier = record.adds[add];
    const size_t before = list.Adds().size();
    if (earlier.kind == AddKind::File) {
      const int rows = list.EntryCount();
      list.AddFile(earlier.path, result.report);
      // A file may add no row, and then there is no progress to tell.
      if (list.EntryCount() != rows) rowAdded();
    } else {
      list.AddFolder(earlier.path, result.report, rowAdded);
    }
    // No new add means its place stays kNoAdd, and Compare counts its saved rows as gone.
    if (list.Adds().size() == before) continue;
    addNow[add] = before;
    // Done before the next add, while this one is still the last in the list.
    list.RemoveAgain(earlier.removed);
  }
  // Compares only after all removals, or files the user had taken out would count as new.
  result.changes = Compare(record, addNow, list);
  return result;
}

}  // namespace builder
