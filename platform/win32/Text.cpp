/*
 * Converts, compares and changes the case of text through Windows' own functions. Comparisons go
 * by code unit without regard to case and do not depend on the user's language; only the decimal
 * separator follows the user's settings.
 */
#include "platform/Text.h"

#include <windows.h>

namespace platform {

wchar_t DecimalSeparator() {
  // Asked once, so a setting changed later is not seen until the next start.
  static const wchar_t separator = [] {
    wchar_t text[8] = {};
    // The count includes the closing null, so "," gives 2 and an empty separator gives 1, which
    // falls back to the point.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, text, 8) > 1) return text[0];
    return L'.';
  }();
  return separator;
}

std::string ToUtf8(std::wstring_view text) {
  // WideCharToMultiByte treats a length of 0 as an error.
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

bool SameText(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

namespace {

std::wstring Mapped(std::wstring_view text, DWORD how) {
  // This mapping turns each unit into one unit, so a buffer of the same length is enough.
  std::wstring mapped(text.size(), L'\0');
  if (!text.empty())
    LCMapStringW(LOCALE_INVARIANT, how, text.data(), static_cast<int>(text.size()), mapped.data(),
                 static_cast<int>(mapped.size()));
  return mapped;
}

}  // namespace

std::wstring UpperCased(std::wstring_view text) {
  return Mapped(text, LCMAP_UPPERCASE);
}

// CharLowerBuffW's own table, from kernel32: the console build imports nothing of user32.
// The names of setup.ini are ASCII, which needs no call of the system.
std::wstring LowerCased(std::wstring_view text) {
  std::wstring lower(text);
  for (wchar_t& c : lower) {
    // Starts again from the untouched text, so the letters already lowered do no harm.
    if (c >= 0x80) return Mapped(text, LCMAP_LOWERCASE);
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 0x20);
  }
  return lower;
}

int CompareText(std::wstring_view a, std::wstring_view b) {
  // The results 1, 2 and 3 for less, equal and greater become -1, 0 and 1.
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) -
         CSTR_EQUAL;
}

}  // namespace platform
