/*
 * Turns the programs' wide paths into the bytes that POSIX calls take, and hands out the current
 * folder and the running program's path as raw bytes, undecoded, so that the caller can judge
 * whether they are UTF-8.
 */
#include "platform/posix/PosixPath.h"

#include <unistd.h>

#include <cerrno>

#include "platform/Text.h"

namespace platform {

std::string PosixPath(std::wstring_view path) {
  std::string bytes = ToUtf8(path);
  for (char& c : bytes)
    if (c == '\\') c = '/';
  return bytes;
}

std::optional<std::string> CurrentFolderBytes() {
  std::string buffer(4096, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

std::optional<std::string> ExecutablePathBytes() {
  std::string buffer(4096, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    // readlink cuts a long path without an error, so a full buffer may hold only a part: 4096
    // bytes of 4096 lead to a second try with 8192.
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
