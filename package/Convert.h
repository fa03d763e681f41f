#pragma once

#include <cstdint>
#include <string_view>

namespace package {

// A signed 32-bit integer as the launcher reads every number of setup.ini: leading blanks,
// an optional sign, then decimal digits or hexadecimal ones after "$", "x" or "0x".
// Anything else throws platform::ConvertError ("'%s' is not a valid integer value").
int32_t StrToInt(std::wstring_view text);

// A number in the user's number format (non-zero is true) or "True"/"False" in any letter
// case. Anything else throws platform::ConvertError ("'%s' is not a valid boolean value").
bool StrToBool(std::wstring_view text);

}  // namespace package
