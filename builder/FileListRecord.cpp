// The file list's record of how it was made.
#include "builder/FileListRecord.h"

#include <algorithm>
#include <unordered_map>

#include "builder/FileList.h"
#include "platform/Text.h"

namespace builder {

std::wstring RowKey(size_t add, std::wstring_view relativeName) {
  std::wstring key = platform::DecimalText(static_cast<int64_t>(add));
  key += L'|';  // no file name holds one
  key += platform::UpperCased(relativeName);
  return key;
}

std::wstring SourceFolderOf(const ListAdd& add) {
  if (add.kind == AddKind::Folder) return add.path;
  return add.path.substr(0, add.path.find_last_of(L"\\/") + 1);
}

FileListRecord FileList::Record() const {
  std::vector<size_t> rowsOf(adds_.size());
  for (const uint32_t add : rowAdds_) ++rowsOf[add];
  FileListRecord record;
  std::vector<size_t> index(adds_.size());
  for (size_t add = 0; add < adds_.size(); ++add) {
    if (adds_[add].kind == AddKind::File && rowsOf[add] == 0) continue;
    index[add] = record.adds.size();
    record.adds.push_back(adds_[add]);
  }
  record.rows.reserve(entries_.size());
  for (size_t row = 0; row < entries_.size(); ++row)
    record.rows.push_back({index[rowAdds_[row]], entries_[row]});
  return record;
}

void FileList::RecordRemovals(const std::vector<int>& rows) {
  // Numbers beyond the list name no row, as Erase takes them.
  const size_t count = static_cast<size_t>(
      std::ranges::lower_bound(rows, static_cast<int>(entries_.size())) - rows.begin());
  std::vector<bool> touched(adds_.size());
  for (size_t i = 0; i < count; ++i) touched[rowAdds_[static_cast<size_t>(rows[i])]] = true;
  // Each removed row's occurrence among the listed rows of its add with its name.
  std::unordered_map<std::wstring, int> seen;
  std::vector<int> occurrence(count);
  size_t next = 0;  // into rows
  for (size_t row = 0; next < count; ++row) {
    if (!touched[rowAdds_[row]]) continue;
    int& count = seen[RowKey(rowAdds_[row], entries_[row].relativeName)];
    if (static_cast<size_t>(rows[next]) == row) occurrence[next++] = count;
    ++count;
  }
  // The last first: taking a row away moves no occurrence of the rows before it.
  for (size_t i = count; i-- > 0;) {
    const size_t row = static_cast<size_t>(rows[i]);
    adds_[rowAdds_[row]].removed.push_back({entries_[row].relativeName, occurrence[i]});
  }
}

void FileList::RemoveAgain(const std::vector<RemovedRow>& removed) {
  if (adds_.empty() || removed.empty()) return;
  const uint32_t add = static_cast<uint32_t>(adds_.size() - 1);
  // The last add's rows are the last rows of the list.
  size_t first = entries_.size();
  while (first > 0 && rowAdds_[first - 1] == add) --first;
  std::unordered_map<std::wstring, std::vector<int>> named;
  for (size_t row = first; row < entries_.size(); ++row)
    named[RowKey(add, entries_[row].relativeName)].push_back(static_cast<int>(row));
  std::vector<int> rows;
  for (const RemovedRow& row : removed) {
    const auto found = named.find(RowKey(add, row.relativeName));
    if (found == named.end() || static_cast<size_t>(row.occurrence) >= found->second.size())
      continue;
    rows.push_back(found->second[static_cast<size_t>(row.occurrence)]);
    found->second.erase(found->second.begin() + row.occurrence);
  }
  std::ranges::sort(rows);
  Erase(rows);
  std::vector<RemovedRow>& record = adds_.back().removed;
  record.insert(record.end(), removed.begin(), removed.end());
}

}  // namespace builder
