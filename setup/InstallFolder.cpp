#include "setup/InstallFolder.h"

#include <windows.h>

#include "platform/FileSystem.h"

namespace setup {
namespace {

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool IsDrive(std::wstring_view level) {
  if (level.size() < 2 || level[1] != L':') return false;
  wchar_t letter = static_cast<wchar_t>(level[0] | 0x20);
  return letter >= L'a' && letter <= L'z';
}

// The system takes these names as devices whatever extension follows, and ignores blanks
// before the extension.
bool IsDevice(std::wstring_view level) {
  std::wstring_view base = level.substr(0, level.find_first_of(L".:"));
  while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
  for (std::wstring_view device : {L"CON", L"PRN", L"AUX", L"NUL"})
    if (EqualsIgnoreCase(base, device)) return true;
  if (base.size() != 4 || base[3] < L'1' || base[3] > L'9') return false;
  return EqualsIgnoreCase(base.substr(0, 3), L"COM") || EqualsIgnoreCase(base.substr(0, 3), L"LPT");
}

}  // namespace

RefusedNameError::RefusedNameError(std::wstring_view name)
    : Error(L"Недопустимое имя файла в пакете установки: \"" + std::wstring(name) +
            L"\". Файлы устанавливаются только внутри выбранной папки.") {}

bool IsAllowedRelativeName(std::wstring_view name) {
  if (name.empty() || IsSeparator(name[0])) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::wstring_view level = name.substr(start, end - start);
    if (level == L".." || IsDrive(level) || IsDevice(level)) return false;
    start = end + 1;
  }
  return true;
}

InstallFolder::InstallFolder(std::wstring_view folderText)
    : folder_(platform::IncludeTrailingBackslash(folderText)),
      fullFolder_(platform::IncludeTrailingBackslash(platform::FullPath(folder_))) {}

std::wstring InstallFolder::TargetOf(std::wstring_view relativeName) const {
  if (!IsAllowedRelativeName(relativeName)) throw RefusedNameError(relativeName);
  std::wstring target = folder_;
  target += relativeName;
  // The name rules already keep a target inside; this catches whatever the system's own
  // resolution of a path would still do with it.
  std::wstring full = platform::FullPath(target);
  if (full.size() <= fullFolder_.size() ||
      !EqualsIgnoreCase(std::wstring_view(full).substr(0, fullFolder_.size()), fullFolder_))
    throw RefusedNameError(relativeName);
  return target;
}

}  // namespace setup
