#include "platform/ConsoleStream.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/Text.h"

namespace platform {

ConsoleStream::ConsoleStream(Native native)
    : native_(native), console_(native >= 0 && isatty(static_cast<int>(native)) == 1) {}

ConsoleStream ConsoleStream::StandardOutput() {
  // A reader that went away fails the write, as on Windows, instead of ending the program.
  signal(SIGPIPE, SIG_IGN);
  return ConsoleStream(STDOUT_FILENO);
}

ConsoleStream ConsoleStream::StandardError() {
  return ConsoleStream(STDERR_FILENO);
}

size_t ConsoleStream::Width() const {
  winsize size{};
  if (ioctl(static_cast<int>(native_), TIOCGWINSZ, &size) != 0 || size.ws_col < 2) return 79;
  return static_cast<size_t>(size.ws_col - 1);
}

// A terminal takes UTF-8 as well.
void ConsoleStream::Write(std::wstring_view text) const {
  if (native_ < 0 || text.empty()) return;
  const std::string bytes = ToUtf8(text);
  for (std::string_view left = bytes; !left.empty();) {
    const ssize_t written = write(static_cast<int>(native_), left.data(), left.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    left.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace platform
