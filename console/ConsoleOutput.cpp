#include "console/ConsoleOutput.h"

#include "package/TextFile.h"
#include "platform/Text.h"

namespace console {
namespace {

constexpr wchar_t kLineEnd[] = L"\r\n";

// Characters that fit on one line of the console without wrapping: a wrapped progress line
// would leave its first part behind at every update.
size_t ConsoleWidth(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info) || info.dwSize.X < 2) return 79;
  return static_cast<size_t>(info.dwSize.X - 1);
}

}  // namespace

ConsoleOutput::ConsoleOutput()
    : ConsoleOutput(GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE)) {}

ConsoleOutput::ConsoleOutput(HANDLE out, HANDLE err) : out_(Open(out)), err_(Open(err)) {}

ConsoleOutput::~ConsoleOutput() {
  EndStatus();
}

ConsoleOutput::Stream ConsoleOutput::Open(HANDLE handle) {
  DWORD mode = 0;
  return {.handle = handle, .console = handle != nullptr && GetConsoleMode(handle, &mode) != 0};
}

// What cannot be written is lost: a closed pipe or a full log must not stop the build.
void ConsoleOutput::Write(const Stream& stream, std::wstring_view text) {
  if (stream.handle == nullptr || stream.handle == INVALID_HANDLE_VALUE || text.empty()) return;
  if (stream.console) {
    while (!text.empty()) {
      DWORD written = 0;
      if (!WriteConsoleW(stream.handle, text.data(), static_cast<DWORD>(text.size()), &written,
                         nullptr) ||
          written == 0)
        return;
      text.remove_prefix(written);
    }
    return;
  }
  const std::string bytes = platform::ToUtf8(text);
  for (std::string_view left = bytes; !left.empty();) {
    DWORD written = 0;
    if (!WriteFile(stream.handle, left.data(), static_cast<DWORD>(left.size()), &written,
                   nullptr) ||
        written == 0)
      return;
    left.remove_prefix(written);
  }
}

void ConsoleOutput::SetStatus(std::wstring_view line) {
  if (!out_.console) return;
  std::wstring text = L"\r";
  text += line.substr(0, ConsoleWidth(out_.handle));
  const size_t length = text.size() - 1;
  // Blanks over what is left of a longer line before.
  text.append(statusLength_ > length ? statusLength_ - length : 0, L' ');
  Write(out_, text);
  statusLength_ = length;
  statusShown_ = true;
}

void ConsoleOutput::EndStatus() {
  if (!statusShown_) return;
  Write(out_, kLineEnd);
  statusShown_ = false;
  statusLength_ = 0;
}

void ConsoleOutput::EndStatus(std::wstring_view line) {
  if (!out_.console) return Out(line);
  SetStatus(line);
  EndStatus();
}

void ConsoleOutput::Out(std::wstring_view line) {
  WriteLine(out_, line);
}

void ConsoleOutput::Err(std::wstring_view line) {
  WriteLine(err_, line);
}

// Message texts break their lines with a lone CR, as message boxes want them.
void ConsoleOutput::WriteLine(const Stream& stream, std::wstring_view line) {
  EndStatus();
  std::wstring text;
  for (const std::wstring& part : package::SplitLines(line)) text += part + kLineEnd;
  Write(stream, text.empty() ? std::wstring(kLineEnd) : text);
}

}  // namespace console
