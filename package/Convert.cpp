#include "package/Convert.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/Error.h"
#include "platform/Text.h"

namespace package {
namespace {

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// A floating-point number in the user's format: blanks around it, optional sign, digits
// with at most one decimal separator, an optional exponent.
bool TryStrToFloat(std::wstring_view text, double& value) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == L' ') ++i;
  while (n > i && text[n - 1] == L' ') --n;
  std::string plain;  // the C form for atof
  if (i < n && (text[i] == L'+' || text[i] == L'-')) plain += static_cast<char>(text[i++]);
  bool digits = false;
  for (; i < n && text[i] >= L'0' && text[i] <= L'9'; ++i, digits = true)
    plain += static_cast<char>(text[i]);
  if (i < n && text[i] == platform::DecimalSeparator()) {
    plain += '.';
    for (++i; i < n && text[i] >= L'0' && text[i] <= L'9'; ++i, digits = true)
      plain += static_cast<char>(text[i]);
  }
  if (!digits) return false;
  if (i < n && (text[i] == L'e' || text[i] == L'E')) {
    plain += 'e';
    ++i;
    if (i < n && (text[i] == L'+' || text[i] == L'-')) plain += static_cast<char>(text[i++]);
    bool exponent = false;
    for (; i < n && text[i] >= L'0' && text[i] <= L'9'; ++i, exponent = true)
      plain += static_cast<char>(text[i]);
    if (!exponent) return false;
  }
  if (i != n) return false;
  // The C runtime's own conversion, already in msvcrt: mingw's strtod would add 12 KB of
  // its own to the launcher, and the text is in the plain C form by now.
  value = std::atof(plain.c_str());
  return std::isfinite(value);
}

}  // namespace

int32_t StrToInt(std::wstring_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == L' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';

  bool hex = false;
  if (i < n && (text[i] == L'$' || text[i] == L'x' || text[i] == L'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
    hex = true;
    i += 2;
  }
  if (i == n) throw platform::ConvertError::Integer(text);

  // Decimal runs up to 2^31 (the magnitude of the smallest value); hexadecimal takes
  // all 32 bits, so "$FFFFFFFF" is -1.
  const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t magnitude = 0;
  for (; i < n; ++i) {
    int digit =
        hex ? HexDigit(text[i]) : (text[i] >= L'0' && text[i] <= L'9' ? text[i] - L'0' : -1);
    if (digit < 0) throw platform::ConvertError::Integer(text);
    magnitude = magnitude * (hex ? 16 : 10) + digit;
    if (magnitude > limit) throw platform::ConvertError::Integer(text);
  }
  uint32_t bits = static_cast<uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

bool StrToBool(std::wstring_view text) {
  double value = 0;
  if (TryStrToFloat(text, value)) return value != 0;
  if (platform::SameText(text, L"True")) return true;
  if (platform::SameText(text, L"False")) return false;
  throw platform::ConvertError::Boolean(text);
}

}  // namespace package
