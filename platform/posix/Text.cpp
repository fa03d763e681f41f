#include "platform/Text.h"

#include <span>

namespace platform {
namespace {

struct CaseRange {
  uint16_t first;
  uint16_t last;
  uint16_t delta;
  uint16_t step;
};
#include "platform/posix/CaseTables.inc"

// One of Windows' case tables, whole: the programs fold every name of a listing, and a look-up
// in 64 Ki units is quicker than a search of the ranges.
class CaseTable {
 public:
  explicit CaseTable(std::span<const CaseRange> ranges) {
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) units_[unit] = static_cast<char16_t>(unit);
    for (const CaseRange& range : ranges)
      for (uint32_t unit = range.first; unit <= range.last; unit += range.step)
        units_[unit] = static_cast<char16_t>(unit + range.delta);
  }
  // Characters beyond the 16 bits of a UTF-16 unit stay, as a surrogate pair does on Windows.
  wchar_t operator()(wchar_t c) const {
    return static_cast<uint32_t>(c) > 0xFFFF ? c : static_cast<wchar_t>(units_[c]);
  }

 private:
  char16_t units_[0x10000];
};

// Upper case as Windows folds names when it compares them: one UTF-16 unit at a time, by
// Windows' own table, which is not quite Unicode's (U+00B5 and the final sigma stay).
wchar_t Upper(wchar_t c) {
  if (c < 0x80) return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 0x20) : c;
  static const CaseTable upper(kUpperRanges);
  return upper(c);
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

std::wstring LowerCased(std::wstring_view text) {
  static const CaseTable lower(kLowerRanges);
  std::wstring lowered(text);
  for (wchar_t& c : lowered) c = lower(c);
  return lowered;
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
