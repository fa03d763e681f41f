#pragma once

#include "ui/Font.h"

namespace builder {

// The words of a memo font's style in a project file, in the order they are written.
struct FontStyleWord {
  const wchar_t* word;
  bool ui::Font::*flag;
};
inline constexpr FontStyleWord kFontStyleWords[] = {{L"Bold", &ui::Font::bold},
                                                    {L"Italic", &ui::Font::italic},
                                                    {L"Underline", &ui::Font::underline},
                                                    {L"StrikeOut", &ui::Font::strikeOut}};

}  // namespace builder
