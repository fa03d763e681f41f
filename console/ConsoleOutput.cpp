/*
 * Writes whole lines to two streams and keeps one rewritable progress line on standard output.
 * Both streams share that line's state, so even a text for standard error first ends it on
 * standard output.
 */
#include "console/ConsoleOutput.h"

#include "package/TextFile.h"
#include "platform/Text.h"

namespace console {
namespace {

constexpr wchar_t kLineEnd[] = L"\r\n";

}  // namespace

ConsoleOutput::ConsoleOutput()
    : ConsoleOutput(platform::ConsoleStream::StandardOutput(),
                    platform::ConsoleStream::StandardError()) {}

ConsoleOutput::ConsoleOutput(platform::ConsoleStream out, platform::ConsoleStream err)
    : out_(out), err_(err) {}

// Leaves the cursor on a fresh row if a progress line is still showing.
ConsoleOutput::~ConsoleOutput() {
  EndStatus();
}

void ConsoleOutput::SetStatus(std::wstring_view line) {
  if (!out_.IsConsole()) return;
  std::wstring text = L"\r";
  // A line wider than the console would wrap, and CR goes back only to the start of the last row.
  text += line.substr(0, out_.Width());
  // The leading CR is not counted. After a line of 12 characters, one of 9 gets 3 blanks.
  const size_t length = text.size() - 1;
  // Blanks over what is left of a longer line before.
  text.append(statusLength_ > length ? statusLength_ - length : 0, L' ');
  out_.Write(text);
  statusLength_ = length;
  statusShown_ = true;
}

void ConsoleOutput::EndStatus() {
  if (!statusShown_) return;
  out_.Write(kLineEnd);
  statusShown_ = false;
  // The next progress line starts on an empty row and needs no blanks.
  statusLength_ = 0;
}

void ConsoleOutput::EndStatus(std::wstring_view line) {
  if (!out_.IsConsole()) return Out(line);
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
void ConsoleOutput::WriteLine(const platform::ConsoleStream& stream, std::wstring_view line) {
  EndStatus();
  std::wstring text;
  for (const std::wstring& part : package::SplitLines(line)) text += part + kLineEnd;
  // A text that splits into no parts still gives one line break.
  stream.Write(text.empty() ? std::wstring(kLineEnd) : text);
}

}  // namespace console
