#include "platform/posix/PosixPath.h"

#include "platform/Text.h"

namespace platform {

std::string PosixPath(std::wstring_view path) {
  std::string bytes = ToUtf8(path);
  for (char& c : bytes)
    if (c == '\\') c = '/';
  return bytes;
}

}  // namespace platform
