#include "builder/FileList.h"

#include <windows.h>

#include <optional>

#include "package/AnsiText.h"
#include "package/Convert.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Handle.h"
#include "platform/SystemPath.h"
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

constexpr wchar_t kLoop[] =
    L"папка уже просматривается выше по пути (ссылка по кругу), её файлы не добавлены повторно";

// The length of a file opened as the build will open it, or the error that prevents that.
bool MeasureFile(const std::wstring& path, int64_t& size, DWORD& error) {
  platform::UniqueHandle file(CreateFileW(platform::SystemPath(path).c_str(), GENERIC_READ, 0,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER length;
  if (!file || !GetFileSizeEx(file.Get(), &length)) {
    error = GetLastError();
    return false;
  }
  size = length.QuadPart;
  return true;
}

// Two paths lead to one folder when volume and file index agree.
struct FolderId {
  DWORD volume = 0;
  uint64_t index = 0;
  bool operator==(const FolderId&) const = default;
};

// The folder that `path` leads to, links followed.
std::optional<FolderId> IdentifyFolder(const std::wstring& path, DWORD& error) {
  platform::UniqueHandle folder(
      CreateFileW(platform::SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!folder || !GetFileInformationByHandle(folder.Get(), &info)) {
    error = GetLastError();
    return std::nullopt;
  }
  return FolderId{info.dwVolumeSerialNumber,
                  (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

// One "Добавить папку": how names are cut, where rows and refusals go, and the chain of
// folders from the scan root down to the one being listed.
struct FileList::ScanState {
  struct Level {
    const std::wstring* path;  // lives in the Scan above this level
    std::optional<FolderId> id = std::nullopt;
    bool identified = false;  // asked for, though it may be unknown
  };

  // Puts the folder on the chain, unless it is on it already or cannot be told apart.
  bool Enter(const std::wstring& path, bool link) {
    Level level{&path};
    // Only a link can bring the scan back to a folder above it, so only a link and the
    // folders below one are opened for their identity.
    if (link || links > 0) {
      DWORD error = 0;
      level.id = IdentifyFolder(path, error);
      level.identified = true;
      if (!level.id) {
        report.LeaveOut(path, CannotOpen(error));
        return false;
      }
      if (OnChain(*level.id)) {
        report.LeaveOut(path, kLoop);
        return false;
      }
    }
    chain.push_back(level);
    links += link ? 1 : 0;
    return true;
  }
  void Leave(bool link) {
    chain.pop_back();
    links -= link ? 1 : 0;
  }

  // The folders above the first link are identified the first time a link needs them.
  bool OnChain(const FolderId& id) {
    for (Level& level : chain) {
      if (!level.identified) {
        DWORD error = 0;
        level.id = IdentifyFolder(*level.path, error);
        level.identified = true;
      }
      if (level.id == id) return true;
    }
    return false;
  }

  const std::wstring& scanRoot;
  const size_t cut;  // the length of the scan root with its "\"
  AddReport& report;
  const RowAdded& rowAdded;
  std::vector<Level> chain;
  int links = 0;  // followed links on the chain
};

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
  // "E:" of a drive root would name the drive's current folder when opened.
  const std::wstring root = platform::IncludeTrailingBackslash(folder);
  ScanState state{.scanRoot = scanRoot,
                  .cut = platform::IncludeTrailingBackslash(scanRoot).size(),
                  .report = report,
                  .rowAdded = rowAdded,
                  .chain = {{&root}}};
  Scan(folder, state);
}

void FileList::AddFolder(const std::wstring& scanRoot, AddReport& report,
                         const RowAdded& rowAdded) {
  std::wstring folder = scanRoot;
  if (folder.size() > 1 && platform::IsPathSeparator(folder.back())) folder.pop_back();
  ScanFolder(folder, scanRoot, report, rowAdded);
}

void FileList::Scan(const std::wstring& folder, ScanState& state) {
  const std::wstring prefix = platform::IncludeTrailingBackslash(folder);
  WIN32_FIND_DATAW found;
  FindHandle search(FindFirstFileExW(platform::SystemPath(prefix + L"*").c_str(), FindExInfoBasic,
                                     &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
  if (!search.Valid()) {
    // A drive root has no "." entry: an empty one finds nothing at all.
    if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND)
      state.report.LeaveOut(folder, CannotList(error));
    return;
  }
  do {
    if (IsDotName(found.cFileName)) continue;
    std::wstring path = prefix + found.cFileName;
    const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (state.Enter(path, link)) {
        Scan(path, state);
        state.Leave(link);
      }
      continue;
    }
    int64_t size = (static_cast<int64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    // The enumeration gives a file link's own length, not that of the bytes the build reads.
    DWORD error = 0;
    if (link && !MeasureFile(path, size, error)) {
      state.report.LeaveOut(path, CannotOpen(error));
      continue;
    }
    if (Append(path, path.substr(state.cut), state.scanRoot, size, state.report)) state.rowAdded();
  } while (FindNextFileW(search.Get(), &found));
  if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES)
    state.report.LeaveOut(folder, CannotList(error));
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
