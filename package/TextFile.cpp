/*
 * Converts between text files, bytes and lists of lines. Saving joins the lines and encodes them;
 * both loaders read the file whole and end in SplitLines. LoadLines decodes with the default ANSI
 * encoding, while LoadAuthorLines lets DecodeText choose one from the byte-order mark or, without
 * a mark, from the bytes themselves.
 */
#include "package/TextFile.h"

#include "package/AnsiText.h"
#include "platform/CodePage.h"
#include "platform/FileStream.h"

namespace package {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

std::string ReadAll(const std::wstring& path, platform::Sharing sharing) {
  auto file = platform::FileStream::OpenRead(path, sharing);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

// A trailing odd byte is no character and is left out.
std::wstring FromUtf16(std::string_view bytes, bool bigEndian) {
  std::wstring text(bytes.size() / 2, L'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    text[i] = static_cast<wchar_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  // The NUL is looked for after decoding, since a UTF-16 "A" (41 00) already holds a zero byte.
  return text.substr(0, text.find(L'\0'));
}

bool AllBelow128(std::string_view bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string LinesText(const Lines& lines, TextEncoding encoding) {
  std::string bytes;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) bytes += "\r\n";
    AppendText(bytes, lines[i], encoding);
  }
  return bytes;
}

void SaveLines(const std::wstring& path, const Lines& lines) {
  // Encoding comes before the file is created, so a text that cannot be encoded throws while an
  // existing file is still untouched.
  const std::string bytes = LinesText(lines);
  auto file = platform::FileStream::Create(path);
  file.WriteBuffer(bytes.data(), bytes.size());
}

Lines SplitLines(std::wstring_view text) {
  text = text.substr(0, text.find(L'\0'));
  Lines lines;
  size_t start = 0;
  // A final line break adds no empty line: "a" CR LF gives one line, while "a" CR LF CR LF "b"
  // gives three, the middle one empty.
  while (start < text.size()) {
    size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // Only LF straight after CR joins it as one break; LF followed by CR counts as two.
    if (text[end] == L'\r' && start < text.size() && text[start] == L'\n') ++start;
  }
  return lines;
}

Lines LoadLines(const std::wstring& path, platform::Sharing sharing) {
  return LinesOfBytes(ReadAll(path, sharing));
}

Lines LinesOfBytes(std::string_view bytes, TextEncoding encoding) {
  return SplitLines(TextOf(bytes.substr(0, bytes.find('\0')), encoding));
}

std::wstring DecodeText(std::string_view bytes) {
  if (bytes.starts_with(kUtf16LeMark)) return FromUtf16(bytes.substr(kUtf16LeMark.size()), false);
  if (bytes.starts_with(kUtf16BeMark)) return FromUtf16(bytes.substr(kUtf16BeMark.size()), true);
  const bool marked = bytes.starts_with(kUtf8Mark);
  if (marked) bytes.remove_prefix(kUtf8Mark.size());
  // Cutting here, before the encoding is chosen, keeps bytes after the NUL from influencing the
  // choice.
  bytes = bytes.substr(0, bytes.find('\0'));
  // Marked, each wrong sequence becomes U+FFFD, which the build then refuses as a text
  // without an ANSI form; unmarked, a text that is no valid UTF-8 is in the ANSI code page.
  if (marked) return platform::FromUtf8Lossy(bytes);
  if (AllBelow128(bytes)) return FromAnsi(bytes);
  std::wstring text;
  // For example, D0 90 is valid UTF-8 and becomes U+0410, while CF F0 is not, as F0 cannot
  // continue a sequence, and is read as ANSI.
  return platform::FromUtf8(bytes, text) && !text.empty() ? text : FromAnsi(bytes);
}

Lines LoadAuthorLines(const std::wstring& path) {
  return SplitLines(DecodeText(ReadAll(path, platform::Sharing::Exclusive)));
}

}  // namespace package
