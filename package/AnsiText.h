#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/Utf8.h"
#include "platform/Error.h"

namespace package {

// A text with characters that the system ANSI code page cannot hold, or, for UTF-8, with a
// lone surrogate.
class TextEncodingError : public platform::Error {
 public:
  explicit TextEncodingError(std::wstring_view text, TextEncoding encoding = TextEncoding::kAnsi);
};

// Appends the text in the encoding: in the code page in use, or as UTF-8. Throws
// TextEncodingError.
void AppendText(std::string& out, std::wstring_view text, TextEncoding encoding);

// The package files hold their texts in one code page: the system's ANSI code page (CP_ACP)
// unless a project names another. These are the only place where a text crosses that border.
// kSystemCodePage (0) for the system's; the number otherwise.
void UseCodePage(unsigned codePage);
// The number of the code page in use, as the messages name it.
unsigned CodePageNumber();

// The code pages a project may name: those that Windows and iconv read alike, byte for byte.
constexpr bool IsProjectCodePage(int64_t number) {
  return number == 874 || (number >= 1250 && number <= 1258);
}

// Puts a code page in use for as long as it lives, then the one before again.
class CodePageScope {
 public:
  explicit CodePageScope(unsigned codePage);
  ~CodePageScope();
  CodePageScope(const CodePageScope&) = delete;
  CodePageScope& operator=(const CodePageScope&) = delete;

 private:
  unsigned previous_;
};

std::string ToAnsi(std::wstring_view text);  // throws TextEncodingError, never writes "?"
void AppendAnsi(std::string& out, std::wstring_view text);
std::wstring FromAnsi(std::string_view bytes);
// Whether ToAnsi would take the text.
bool HasAnsiForm(std::wstring_view text);

}  // namespace package
