#include "builder/FileList.h"

#include <optional>

#include "builder/WindowsNames.h"
#include "package/Convert.h"
#include "package/Utf8.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/FolderScan.h"
#include "platform/Text.h"

namespace builder {
namespace {

// A pipe, a socket or a device is told as what it is: it was never opened.
std::wstring CannotOpen(platform::ErrorCode code) {
  switch (platform::CauseOf(code)) {
    case platform::Cause::NamedPipe:
    case platform::Cause::Socket:
    case platform::Cause::Device:
      return platform::CauseText(code);
    default:
      return L"не удаётся открыть: " + platform::CauseText(code);
  }
}

std::wstring CannotList(platform::ErrorCode code) {
  return L"не удаётся прочитать папку: " + platform::CauseText(code);
}

// A link that leads nowhere (POSIX; Windows lists none).
constexpr wchar_t kDangling[] = L"ссылка ведёт к файлу или папке, которых нет";

constexpr wchar_t kLoop[] =
    L"папка уже просматривается выше по пути (ссылка по кругу), её файлы не добавлены повторно";

// The system holds the name in bytes that are not UTF-8 (each shown as U+FFFD).
constexpr wchar_t kNotUtf8[] = L"имя записано не в кодировке UTF-8, файл по нему не открыть";

constexpr wchar_t kLoneSurrogate[] =
    L"в имени есть половина суррогатной пары UTF-16 без второй: такой знак нельзя записать "
    L"в установку";

constexpr wchar_t kCaseTwin[] =
    L"в папке есть ещё одно такое имя, другими буквами только по регистру, а Windows не "
    L"различает такие имена";

// Why an entry cannot go into a package that Windows unpacks; nullptr when it can.
const wchar_t* NameProblem(const platform::FolderEntry& found) {
  if (found.nameNotUtf8) return kNotUtf8;
  if (found.caseTwin) return kCaseTwin;
  return WindowsNameProblem(found.name);
}

}  // namespace

// One "Добавить папку": how names are cut, where rows and refusals go, and the chain of
// folders from the scan root down to the one being listed.
struct FileList::ScanState {
  struct Level {
    const std::wstring* path;  // lives in the Scan above this level
    std::optional<platform::FolderId> id = std::nullopt;
    bool identified = false;  // asked for, though it may be unknown
  };

  // Puts the folder on the chain, unless it is on it already or cannot be told apart.
  bool Enter(const std::wstring& path, bool link) {
    Level level{&path};
    // Only a link can bring the scan back to a folder above it, so only a link and the
    // folders below one are opened for their identity.
    if (link || links > 0) {
      platform::ErrorCode error = 0;
      level.id = platform::IdentifyFolder(path, error);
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
  bool OnChain(const platform::FolderId& id) {
    for (Level& level : chain) {
      if (!level.identified) {
        platform::ErrorCode error = 0;
        level.id = platform::IdentifyFolder(*level.path, error);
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
  // No package could hold the name: a lone surrogate has no form in UTF-8 nor in a code page.
  // Whether the rest fits the code page is the folder build's check, at "OK".
  if (!package::HasUtf8Form(relativeName)) {
    report.LeaveOut(path, kLoneSurrogate);
    return false;
  }
  entries_.push_back({std::move(relativeName), sourceFolder, platform::DecimalText(size)});
  rowAdds_.push_back(static_cast<uint32_t>(adds_.size() - 1));
  totalSize_ += size;
  return true;
}

void FileList::AddFile(const std::wstring& path, AddReport& report) {
  const size_t cut = path.find_last_of(L"\\/") + 1;  // 0 when there is no "\"
  if (const wchar_t* problem = WindowsNameProblem(std::wstring_view(path).substr(cut))) {
    report.LeaveOut(path, problem);
    return;
  }
  int64_t size = 0;
  platform::ErrorCode error = 0;
  // The row takes the name as given: the file may be spelled in other letter case on a disk
  // that tells them apart, where it is found as Windows finds it.
  bool several = false;
  if (!platform::MeasureFile(platform::FindIgnoringCase(path, several), size, error)) {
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
  const platform::ErrorCode stopped =
      platform::ListFolder(folder, [&](const platform::FolderEntry& found) {
        std::wstring path = prefix + found.name;
        if (const wchar_t* problem = NameProblem(found)) {
          state.report.LeaveOut(path, problem);
          return;
        }
        if (found.notAFile != 0) {
          state.report.LeaveOut(path, CannotOpen(found.notAFile));
          return;
        }
        if (found.folder) {
          if (state.Enter(path, found.link)) {
            Scan(path, state);
            state.Leave(found.link);
          }
          return;
        }
        int64_t size = found.size;
        // The listing gives a file link's own length, not that of the bytes the build reads.
        platform::ErrorCode error = 0;
        if (found.link && !platform::MeasureFile(path, size, error)) {
          const bool dangling = platform::CauseOf(error) == platform::Cause::FileNotFound;
          state.report.LeaveOut(path, dangling ? kDangling : CannotOpen(error));
          return;
        }
        if (Append(path, platform::PackageName(path.substr(state.cut)), state.scanRoot, size,
                   state.report))
          state.rowAdded();
      });
  if (stopped != 0) state.report.LeaveOut(folder, CannotList(stopped));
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
