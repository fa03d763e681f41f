/*
 * Writes text to a standard stream, as UTF-16 through the console calls when the handle is a
 * console and as UTF-8 bytes when it is a file or pipe. The constructor decides which, once, and
 * Write follows that choice. Output that fails is dropped without an error.
 */
#include "platform/ConsoleStream.h"

#include <windows.h>

#include <string>

#include "platform/Text.h"

namespace platform {
namespace {

HANDLE Win32(ConsoleStream::Native native) {
  return reinterpret_cast<HANDLE>(native);
}

}  // namespace

ConsoleStream::ConsoleStream(Native native) : native_(native) {
  DWORD mode = 0;
  console_ = Win32(native) != nullptr && GetConsoleMode(Win32(native), &mode) != 0;
}

ConsoleStream ConsoleStream::StandardOutput() {
  return ConsoleStream(reinterpret_cast<Native>(GetStdHandle(STD_OUTPUT_HANDLE)));
}

ConsoleStream ConsoleStream::StandardError() {
  return ConsoleStream(reinterpret_cast<Native>(GetStdHandle(STD_ERROR_HANDLE)));
}

size_t ConsoleStream::Width() const {
  CONSOLE_SCREEN_BUFFER_INFO info;
  // The last column stays free: 120 columns give 119. Redirected output has no screen buffer and
  // gets 79, as does a width below 2, which would leave nothing to write in.
  if (!GetConsoleScreenBufferInfo(Win32(native_), &info) || info.dwSize.X < 2) return 79;
  return static_cast<size_t>(info.dwSize.X - 1);
}

void ConsoleStream::Write(std::wstring_view text) const {
  const HANDLE handle = Win32(native_);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
  if (console_) {
    while (!text.empty()) {
      DWORD written = 0;
      if (!WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
          written == 0)
        return;
      text.remove_prefix(written);
    }
    return;
  }
  const std::string bytes = ToUtf8(text);
  for (std::string_view left = bytes; !left.empty();) {
    DWORD written = 0;
    if (!WriteFile(handle, left.data(), static_cast<DWORD>(left.size()), &written, nullptr) ||
        written == 0)
      return;
    left.remove_prefix(written);
  }
}

}  // namespace platform
