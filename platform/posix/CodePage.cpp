#include "platform/CodePage.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "platform/Error.h"

namespace platform {
namespace {

// Bytes that iconv holds undefined and Windows reads as characters of its own: private-use
// characters, and in 1255 the Hebrew point U+05BA. Every other undefined byte is, on both, the
// control character of its number.
struct WindowsOwn {
  unsigned codePage;
  unsigned char byte;
  wchar_t character;
};
constexpr WindowsOwn kWindowsOwn[] = {
    {874, 0xDB, 0xF8C1},  {874, 0xDC, 0xF8C2},  {874, 0xDD, 0xF8C3},  {874, 0xDE, 0xF8C4},
    {874, 0xFC, 0xF8C5},  {874, 0xFD, 0xF8C6},  {874, 0xFE, 0xF8C7},  {874, 0xFF, 0xF8C8},
    {1253, 0xAA, 0xF8F9}, {1253, 0xD2, 0xF8FA}, {1253, 0xFF, 0xF8FB}, {1255, 0xCA, 0x05BA},
    {1255, 0xD9, 0xF88D}, {1255, 0xDA, 0xF88E}, {1255, 0xDB, 0xF88F}, {1255, 0xDC, 0xF890},
    {1255, 0xDD, 0xF891}, {1255, 0xDE, 0xF892}, {1255, 0xDF, 0xF893}, {1255, 0xFB, 0xF894},
    {1255, 0xFC, 0xF895}, {1255, 0xFF, 0xF896}, {1257, 0xA1, 0xF8FC}, {1257, 0xA5, 0xF8FD},
};

wchar_t UndefinedByte(unsigned codePage, unsigned byte) {
  for (const WindowsOwn& own : kWindowsOwn)
    if (own.codePage == codePage && own.byte == byte) return own.character;
  return static_cast<wchar_t>(byte);
}

// A single-byte Windows code page as tables: iconv reads each byte once, and the bytes it
// holds undefined read as in the tables of Windows.
struct ByteTable {
  std::array<wchar_t, 256> characters{};
  std::array<uint16_t, 0x10000> bytes{};  // a BMP character's byte + 1; 0 for none

  explicit ByteTable(unsigned codePage) {
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open("WCHAR_T", name.c_str());
    // Without its converter (glibc's gconv modules missing) a table would give wrong bytes.
    if (converter == reinterpret_cast<iconv_t>(-1))
      throw Error(L"Система не переводит тексты в кодовую страницу Windows " +
                  std::to_wstring(codePage) + L" (iconv): " + CauseText(errno));
    for (unsigned byte = 0; byte < 256; ++byte) {
      wchar_t character = UndefinedByte(codePage, byte);
      char in = static_cast<char>(byte);
      wchar_t out[4];
      char* inAt = &in;
      size_t inLeft = 1;
      char* outAt = reinterpret_cast<char*>(out);
      size_t outLeft = sizeof out;
      const size_t result = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
      // CP1255 and CP1258 keep a letter back for a combining mark that may follow.
      if (result != static_cast<size_t>(-1)) iconv(converter, nullptr, nullptr, &outAt, &outLeft);
      if (result != static_cast<size_t>(-1) && outLeft == sizeof out - sizeof(wchar_t))
        character = out[0];
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      characters[byte] = character;
    }
    iconv_close(converter);
    // The lowest byte of a character holds it, as Windows writes it.
    for (unsigned byte = 256; byte-- > 0;) {
      const auto code = static_cast<uint32_t>(characters[byte]);
      if (code < 0x10000) bytes[code] = static_cast<uint16_t>(byte + 1);
    }
  }

  bool Append(std::wstring_view text, std::string& out) const {
    const size_t start = out.size();
    for (wchar_t c : text) {
      const auto code = static_cast<uint32_t>(c);
      const uint16_t byte = code < 0x10000 ? bytes[code] : 0;
      if (byte == 0) {
        out.resize(start);
        return false;
      }
      out += static_cast<char>(byte - 1);
    }
    return true;
  }
};

unsigned Resolved(unsigned codePage) {
  return codePage == kSystemCodePage ? SystemCodePage() : codePage;
}

// The code pages that have tables, each in a slot of its own.
constexpr unsigned kTabled[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

// Made on first use, one per code page: a build uses one or two. Any other code page is read
// as the system's.
const ByteTable& TableOf(unsigned codePage) {
  static std::array<std::unique_ptr<ByteTable>, std::size(kTabled)> tables;
  codePage = Resolved(codePage);
  size_t slot = 0;
  while (slot < tables.size() && kTabled[slot] != codePage) ++slot;
  if (slot == tables.size()) return TableOf(kSystemCodePage);
  if (!tables[slot]) tables[slot] = std::make_unique<ByteTable>(codePage);
  return *tables[slot];
}

}  // namespace

unsigned SystemCodePage() {
  return 1251;
}

bool AppendInCodePage(unsigned codePage, std::wstring_view text, std::string& out) {
  return TableOf(codePage).Append(text, out);
}

bool HasCodePageForm(unsigned codePage, std::wstring_view text) {
  const ByteTable& table = TableOf(codePage);
  for (wchar_t c : text) {
    const auto code = static_cast<uint32_t>(c);
    if (code >= 0x10000 || table.bytes[code] == 0) return false;
  }
  return true;
}

std::wstring FromCodePage(unsigned codePage, std::string_view bytes) {
  const ByteTable& table = TableOf(codePage);
  std::wstring text(bytes.size(), L'\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    text[i] = table.characters[static_cast<uint8_t>(bytes[i])];
  return text;
}

bool FromUtf8(std::string_view bytes, std::wstring& text) {
  text.clear();
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    if (lead < 0x80) {
      text += static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    size_t count;
    uint32_t code;
    uint32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
      count = 1, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      count = 2, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      count = 3, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (bytes.size() - i <= count) return false;
    for (size_t k = 1; k <= count; ++k) {
      const auto next = static_cast<uint8_t>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and what lies past Unicode are not UTF-8.
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    text += static_cast<wchar_t>(code);
    i += count + 1;
  }
  return true;
}

std::wstring FromUtf8Lossy(std::string_view bytes) {
  std::wstring text;
  if (FromUtf8(bytes, text)) return text;
  text.clear();
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::wstring one;
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // The character that begins here when it is whole, else the one wrong byte.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length <= bytes.size() - i && FromUtf8(bytes.substr(i, length), one)) {
      text += one;
      i += length - 1;
    } else {
      text += L'\xFFFD';
    }
  }
  return text;
}

}  // namespace platform
