#include "package/Utf8.h"

#include "package/AnsiText.h"
#include "platform/CodePage.h"

namespace package {
namespace {

bool IsHighSurrogate(uint32_t code) {
  return code >= 0xD800 && code <= 0xDBFF;
}
bool IsLowSurrogate(uint32_t code) {
  return code >= 0xDC00 && code <= 0xDFFF;
}

// The characters of the text one by one, a surrogate pair joined; a lone surrogate stands
// as itself, which no caller takes.
template <class Each>
bool ForEachCharacter(std::wstring_view text, Each each) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto code = static_cast<uint32_t>(text[i]);
    if (IsHighSurrogate(code) && i + 1 < text.size() &&
        IsLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint32_t>(text[++i]) - 0xDC00);
    } else if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
      return false;
    }
    each(code);
  }
  return true;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<uint8_t>(bytes[i++]);
    if (lead < 0x80) continue;
    // The lead byte tells the length; the first continuation's range rules out the overlong
    // forms, the surrogates and what lies past U+10FFFF (RFC 3629's table).
    size_t more;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (bytes.size() - i < more) return false;
    for (size_t k = 0; k < more; ++k, low = 0x80, high = 0xBF) {
      const auto next = static_cast<uint8_t>(bytes[i++]);
      if (next < low || next > high) return false;
    }
  }
  return true;
}

bool AppendUtf8(std::string& out, std::wstring_view text) {
  const size_t start = out.size();
  const bool whole = ForEachCharacter(text, [&](uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
      return;
    }
    char bytes[4];
    const int count = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    for (int k = count - 1; k > 0; --k, code >>= 6)
      bytes[k] = static_cast<char>(0x80 | (code & 0x3F));
    // The lead byte's marks, C0, E0 or F0 for two, three or four bytes, over what is left.
    bytes[0] = static_cast<char>((0xF00u >> count) | code);
    out.append(bytes, static_cast<size_t>(count));
  });
  if (!whole) out.resize(start);
  return whole;
}

bool HasUtf8Form(std::wstring_view text) {
  return ForEachCharacter(text, [](uint32_t) {});
}

std::wstring FromUtf8(std::string_view bytes) {
  return platform::FromUtf8Lossy(bytes);
}

std::wstring TextOf(std::string_view bytes, TextEncoding encoding) {
  return encoding == TextEncoding::kUtf8 ? FromUtf8(bytes) : FromAnsi(bytes);
}

size_t Utf16Prefix(std::wstring_view text, size_t units) {
  size_t taken = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<uint32_t>(text[i]);
    const bool pair = IsHighSurrogate(code) && i + 1 < text.size() &&
                      IsLowSurrogate(static_cast<uint32_t>(text[i + 1]));
    const size_t size = pair || code > 0xFFFF ? 2 : 1;
    if (taken + size > units) return i;
    taken += size;
    if (pair) ++i;
  }
  return text.size();
}

}  // namespace package
