#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "package/Utf8.h"
#include "platform/FileStream.h"

namespace package {

using Lines = std::vector<std::wstring>;

// Saves lines joined by CR LF, with no line break after the last one and no byte-order mark,
// in the system ANSI code page. Throws FileCreateError, FileWriteError, TextEncodingError.
void SaveLines(const std::wstring& path, const Lines& lines);
// The bytes SaveLines writes, or the same in UTF-8. Throws TextEncodingError.
std::string LinesText(const Lines& lines, TextEncoding encoding = TextEncoding::kAnsi);

// Loads a text file as lines: a lone CR, a lone LF and CR LF each end a line, and the text
// ends at the first NUL. Throws FileOpenError, FileReadError.
Lines LoadLines(const std::wstring& path, platform::Sharing sharing = platform::Sharing::Exclusive);
// The lines of a text file's bytes already in memory, as LoadLines reads them, or the same of
// UTF-8 that IsUtf8 took.
Lines LinesOfBytes(std::string_view bytes, TextEncoding encoding = TextEncoding::kAnsi);
// The same split of a text already in memory.
Lines SplitLines(std::wstring_view text);

// The text of a file's bytes, as an author's editor may have saved it: after the byte-order
// mark of UTF-8, UTF-16 LE or UTF-16 BE in that encoding; without one as UTF-8 when the bytes
// are valid UTF-8 and not all below 128 (a Windows-1251 text practically never is); any other
// file in the system ANSI code page. The text ends at the first NUL.
std::wstring DecodeText(std::string_view bytes);
// Loads a text that the author brings into the builder as lines, split as LoadLines splits
// them, its encoding found by DecodeText. Throws FileOpenError, FileReadError.
Lines LoadAuthorLines(const std::wstring& path);

}  // namespace package
