/*
 * Maps the upper-cased full path of each file being written to its entry number, and finds there
 * what a new file must wait for. The keys given to Blocking, Add and Remove have to come from
 * KeyOf, or two spellings of one path would not meet. Zero stands for no entry, so entry numbers
 * must not be zero. Nothing here locks; the caller keeps the calls apart.
 */
#include "setup/TargetsInFlight.h"

#include <windows.h>

#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace setup {
namespace {

// "PROGRA~1", "DOKUM~12.TXT": a base of at most 8 characters that ends in a "~" and digits
// after at least one other, then at most one "." and 3 more.
bool IsShortLevel(std::wstring_view level) {
  const size_t dot = std::min(level.find(L'.'), level.size());
  const std::wstring_view base = level.substr(0, dot);
  // Clamped because without a dot the start would lie past the end, where substr throws:
  // "PROGRA~1" gives dot 8 and an empty extension.
  const std::wstring_view extension = level.substr(std::min(dot + 1, level.size()));
  if (base.size() > 8 || extension.size() > 3 || extension.find(L'.') != extension.npos)
    return false;
  const size_t tilde = base.find_last_of(L'~');
  if (tilde == base.npos || tilde == 0 || tilde + 1 == base.size()) return false;
  return std::all_of(base.begin() + static_cast<ptrdiff_t>(tilde) + 1, base.end(),
                     [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

}  // namespace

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

bool TargetsInFlight::HasShortLevel(std::wstring_view name) {
  for (size_t start = 0; start <= name.size();) {
    size_t end = start;
    while (end < name.size() && !platform::IsPathSeparator(name[end])) ++end;
    if (IsShortLevel(name.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

int64_t TargetsInFlight::Blocking(const std::wstring& key, bool shortName) {
  if (entries_.empty()) return 0;
  // Which entry is named does not matter: once it is gone, the next call names another, until the
  // map is empty.
  if (shortName) return entries_.begin()->second;
  if (shortEntry_ != 0) return shortEntry_;
  // Each folder on the way, from the outermost, then the target itself.
  for (size_t end = key.find(L'\\');; end = key.find(L'\\', end + 1)) {
    // For C:\A\B.TXT the keys tried are C:, then C:\A and, with end at npos, the whole path.
    level_.assign(key, 0, end);
    auto found = entries_.find(level_);
    if (found != entries_.end()) return found->second;
    if (end == std::wstring::npos) return 0;
  }
}

void TargetsInFlight::Add(std::wstring key, int64_t entry, bool shortName) {
  entries_[std::move(key)] = entry;
  if (shortName) shortEntry_ = entry;
}

void TargetsInFlight::Remove(const std::wstring& key) {
  const auto found = entries_.find(key);
  if (found == entries_.end()) return;
  if (found->second == shortEntry_) shortEntry_ = 0;
  entries_.erase(found);
}

}  // namespace setup
