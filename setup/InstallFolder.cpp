#include "setup/InstallFolder.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace setup {
namespace {

using platform::IsPathSeparator;
using platform::SameText;

// The system takes these names as devices whatever extension follows, and ignores blanks
// before the extension.
bool IsDevice(std::wstring_view level) {
  std::wstring_view base = level.substr(0, level.find_first_of(L".:"));
  while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
  for (std::wstring_view device : {L"CON", L"PRN", L"AUX", L"NUL"})
    if (SameText(base, device)) return true;
  if (base.size() != 4 || base[3] < L'1' || base[3] > L'9') return false;
  return SameText(base.substr(0, 3), L"COM") || SameText(base.substr(0, 3), L"LPT");
}

}  // namespace

RefusedNameError::RefusedNameError(std::wstring_view name)
    : Error(L"Недопустимое имя файла в пакете установки: \"" + std::wstring(name) +
            L"\". Файлы устанавливаются только внутри выбранной папки.") {}

bool IsAllowedRelativeName(std::wstring_view name) {
  if (name.empty() || IsPathSeparator(name[0])) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsPathSeparator(name[end])) ++end;
    std::wstring_view level = name.substr(start, end - start);
    if (level == L".." || platform::StartsWithDrive(level) || IsDevice(level)) return false;
    start = end + 1;
  }
  return true;
}

std::wstring_view ShareOf(std::wstring_view folderText) {
  if (!folderText.starts_with(L"\\\\")) return {};
  const size_t serverEnd = folderText.find(L'\\', 2);
  if (serverEnd == std::wstring_view::npos || serverEnd == 2) return {};
  const std::wstring_view server = folderText.substr(2, serverEnd - 2);
  // Device and literal paths, not servers.
  if (server == L"?" || server == L".") return {};
  const size_t shareEnd = std::min(folderText.find(L'\\', serverEnd + 1), folderText.size());
  if (shareEnd == serverEnd + 1) return {};
  return folderText.substr(0, shareEnd);
}

bool IsFullFolderPath(std::wstring_view folderText) {
  if (platform::StartsWithDrive(folderText))
    return folderText.size() > 2 && IsPathSeparator(folderText[2]);
  return !ShareOf(folderText).empty();
}

InstallFolder::InstallFolder(std::wstring_view folderText)
    : folder_(platform::IncludeTrailingBackslash(folderText)),
      fullFolder_(platform::IncludeTrailingBackslash(platform::FullPath(folder_))) {}

std::wstring InstallFolder::TargetOf(std::wstring_view relativeName) const {
  // The folder itself: its create then fails with the system's reason, naming the path.
  if (relativeName.empty()) return folder_;
  if (!IsAllowedRelativeName(relativeName)) throw RefusedNameError(relativeName);
  std::wstring target = folder_;
  target += relativeName;
  // The name rules already keep a target inside; this catches whatever the system's own
  // resolution of a path would still do with it.
  std::wstring full = platform::FullPath(target);
  if (full.size() <= fullFolder_.size() ||
      !SameText(std::wstring_view(full).substr(0, fullFolder_.size()), fullFolder_))
    throw RefusedNameError(relativeName);
  return target;
}

}  // namespace setup
