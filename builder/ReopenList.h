#pragma once

#include <string>
#include <vector>

#include "builder/FileList.h"
#include "builder/FileListRecord.h"

namespace builder {

// How the list made again today differs from the rows the record saved.
struct ListChanges {
  int newRows = 0;      // rows that were not in the saved list
  int resizedRows = 0;  // rows whose size is not the saved one
  std::vector<std::wstring> goneFiles;  // full paths of saved rows that no add gives today

  bool Empty() const { return newRows == 0 && resizedRows == 0 && goneFiles.empty(); }
};

// What making a list again has to tell: what its adds could not take, what changed.
struct ReopenResult {
  AddReport report;
  ListChanges changes;

  bool Empty() const { return report.Empty() && changes.Empty(); }
  // The one message for the author: the changes, then the add report, each list capped as
  // the add report caps its own; empty when there is nothing to tell.
  std::wstring Message() const;
};

// Empties `list` and makes it again from the record on today's disk: every add repeated
// through the list's own adds (new files come in, every file is measured again, `rowAdded`
// follows each row as in an add of the window), the rows removed before removed again, and
// the result compared with the saved rows.
ReopenResult ReopenFileList(FileList& list, const FileListRecord& record,
                            const FileList::RowAdded& rowAdded);

}  // namespace builder
