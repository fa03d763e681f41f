#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "package/FileEntry.h"

namespace builder {

// How the file list was made, so that a project can make it again on a later day's disk.
enum class AddKind {
  File,    // one picked file, by its full path
  Folder,  // one added folder, by its scan root
};

// A row the author removed: the `occurrence`-th (0 for the first) row of its add with this
// relative name among that add's rows still listed at that moment. Replayed in their order,
// the removals of an add take away the same rows again.
struct RemovedRow {
  std::wstring relativeName;
  int occurrence = 0;

  bool operator==(const RemovedRow&) const = default;
};

struct ListAdd {
  AddKind kind = AddKind::File;
  std::wstring path;  // the picked file or the scan root, as the add was given it
  std::vector<RemovedRow> removed;

  bool operator==(const ListAdd&) const = default;
};

// A row as it stood when the record was taken: the add it came from (an index into the
// record's adds) and its entry.
struct SavedRow {
  size_t add = 0;
  package::FileEntry entry;

  bool operator==(const SavedRow&) const = default;
};

// The adds in their order, each with the removals made from its rows, and the rows.
struct FileListRecord {
  std::vector<ListAdd> adds;
  std::vector<SavedRow> rows;

  bool operator==(const FileListRecord&) const = default;
};

// Rows of one add are told apart by their relative names as the file system compares them,
// the letter case ignored; this is the key of a row by its add and name.
std::wstring RowKey(size_t add, std::wstring_view relativeName);

// The source folder of the rows an add makes: a picked file's folder with its "\", a scan
// root as it is.
std::wstring SourceFolderOf(const ListAdd& add);

}  // namespace builder
