#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace package {

// How a part of a package holds its texts: in the ANSI code page (the folder package and
// format 1 of the one file), or in UTF-8 (format 2 of the one file).
enum class TextEncoding { kAnsi, kUtf8 };

// The number of UTF-8 among the Windows code pages, as format 2's header names its encoding.
inline constexpr uint32_t kUtf8CodePage = 65001;

// Whether the bytes are UTF-8 and nothing else: no overlong form (C0 AE for "."), no encoded
// surrogate, nothing past U+10FFFF, no sequence cut short.
bool IsUtf8(std::string_view bytes);

// Appends the text as UTF-8; false, with `out` as it was, when it holds a lone surrogate,
// which has no UTF-8 form. A pair of surrogates is one character wherever it stands.
bool AppendUtf8(std::string& out, std::wstring_view text);
// Whether AppendUtf8 would take the text.
bool HasUtf8Form(std::wstring_view text);

// The text of bytes that IsUtf8 took.
std::wstring FromUtf8(std::string_view bytes);

// The text's bytes in that encoding, as the launcher reads a part of its package.
std::wstring TextOf(std::string_view bytes, TextEncoding encoding);

// How many of the text's wchar_t make at most `units` UTF-16 units, without cutting a
// surrogate pair: where wchar_t holds whole characters (POSIX), one past U+FFFF counts two.
size_t Utf16Prefix(std::wstring_view text, size_t units);

}  // namespace package
