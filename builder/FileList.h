#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "builder/FileListRecord.h"
#include "package/FileEntry.h"

namespace builder {

// The files and folders that one add could not take, told to the author in one message
// when the add is done.
class AddReport {
 public:
  void LeaveOut(std::wstring path, std::wstring reason);
  bool Empty() const { return items_.empty(); }
  size_t Count() const { return items_.size(); }
  // One line per item, the first kShownItems of them, then "и ещё N".
  std::wstring Message() const;

  static constexpr size_t kShownItems = 15;

 private:
  struct Item {
    std::wstring path;
    std::wstring reason;
  };
  std::vector<Item> items_;
};

// The files of the package: the rows of the builder's list view, which shows them from here,
// in the order they were added. Nothing is compared: a file may stand in it several times.
// It keeps the record of how it was made: every add, and the rows removed since.
class FileList {
 public:
  // Called after each appended row; the window brings its view up to date there and services
  // the message queue.
  using RowAdded = std::function<void()>;

  int EntryCount() const { return static_cast<int>(entries_.size()); }
  // The sum of all sizes, kept as rows come and go.
  int64_t TotalSize() const { return totalSize_; }
  const std::vector<package::FileEntry>& Entries() const& { return entries_; }
  // The rows of a list that is done with, without copying each.
  std::vector<package::FileEntry> Entries() && { return std::move(entries_); }
  const package::FileEntry& Entry(int row) const { return entries_[static_cast<size_t>(row)]; }

  // A file picked in the open dialog or named by a project: its bare name as given below the
  // folder that holds it, measured by opening it without sharing (on POSIX, found ignoring the
  // letter case as Windows finds it). A file that cannot be opened, that is no file (a pipe,
  // a socket, a device: never opened), that is too large for an entry or whose name holds a
  // lone surrogate (no package can hold it) goes into the report instead. Names outside the
  // package's code page are kept: the folder build refuses them.
  void AddFile(const std::wstring& path, AddReport& report);

  // Every file of `folder` and, depth first in the order the enumeration reports them, of its
  // sub-folders, hidden and system files included; each named below `scanRoot`, which is
  // also its source folder. Directory links and junctions are followed like folders, each
  // file named by the way it was reached; a file link is measured by opening it, as a picked
  // file. Folders that cannot be listed, a folder that is already being listed further up
  // (a link leading back), and on POSIX pipes, sockets and devices (never opened) and links
  // that lead nowhere go into the report.
  void ScanFolder(const std::wstring& folder, const std::wstring& scanRoot, AddReport& report,
                  const RowAdded& rowAdded);
  // "Добавить папку" of the folder the browser returned: its files named below it, a drive
  // root "E:\" scanned as "E:".
  void AddFolder(const std::wstring& scanRoot, AddReport& report, const RowAdded& rowAdded);

  // Removes the rows with these numbers, given in ascending order, and records them.
  void Remove(const std::vector<int>& rows);
  // Empties the list and its record.
  void Clear();

  // The adds in their order with their removals, and the rows. A picked file whose row was
  // removed is left out: repeating it could add nothing.
  FileListRecord Record() const;
  const std::vector<ListAdd>& Adds() const { return adds_; }
  // The add that made a row: an index into Adds().
  size_t AddOf(int row) const { return rowAdds_[static_cast<size_t>(row)]; }
  // Repeats on the rows of the last add the removals an earlier record made from it, and
  // keeps them in the record, also those that find no row today.
  void RemoveAgain(const std::vector<RemovedRow>& removed);

  // An entry holds its size as a signed 32-bit number.
  static constexpr int64_t kMaxFileSize = 2147483647;

 private:
  bool Append(const std::wstring& path, std::wstring relativeName, const std::wstring& sourceFolder,
              int64_t size, AddReport& report);
  // Takes out the rows with these numbers, ascending, leaving the record alone.
  void Erase(const std::vector<int>& rows);
  void RecordRemovals(const std::vector<int>& rows);
  struct ScanState;
  void Scan(const std::wstring& folder, ScanState& state);

  std::vector<package::FileEntry> entries_;
  std::vector<uint32_t> rowAdds_;  // per row, its add: an index into adds_
  std::vector<ListAdd> adds_;
  int64_t totalSize_ = 0;
};

}  // namespace builder
