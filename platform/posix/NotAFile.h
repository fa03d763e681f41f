#pragma once

#include <sys/stat.h>

#include "platform/Error.h"

namespace platform {

// Refusals of our own, in codes past errno's range, of a path that leads to something the
// programs never open as a file: reading a named pipe waits for a writer, a device may act
// on its open, and a socket cannot be opened at all.
inline constexpr ErrorCode kNamedPipe = 0x10001;
inline constexpr ErrorCode kSocket = 0x10002;
inline constexpr ErrorCode kDevice = 0x10003;

// The refusal of what a status describes: 0 for a regular file, a folder or a link.
inline ErrorCode NotAFile(mode_t mode) {
  if (S_ISFIFO(mode)) return kNamedPipe;
  if (S_ISSOCK(mode)) return kSocket;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return kDevice;
  return 0;
}

}  // namespace platform
