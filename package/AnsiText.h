#pragma once

#include <string>
#include <string_view>

#include "platform/Error.h"

namespace package {

// A text with characters that the system ANSI code page cannot hold.
class TextEncodingError : public platform::Error {
 public:
  explicit TextEncodingError(std::wstring_view text);
};

// The package files hold their texts in the system ANSI code page (CP_ACP); these are the
// only place where a text crosses that border.
std::string ToAnsi(std::wstring_view text);  // throws TextEncodingError, never writes "?"
void AppendAnsi(std::string& out, std::wstring_view text);
std::wstring FromAnsi(std::string_view bytes);
// Whether ToAnsi would take the text.
bool HasAnsiForm(std::wstring_view text);

}  // namespace package
