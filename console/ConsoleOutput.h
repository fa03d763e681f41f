#pragma once

#include <string>
#include <string_view>

#include "platform/ConsoleStream.h"

namespace console {

// The program's two output streams. On a console the texts go as the console takes them, so
// that Russian shows right whatever the console's code page; redirected, they are UTF-8. Progress
// is one line that rewrites itself on a console; every other text first ends that line.
class ConsoleOutput {
 public:
  // The process's standard output and error.
  ConsoleOutput();
  ConsoleOutput(platform::ConsoleStream out, platform::ConsoleStream err);
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;
  ~ConsoleOutput();

  // Whether standard output is a console, where the progress line updates in place.
  bool OutIsConsole() const { return out_.IsConsole(); }

  // Replaces the progress line on the console.
  void SetStatus(std::wstring_view line);
  // Moves on from the progress line, leaving it as it last stood.
  void EndStatus();
  // Ends the progress line with this text: on a console it takes that line's place,
  // redirected it is a line of its own.
  void EndStatus(std::wstring_view line);

  // One line each; the line breaks of a text are kept.
  void Out(std::wstring_view line);
  void Err(std::wstring_view line);

 private:
  void WriteLine(const platform::ConsoleStream& stream, std::wstring_view line);

  platform::ConsoleStream out_;
  platform::ConsoleStream err_;
  size_t statusLength_ = 0;  // characters of the progress line now on screen
  bool statusShown_ = false;
};

}  // namespace console
