#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A number as the programs show and store it: plain decimal, a minus sign when negative, no
// digit grouping. (std::to_wstring would bring in the C library's whole wide printf.)
std::wstring DecimalText(int64_t value);

// The user's decimal separator, read once as the programs read their locale at start; "."
// on POSIX, where the programs keep the C locale's numbers.
wchar_t DecimalSeparator();

// UTF-8, as our logs, project files and redirected console output carry text.
std::string ToUtf8(std::wstring_view text);

// Equal when the letter case is ignored, as the file system compares names.
bool SameText(std::wstring_view a, std::wstring_view b);

// Below zero, zero or above zero as `a` sorts before, with or after `b` when both are upper
// cased and compared by their UTF-16 units: the order of CompareStringOrdinal ignoring case.
int CompareText(std::wstring_view a, std::wstring_view b);

// The text in upper case, as the file system folds names when it compares them (SameText).
std::wstring UpperCased(std::wstring_view text);

// The text in lower case, one UTF-16 unit for one, as Windows lowers a text whatever the
// user's language (CharLowerBuffW).
std::wstring LowerCased(std::wstring_view text);

// What our own texts take for blanks: a blank and a tab.
inline constexpr wchar_t kBlanks[] = L" \t";
inline bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

// The text without the characters of `blanks` before and after it; of a text of blanks
// alone, the empty view at its end.
inline std::wstring_view Trimmed(std::wstring_view text, std::wstring_view blanks = kBlanks) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::wstring_view::npos) return text.substr(text.size());
  return text.substr(first, text.find_last_not_of(blanks) + 1 - first);
}

// Whether the text ends in `end`, the letter case ignored.
inline bool EndsWithText(std::wstring_view text, std::wstring_view end) {
  return text.size() >= end.size() && SameText(text.substr(text.size() - end.size()), end);
}

// "\" and "/" both separate the levels of a path on Windows.
inline bool IsPathSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// The folder part of a path with its "\" ("C:\Docs\" of "C:\Docs\a.txt"); empty without one.
inline std::wstring FolderOf(std::wstring_view path) {
  return std::wstring(path.substr(0, path.find_last_of(L"\\/") + 1));
}

// Whether the text begins with a drive: a letter and a colon.
inline bool StartsWithDrive(std::wstring_view path) {
  if (path.size() < 2 || path[1] != L':') return false;
  const wchar_t letter = static_cast<wchar_t>(path[0] | 0x20);
  return letter >= L'a' && letter <= L'z';
}

// Appends one UTF-16 code unit, as an escape gives it. Where wchar_t holds whole characters
// (POSIX), a low surrogate after a high one joins it into the one character of the pair; on
// Windows the units stand as they are.
inline void AppendUtf16Unit(std::wstring& text, wchar_t unit) {
  if constexpr (sizeof(wchar_t) == 4) {
    if (unit >= 0xDC00 && unit <= 0xDFFF && !text.empty() && text.back() >= 0xD800 &&
        text.back() <= 0xDBFF) {
      text.back() =
          static_cast<wchar_t>(0x10000 + ((text.back() - 0xD800) << 10) + (unit - 0xDC00));
      return;
    }
  }
  text += unit;
}

// Whether the text is a full path of Windows: a drive letter and ":", or "\\server\share".
inline bool IsWindowsFullPath(std::wstring_view path) {
  return StartsWithDrive(path) ||
         (path.size() > 1 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]));
}

}  // namespace platform
