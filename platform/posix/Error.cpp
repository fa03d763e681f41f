/*
 * Puts failures into words and sorts them into kinds: a numeric code becomes either a text for the
 * user or a Cause that callers can branch on. The codes are errno values plus three for a pipe, a
 * socket and a device, which the system's own texts do not cover, so both functions handle them by
 * name.
 */
#include "platform/Error.h"

#include <cerrno>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/Text.h"
#include "platform/posix/NotAFile.h"

namespace platform {

std::wstring SystemMessage(ErrorCode code) {
  switch (code) {
    case kNamedPipe:
      return L"The file is a named pipe";
    case kSocket:
      return L"The file is a socket";
    case kDevice:
      return L"The file is a device";
  }
  char buffer[256];
  // The GNU strerror_r, which may answer with a text of its own rather than the buffer.
  const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
  std::wstring message;
  if (text != nullptr) FromUtf8(text, message);
  while (!message.empty() && (message.back() <= L' ' || message.back() == L'.')) message.pop_back();
  // Empty here when the text began with a byte that is not UTF-8, or was nothing but spaces,
  // control characters and full stops; the number still tells one failure from another.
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
      return Cause::AccessDenied;
    // ETXTBSY is the answer to writing a program file that is running.
    case EBUSY:
    case ETXTBSY:
      return Cause::SharingViolation;
    case ENOSPC:
      return Cause::NoRoom;
    case EDQUOT:
      return Cause::QuotaExceeded;
    case EROFS:
      return Cause::ReadOnly;
    case ELOOP:
      return Cause::LinkLoop;
    case ENAMETOOLONG:
      return Cause::NameTooLong;
    case EISDIR:
      return Cause::IsFolder;
    case EIO:
      return Cause::InputOutput;
    case EMFILE:
    case ENFILE:
      return Cause::TooManyOpen;
    case ENXIO:
      return Cause::NoDevice;
    case kNamedPipe:
      return Cause::NamedPipe;
    case kSocket:
      return Cause::Socket;
    case kDevice:
      return Cause::Device;
    default:
      return Cause::Other;
  }
}

}  // namespace platform
