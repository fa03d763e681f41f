#include "platform/Text.h"

#include <windows.h>

namespace platform {

wchar_t DecimalSeparator() {
  static const wchar_t separator = [] {
    wchar_t text[8] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, text, 8) > 1) return text[0];
    return L'.';
  }();
  return separator;
}

std::string ToUtf8(std::wstring_view text) {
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
std::wstring LowerCased(std::wstring_view text) {
  return Mapped(text, LCMAP_LOWERCASE);
}

int CompareText(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) -
         CSTR_EQUAL;
}

}  // namespace platform
