#pragma once

#include "package/FontValue.h"

namespace builder {

// The words of a memo font's style in a project file, in the order they are written.
struct FontStyleWord {
  const wchar_t* word;
  bool package::FontValue::*flag;
};
inline constexpr FontStyleWord kFontStyleWords[] = {{L"Bold", &package::FontValue::bold},
                                                    {L"Italic", &package::FontValue::italic},
                                                    {L"Underline", &package::FontValue::underline},
                                                    {L"StrikeOut", &package::FontValue::strikeOut}};

}  // namespace builder
