#include "builder/FileList.h"

#include <windows.h>

#include "package/AnsiText.h"
#include "package/Convert.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Handle.h"
#include "platform/Text.h"

namespace builder {
namespace {

// Owns a FindFirstFileExW search.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

bool IsDotName(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

std::wstring CannotOpen(DWORD code) {
  return L"не удаётся открыть: " + platform::SystemMessage(code);
}

std::wstring CannotList(DWORD code) {
  return L"не удаётся прочитать папку: " + platform::SystemMessage(code);
}

// The length of a file opened as the build will open it, or the error that prevents that.
bool MeasureFile(const std::wstring& path, int64_t& size, DWORD& error) {
  platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER length;
  if (!file || !GetFileSizeEx(file.Get(), &length)) {
    error = GetLastError();
    return false;
  }
  size = length.QuadPart;
  return true;
}

}  // namespace

void AddReport::LeaveOut(std::wstring path, std::wstring reason) {
  items_.push_back({std::move(path), std::move(reason)});
}

std::wstring AddReport::Message() const {
  std::wstring text = L"Эти файлы не добавлены в список:";
  for (size_t i = 0; i < items_.size() && i < kShownItems; ++i)
    text += L"\r" + items_[i].path + L" - " + items_[i].reason;
  if (items_.size() > kShownItems)
    text += L"\rи ещё " + std::to_wstring(items_.size() - kShownItems);
  return text;
}

bool FileList::Append(const std::wstring& path, std::wstring relativeName,
                      const std::wstring& sourceFolder, int64_t size, AddReport& report) {
  if (size > kMaxFileSize) {
    report.LeaveOut(path, L"размер " + std::to_wstring(size) +
                              L" байт, а в установку помещаются файлы до 2147483647 байт");
    return false;
  }
  // setup.ini could not hold the name without changing it.
  if (!package::HasAnsiForm(relativeName)) {
    report.LeaveOut(path, L"в имени есть знаки, которых нет в кодовой странице Windows " +
                              std::to_wstring(GetACP()));
    return false;
  }
  entries_.push_back({std::move(relativeName), sourceFolder, std::to_wstring(size)});
  rowAdds_.push_back(static_cast<uint32_t>(adds_.size() - 1));
  totalSize_ += size;
  return true;
}

void FileList::AddFile(const std::wstring& path, AddReport& report) {
  const size_t cut = path.find_last_of(L'\\') + 1;  // 0 when there is no "\"
  int64_t size = 0;
  DWORD error = 0;
  if (!MeasureFile(path, size, error)) {
    report.LeaveOut(path, CannotOpen(error));
    return;
  }
  // A pick that added nothing is no part of how the list was made.
  adds_.push_back({AddKind::File, path, {}});
  if (!Append(path, path.substr(cut), path.substr(0, cut), size, report)) adds_.pop_back();
}

void FileList::ScanFolder(const std::wstring& folder, const std::wstring& scanRoot,
                          AddReport& report, const RowAdded& rowAdded) {
  // Kept even when empty today: the folder may hold files at the next release.
  adds_.push_back({AddKind::Folder, scanRoot, {}});
  Scan(folder, scanRoot, platform::IncludeTrailingBackslash(scanRoot).size(), report, rowAdded);
}

void FileList::AddFolder(const std::wstring& scanRoot, AddReport& report,
                         const RowAdded& rowAdded) {
  std::wstring folder = scanRoot;
  if (folder.size() > 1 && platform::IsPathSeparator(folder.back())) folder.pop_back();
  ScanFolder(folder, scanRoot, report, rowAdded);
}

void FileList::Scan(const std::wstring& folder, const std::wstring& scanRoot, size_t cut,
                    AddReport& report, const RowAdded& rowAdded) {
  const std::wstring prefix = platform::IncludeTrailingBackslash(folder);
  WIN32_FIND_DATAW found;
  FindHandle search(FindFirstFileExW((prefix + L"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!search.Valid()) {
    // A drive root has no "." entry: an empty one finds nothing at all.
    if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND)
      report.LeaveOut(folder, CannotList(error));
    return;
  }
  do {
    if (IsDotName(found.cFileName)) continue;
    std::wstring path = prefix + found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A junction or directory link may lead back up the tree.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        report.LeaveOut(path, L"ссылка на другую папку, её файлы не добавлены");
      else
        Scan(path, scanRoot, cut, report, rowAdded);
      continue;
    }
    const int64_t size = (static_cast<int64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    if (Append(path, path.substr(cut), scanRoot, size, report)) rowAdded();
  } while (FindNextFileW(search.Get(), &found));
  if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES)
    report.LeaveOut(folder, CannotList(error));
}

void FileList::Remove(const std::vector<int>& rows) {
  if (rows.empty()) return;
  RecordRemovals(rows);
  Erase(rows);
}

void FileList::Erase(const std::vector<int>& rows) {
  size_t next = 0;  // into rows
  size_t kept = 0;
  for (size_t row = 0; row < entries_.size(); ++row) {
    if (next < rows.size() && static_cast<size_t>(rows[next]) == row) {
      totalSize_ -= package::StrToInt(entries_[row].sizeText);
      ++next;
      continue;
    }
    if (kept != row) {
      entries_[kept] = std::move(entries_[row]);
      rowAdds_[kept] = rowAdds_[row];
    }
    ++kept;
  }
  entries_.resize(kept);
  rowAdds_.resize(kept);
}

void FileList::Clear() {
  entries_.clear();
  rowAdds_.clear();
  adds_.clear();
  totalSize_ = 0;
}

}  // namespace builder
