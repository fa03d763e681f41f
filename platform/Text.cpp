#include "platform/Text.h"

namespace platform {

std::wstring DecimalText(int64_t value) {
  wchar_t digits[24];
  wchar_t* end = digits + 24;
  wchar_t* start = end;
  // In unsigned arithmetic, so that the most negative value has its magnitude too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    *--start = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--start = L'-';
  return std::wstring(start, end);
}

}  // namespace platform
