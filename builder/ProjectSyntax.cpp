/*
 * Cuts the bytes of a project file into lines sorted by kind, and turns values into their written
 * form and back. Next only finds where a name and a value lie; the value stays raw until the
 * caller passes it to DecodeValue or DecodeWholeNumber, since the key decides which form is
 * expected. Both directions of quoting use one table of escapes, so they cannot drift apart. Bad
 * input is handed back as a result, with a reason for lines and quoted values, and the caller
 * decides how to report it.
 */
#include "builder/ProjectSyntax.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Text.h"

namespace builder {
namespace {

using platform::IsBlank;
using platform::Trimmed;

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";

// In a quoted value, "\" and a letter stand for a character; a quote and a backslash stand for
// themselves.
struct Escape {
  wchar_t character;
  wchar_t letter;
};
constexpr Escape kEscapes[] = {
    {L'"', L'"'}, {L'\\', L'\\'}, {L'\t', L't'}, {L'\r', L'r'}, {L'\n', L'n'}};

// `field` picks the column to search: the encoder looks up a character, the decoder a letter.
const Escape* EscapeOf(wchar_t c, wchar_t Escape::*field) {
  for (const Escape& escape : kEscapes)
    if (escape.*field == c) return &escape;
  return nullptr;
}

bool IsControl(wchar_t c) {
  return c < L' ' || c == 0x7F;
}

bool IsHighSurrogate(wchar_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether the character at `i` is half of a surrogate pair that UTF-8 could not carry.
bool IsLoneSurrogate(std::wstring_view text, size_t i) {
  const wchar_t c = text[i];
  // A high half needs a low one right after it, so one at the end of the text is alone.
  if (IsHighSurrogate(c)) return i + 1 >= text.size() || !IsLowSurrogate(text[i + 1]);
  if (IsLowSurrogate(c)) return i == 0 || !IsHighSurrogate(text[i - 1]);
  return false;
}

bool NeedsQuotes(std::wstring_view value) {
  // An empty value is written as nothing and decodes to empty again. The test also guards front
  // and back below.
  if (value.empty()) return false;
  if (IsBlank(value.front()) || IsBlank(value.back()) || value.front() == L'"') return true;
  for (size_t i = 0; i < value.size(); ++i) {
    // A bare "|" could be read as the end of a leading number in the Files section.
    if (IsControl(value[i]) || value[i] == L'|' || IsLoneSurrogate(value, i)) return true;
  }
  return false;
}

int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

// Makes the line a malformed one, for Next to return.
bool Malformed(ProjectLine& line, std::wstring_view problem) {
  line.kind = ProjectLine::Kind::Malformed;
  line.problem = problem;
  return true;
}

}  // namespace

bool ProjectLines::Next(ProjectLine& line) {
  // The second condition gives an empty file its one line. A break at the very end opens no
  // further line: after "a\n" start_ is 2, the size.
  if (start_ >= bytes_.size() && number_ > 0) return false;
  size_t end = bytes_.find_first_of("\r\n", start_);
  if (end == std::string_view::npos) end = bytes_.size();
  std::string_view bytes = bytes_.substr(start_, end - start_);
  // Without a break, `end` is the size and start_ lands one past it, which the test at the top
  // catches before the next substr.
  start_ = end + (bytes_.substr(end).starts_with("\r\n") ? 2 : 1);
  if (++number_ == 1 && bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(3);

  // The old views point into text_, which is about to be refilled.
  line = {};
  text_.clear();
  if (!platform::FromUtf8(bytes, text_))
    return Malformed(line, L"текст строки не в кодировке UTF-8");

  const std::wstring_view text = Trimmed(text_);
  if (text.empty() || text.front() == L';') return true;
  if (text.front() == L'[') {
    // A lone "[" fails here too, so the length taken below is never negative.
    if (text.back() != L']')
      return Malformed(line, L"раздел пишется в квадратных скобках: [Files]");
    line.kind = ProjectLine::Kind::Section;
    line.name = Trimmed(text.substr(1, text.size() - 2));
    return true;
  }
  // The first "=" divides the line, so "a = b=c" has the value "b=c".
  const size_t equals = text.find(L'=');
  if (equals == std::wstring_view::npos)
    return Malformed(line, L"ожидается [раздел] или ключ = значение");
  line.name = Trimmed(text.substr(0, equals));
  if (line.name.empty()) return Malformed(line, L"перед \"=\" нет имени ключа");
  line.kind = ProjectLine::Kind::Key;
  line.value = Trimmed(text.substr(equals + 1));
  return true;
}

std::wstring EncodeValue(std::wstring_view value) {
  if (!NeedsQuotes(value)) return std::wstring(value);
  std::wstring out = L"\"";
  for (size_t i = 0; i < value.size(); ++i) {
    const wchar_t c = value[i];
    if (const Escape* escape = EscapeOf(c, &Escape::character)) {
      out += L'\\';
      out += escape->letter;
    } else if (IsControl(c) || IsLoneSurrogate(value, i)) {
      out += L"\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(c >> shift) & 0xF];
    } else {
      out += c;
    }
  }
  out += L'"';
  return out;
}

std::optional<std::wstring> DecodeValue(std::wstring_view text, std::wstring& problem) {
  text = Trimmed(text);
  // Without quotes a backslash is plain text, so C:\new needs no escapes.
  if (text.empty() || text.front() != L'"') return std::wstring(text);
  // A single quote character is both first and last, hence the length test.
  if (text.size() < 2 || text.back() != L'"') {
    problem = L"значение в кавычках не закрыто кавычкой в конце строки";
    return std::nullopt;
  }
  const std::wstring_view inner = text.substr(1, text.size() - 2);
  std::wstring value;
  value.reserve(inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    const wchar_t c = inner[i];
    if (c == L'"') {
      problem = L"кавычка внутри значения в кавычках пишется как \\\"";
      return std::nullopt;
    }
    if (c != L'\\') {
      value += c;
      continue;
    }
    // A backslash just before the closing quote leaves nothing to read; the zero matches no escape
    // and is refused.
    const wchar_t letter = ++i < inner.size() ? inner[i] : L'\0';
    if (const Escape* escape = EscapeOf(letter, &Escape::letter)) {
      value += escape->character;
      continue;
    }
    if (letter != L'u') {
      problem = L"после \\ ожидается одно из \" \\ t r n u; сама \\ пишется как \\\\";
      return std::nullopt;
    }
    int code = 0;
    for (int digit = 0; digit < 4; ++digit) {
      const int v = ++i < inner.size() ? HexValue(inner[i]) : -1;
      if (v < 0) {
        problem = L"после \\u ожидаются четыре шестнадцатеричные цифры";
        return std::nullopt;
      }
      code = code * 16 + v;
    }
    platform::AppendUtf16Unit(value, static_cast<wchar_t>(code));
  }
  return value;
}

std::optional<int64_t> DecodeWholeNumber(std::wstring_view text) {
  const bool negative = text.starts_with(L'-');
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // "007" becomes "7". For "000" nothing is found, and the minimum keeps the last zero.
  const std::wstring_view digits =
      text.substr(std::min(text.find_first_not_of(L'0'), text.size() - 1));
  // Twelve digits at most keep the sum below far inside 64 bits.
  if (digits.size() > 12) return std::nullopt;
  int64_t value = 0;
  for (const wchar_t c : digits) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
  }
  return negative ? -value : value;
}

}  // namespace builder
