#pragma once

#include <cstdint>
#include <string>

#include "package/ColorValue.h"

namespace package {

// RUSSIAN_CHARSET, the character set of the forms' fonts.
inline constexpr uint8_t kRussianCharset = 204;

// A font as the forms describe it: face, size in points, style, character set, colour. The
// window draws with it; a project keeps it; setup.ini keeps its name, size and colour.
struct FontValue {
  std::wstring name = L"MS Sans Serif";
  int size = 8;  // points
  ColorValue color = kWindowText;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  uint8_t charset = kRussianCharset;

  bool operator==(const FontValue&) const = default;
};

}  // namespace package
