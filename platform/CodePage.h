#pragma once

#include <string>
#include <string_view>

namespace platform {

// Windows code pages by number; 0 is the system's ANSI code page (CP_ACP).
inline constexpr unsigned kSystemCodePage = 0;

// The number of the system's ANSI code page: GetACP() on Windows; 1251 on POSIX, which has
// none.
unsigned SystemCodePage();

// Appends the text in the code page, every character as its own byte form (no best fit, no
// "?"); false, with `out` as it was, when a character has none.
bool AppendInCodePage(unsigned codePage, std::wstring_view text, std::string& out);
// Whether AppendInCodePage would take the text.
bool HasCodePageForm(unsigned codePage, std::wstring_view text);
// Bytes of the code page as text, as MultiByteToWideChar reads them.
std::wstring FromCodePage(unsigned codePage, std::string_view bytes);
// UTF-8 as text; false when the bytes are not valid UTF-8.
bool FromUtf8(std::string_view bytes, std::wstring& text);
// The same, each wrong sequence read as U+FFFD.
std::wstring FromUtf8Lossy(std::string_view bytes);

}  // namespace platform
