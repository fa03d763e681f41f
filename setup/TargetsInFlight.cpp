#include "setup/TargetsInFlight.h"

#include <windows.h>

#include "platform/FileSystem.h"

namespace setup {

std::wstring TargetsInFlight::KeyOf(const std::wstring& target) {
  std::wstring full = platform::FullPath(target);
  std::wstring key(full.size(), L'\0');
  // Without LCMAP_LINGUISTIC_CASING, the file system's own rules.
  if (!full.empty() && LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.data(),
                                     static_cast<int>(full.size()), key.data(),
                                     static_cast<int>(key.size()), nullptr, nullptr, 0) == 0)
    return full;
  return key;
}

int64_t TargetsInFlight::Blocking(const std::wstring& key) {
  if (entries_.empty()) return 0;
  // Each folder on the way, from the outermost, then the target itself.
  for (size_t end = key.find(L'\\');; end = key.find(L'\\', end + 1)) {
    level_.assign(key, 0, end);
    auto found = entries_.find(level_);
    if (found != entries_.end()) return found->second;
    if (end == std::wstring::npos) return 0;
  }
}

void TargetsInFlight::Add(std::wstring key, int64_t entry) {
  entries_[std::move(key)] = entry;
}

void TargetsInFlight::Remove(const std::wstring& key) {
  entries_.erase(key);
}

}  // namespace setup
