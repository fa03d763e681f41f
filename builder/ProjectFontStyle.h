#pragma once

#include "package/FontSpec.h"

namespace builder {

// The words of a memo font's style in a project file, in the order they are written.
struct FontStyleWord {
  const wchar_t* word;
  bool package::FontSpec::*flag;
};
inline constexpr FontStyleWord kFontStyleWords[] = {{L"Bold", &package::FontSpec::bold},
                                                    {L"Italic", &package::FontSpec::italic},
                                                    {L"Underline", &package::FontSpec::underline},
                                                    {L"StrikeOut", &package::FontSpec::strikeOut}};

}  // namespace builder
