#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/FileStream.h"

namespace package {

using Lines = std::vector<std::wstring>;

// Saves lines joined by CR LF, with no line break after the last one and no byte-order mark,
// in the system ANSI code page. Throws FileCreateError, FileWriteError, TextEncodingError.
void SaveLines(const std::wstring& path, const Lines& lines);
// The bytes SaveLines writes. Throws TextEncodingError.
std::string LinesText(const Lines& lines);

// Loads a text file as lines: a lone CR, a lone LF and CR LF each end a line, and the text
// ends at the first NUL. Throws FileOpenError, FileReadError.
Lines LoadLines(const std::wstring& path,
                platform::Sharing sharing = platform::Sharing::Exclusive);
// The lines of a text file's bytes already in memory, as LoadLines reads them.
Lines LinesOfBytes(std::string_view bytes);
// The same split of a text already in memory.
Lines SplitLines(std::wstring_view text);

}  // namespace package
