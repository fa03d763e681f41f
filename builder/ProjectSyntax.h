#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "package/Font.h"

// The syntax of project files, which their writer and their reader share.
namespace builder {

// The format this version writes, and the newest it reads.
inline constexpr int kProjectFormat = 1;

// The words of a font's style, in the order they are written.
struct FontStyleWord {
  const wchar_t* word;
  bool package::Font::*flag;
};
inline constexpr FontStyleWord kFontStyleWords[] = {{L"Bold", &package::Font::bold},
                                                    {L"Italic", &package::Font::italic},
                                                    {L"Underline", &package::Font::underline},
                                                    {L"StrikeOut", &package::Font::strikeOut}};

// One value of a project file line, after "=". A value stands as it is unless it would not
// come back so: one that begins or ends with a blank or a tab, begins with a quote, or holds
// "|" or a control character stands in quotes, where \" \\ \t \r \n and \uXXXX stand for
// themselves.
std::wstring EncodeValue(std::wstring_view value);

// The value a line's text after "=" stands for: blanks and tabs around it do not count. On
// a quoted value that is not well formed, nothing, with the reason in `problem`.
std::optional<std::wstring> DecodeValue(std::wstring_view text, std::wstring& problem);

// The text without the blanks and tabs around it.
std::wstring_view TrimBlanks(std::wstring_view text);

}  // namespace builder
