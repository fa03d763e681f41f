#include "platform/Error.h"
#include "platform/Text.h"

#include <vector>

namespace platform {
namespace {

std::wstring Quoted(std::wstring_view prefix, std::wstring_view path, DWORD code) {
  std::wstring message(prefix);
  message += L" \"";
  message += path;
  message += L"\". ";
  message += SystemMessage(code);
  return message;
}

}  // namespace

Error::Error(std::wstring message) : message_(std::move(message)), utf8_(ToUtf8(message_)) {}

SystemError::SystemError(std::wstring_view prefix, Action action, std::wstring_view subject,
                         DWORD code)
    : Error(Quoted(prefix, subject, code)),
      action_(action),
      code_(code),
      subjectAt_(prefix.size() + 2),
      subjectLength_(subject.size()) {}

SystemError::SystemError(Action action, std::wstring subject, DWORD code)
    : Error(SystemMessage(code)), action_(action), code_(code), subject_(std::move(subject)) {}

std::wstring_view SystemError::Subject() const noexcept {
  if (subjectLength_ == 0) return subject_;
  return std::wstring_view(Message()).substr(subjectAt_, subjectLength_);
}

FileCreateError::FileCreateError(std::wstring_view path, DWORD code)
    : SystemError(L"Cannot create file", Action::FileCreate, path, code) {}

FileOpenError::FileOpenError(std::wstring_view path, DWORD code)
    : SystemError(L"Cannot open file", Action::FileOpen, path, code) {}

FileReadError::FileReadError(std::wstring_view path, DWORD code)
    : SystemError(L"Cannot read file", Action::FileRead, path, code) {}

FileWriteError::FileWriteError(std::wstring_view path, DWORD code)
    : SystemError(L"Cannot write file", Action::FileWrite, path, code) {}

FileDeleteError::FileDeleteError(std::wstring_view path, DWORD code)
    : SystemError(L"Cannot delete file", Action::FileDelete, path, code) {}

RegistryReadError::RegistryReadError(std::wstring_view key, DWORD code)
    : SystemError(L"Cannot read registry key", Action::RegistryRead, key, code) {}

ShellStartError::ShellStartError(std::wstring_view program, DWORD code)
    : SystemError(Action::ProgramStart, std::wstring(program), code) {}

IniWriteError::IniWriteError(std::wstring_view path)
    : Error(L"Unable to write to " + std::wstring(path)) {}

ConvertError ConvertError::Integer(std::wstring_view text) {
  return ConvertError(L"'" + std::wstring(text) + L"' is not a valid integer value");
}

ConvertError ConvertError::Boolean(std::wstring_view text) {
  return ConvertError(L"'" + std::wstring(text) + L"' is not a valid boolean value");
}

std::wstring SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;  // allocated by FormatMessageW, freed below
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (length != 0 && buffer != nullptr) text.assign(buffer, length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  if (text.empty()) text = L"System error " + DecimalText(code);
  return text;
}

Cause CauseOf(DWORD code) {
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

std::wstring ErrorReportText(std::wstring_view message) {
  std::wstring text(message);
  if (!text.empty() && text.back() > L'.') text += L'.';
  return text;
}

}  // namespace platform
