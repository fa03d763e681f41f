/*
 * Turns an errno value into readable text and, separately, into one of a few coarse causes that
 * code can branch on.
 */
#include "platform/Error.h"

#include <cerrno>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/Text.h"

namespace platform {

std::wstring SystemMessage(ErrorCode code) {
  char buffer[256];
  // The GNU strerror_r, which may answer with a text of its own rather than the buffer.
  const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
  std::wstring message;
  if (text != nullptr) FromUtf8(text, message);
  while (!message.empty() && (message.back() <= L' ' || message.back() == L'.')) message.pop_back();
  // Reached when there was no text, or nothing but blanks, control characters and dots, so the
  // caller gets a non-empty message that at least holds the number.
  if (message.empty()) message = L"System error " + DecimalText(code);
  return message;
}

Cause CauseOf(ErrorCode code) {
  switch (code) {
    case ENOENT:
      return Cause::FileNotFound;
    case ENOTDIR:
      return Cause::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return Cause::AccessDenied;
    case EBUSY:
    case ETXTBSY:
      return Cause::SharingViolation;
    default:
      return Cause::Other;
  }
}

}  // namespace platform
