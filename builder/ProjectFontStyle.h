#pragma once

#include "package/Font.h"

namespace builder {

// The words of a memo font's style in a project file, in the order they are written.
struct FontStyleWord {
  const wchar_t* word;
  bool package::Font::*flag;
};
inline constexpr FontStyleWord kFontStyleWords[] = {{L"Bold", &package::Font::bold},
                                                    {L"Italic", &package::Font::italic},
                                                    {L"Underline", &package::Font::underline},
                                                    {L"StrikeOut", &package::Font::strikeOut}};

}  // namespace builder
