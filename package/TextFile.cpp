#include "package/TextFile.h"

#include "package/AnsiText.h"
#include "platform/FileStream.h"

namespace package {

std::string LinesText(const Lines& lines) {
  std::string bytes;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) bytes += "\r\n";
    AppendAnsi(bytes, lines[i]);
  }
  return bytes;
}

void SaveLines(const std::wstring& path, const Lines& lines) {
  const std::string bytes = LinesText(lines);
  auto file = platform::FileStream::Create(path);
  file.WriteBuffer(bytes.data(), bytes.size());
}

Lines SplitLines(std::wstring_view text) {
  text = text.substr(0, text.find(L'\0'));
  Lines lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == L'\r' && start < text.size() && text[start] == L'\n') ++start;
  }
  return lines;
}

Lines LoadLines(const std::wstring& path, platform::Sharing sharing) {
  auto file = platform::FileStream::OpenRead(path, sharing);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.ReadBuffer(bytes.data(), bytes.size());
  return LinesOfBytes(bytes);
}

Lines LinesOfBytes(std::string_view bytes) {
  return SplitLines(FromAnsi(bytes.substr(0, bytes.find('\0'))));
}

}  // namespace package
