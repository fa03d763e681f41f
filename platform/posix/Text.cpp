#include "platform/Text.h"

#include <locale.h>
#include <wctype.h>

namespace platform {
namespace {

// Upper case as the Windows file system folds names: one character at a time, with Unicode's
// simple mappings, and nothing beyond the 16 bits of a UTF-16 unit (a surrogate pair stays).
wchar_t Upper(wchar_t c) {
  if (c < 0x80) return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 0x20) : c;
  if (static_cast<uint32_t>(c) > 0xFFFF) return c;
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (unicode == nullptr) return c;
  const wchar_t upper = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), unicode));
  return static_cast<uint32_t>(upper) > 0xFFFF ? c : upper;
}

// The first UTF-16 unit of a character: characters beyond 16 bits sort among the surrogates.
uint32_t SortUnit(wchar_t c) {
  const auto code = static_cast<uint32_t>(c);
  return code > 0xFFFF ? 0xD800 + ((code - 0x10000) >> 10) : code;
}

void AppendUtf8(std::string& bytes, uint32_t code) {
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
  if (code < 0x80) {
    bytes += static_cast<char>(code);
  } else if (code < 0x800) {
    bytes += static_cast<char>(0xC0 | (code >> 6));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    bytes += static_cast<char>(0xE0 | (code >> 12));
    bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (code >> 18));
    bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

wchar_t DecimalSeparator() {
  return L'.';
}

std::string ToUtf8(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto code = static_cast<uint32_t>(text[i]);
    // A pair of surrogates, as an escape in a project may give them, is one character.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
      const auto low = static_cast<uint32_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(bytes, code);
  }
  return bytes;
}

bool SameText(std::wstring_view a, std::wstring_view b) {
  return CompareText(a, b) == 0;
}

std::wstring UpperCased(std::wstring_view text) {
  std::wstring upper(text);
  for (wchar_t& c : upper) c = Upper(c);
  return upper;
}

int CompareText(std::wstring_view a, std::wstring_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    const uint32_t x = SortUnit(Upper(a[i]));
    const uint32_t y = SortUnit(Upper(b[i]));
    if (x != y) return x < y ? -1 : 1;
    // Two characters beyond 16 bits with one first unit: their second units decide.
    if (a[i] != b[i] && static_cast<uint32_t>(a[i]) > 0xFFFF &&
        static_cast<uint32_t>(b[i]) > 0xFFFF)
      return a[i] < b[i] ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace platform
