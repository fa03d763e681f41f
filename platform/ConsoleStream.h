#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// A standard stream of the process, or a file handed over in its place, which it does not
// own. On a console the texts go as the console takes them, so that Russian shows right
// whatever its code page; elsewhere they are UTF-8.
class ConsoleStream {
 public:
  // A HANDLE on Windows, a descriptor on POSIX; -1 (or, on Windows, none) writes nowhere.
  using Native = intptr_t;
  explicit ConsoleStream(Native native);
  static ConsoleStream StandardOutput();
  static ConsoleStream StandardError();

  // Whether it is a console (a terminal), where a line can be rewritten in place.
  bool IsConsole() const { return console_; }
  // Characters that fit on one line of the console without wrapping.
  size_t Width() const;
  // What cannot be written is lost: a closed pipe or a full log must not stop the build.
  void Write(std::wstring_view text) const;

 private:
  Native native_;
  bool console_ = false;
};

}  // namespace platform
