#include "builder/ProjectPaths.h"

#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace builder {

using platform::IncludeTrailingBackslash;
using platform::IsPathSeparator;

ProjectPaths::ProjectPaths(const std::wstring& projectFile) {
  const std::wstring full = platform::FullPath(projectFile);
  const size_t cut = full.find_last_of(L"\\/");
  // A drive root keeps its "\".
  folder_ = full.substr(0, cut == 2 && platform::StartsWithDrive(full) ? 3 : cut);
}

std::wstring ProjectPaths::Stored(const std::wstring& path) const {
  if (platform::SameText(path, folder_)) return L".";
  const std::wstring prefix = IncludeTrailingBackslash(folder_);
  if (path.size() < prefix.size() ||
      !platform::SameText(std::wstring_view(path).substr(0, prefix.size()), prefix))
    return path;
  std::wstring below = path.substr(prefix.size());
  if (below.empty()) return L".\\";
  // "C:\Project\\x" would read back as the root's "\x".
  return IsPathSeparator(below.front()) ? path : below;
}

std::wstring ProjectPaths::Restored(const std::wstring& text) const {
  // A Windows path: a drive or a share is refused where the system has none.
  if (platform::IsWindowsFullPath(text)) return text;
  if (text.empty() || IsPathSeparator(text.front())) return platform::WithSystemSeparators(text);
  if (text == L".") return folder_;
  if (text == L".\\") return IncludeTrailingBackslash(folder_);
  return IncludeTrailingBackslash(folder_) + platform::WithSystemSeparators(text);
}

}  // namespace builder
