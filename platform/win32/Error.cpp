/*
 * Turns system error codes into message text or into a Cause, with Other for codes that have no
 * cause of their own.
 */
#include "platform/Error.h"

#include <windows.h>

#include "platform/Text.h"

namespace platform {

std::wstring SystemMessage(ErrorCode code) {
  wchar_t* buffer = nullptr;  // allocated by FormatMessageW, freed below
  // No arguments are passed, so inserts such as %1 must be ignored and stay in the text.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (length != 0 && buffer != nullptr) text.assign(buffer, length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  // A code without a message, or with one that was trimmed to nothing, is shown by its number.
  if (text.empty()) text = L"System error " + DecimalText(code);
  return text;
}

Cause CauseOf(ErrorCode code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return Cause::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
      return Cause::PathNotFound;
    case ERROR_ACCESS_DENIED:
      return Cause::AccessDenied;
    case ERROR_SHARING_VIOLATION:
      return Cause::SharingViolation;
    default:
      return Cause::Other;
  }
}

}  // namespace platform
