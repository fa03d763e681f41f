/*
 * Builds the message texts of the error classes. Most system errors pass a fixed prefix and a path
 * through Quoted, which adds the system's reason, and Subject later cuts the path back out of the
 * finished message. ShellStartError instead carries the system's text alone and stores its subject
 * separately.
 */
#include "platform/Error.h"
#include "platform/Text.h"

namespace platform {
namespace {

std::wstring Quoted(std::wstring_view prefix, std::wstring_view path, ErrorCode code) {
  std::wstring message(prefix);
  message += L" \"";
  message += path;
  message += L"\". ";
  message += SystemMessage(code);
  return message;
}

}  // namespace

// The UTF-8 copy is made from message_, not from the moved-from parameter, which relies on
// message_ being declared before utf8_. It is kept as a member so that what() can return a pointer
// without allocating.
Error::Error(std::wstring message) : message_(std::move(message)), utf8_(ToUtf8(message_)) {}

// The 2 skips the space and opening quote that Quoted puts after the prefix: "Cannot open file"
// has 16 characters, so its path starts at index 18. A change to that format must change this
// offset too.
SystemError::SystemError(std::wstring_view prefix, Action action, std::wstring_view subject,
                         ErrorCode code)
    : Error(Quoted(prefix, subject, code)),
      action_(action),
      code_(code),
      subjectAt_(prefix.size() + 2),
      subjectLength_(subject.size()) {}

SystemError::SystemError(Action action, std::wstring subject, ErrorCode code)
    : Error(SystemMessage(code)), action_(action), code_(code), subject_(std::move(subject)) {}

std::wstring_view SystemError::Subject() const noexcept {
  // Zero length marks the constructor that keeps the subject apart; an empty quoted subject also
  // lands here and yields the empty subject_.
  if (subjectLength_ == 0) return subject_;
  // The substring is taken from a view, since a std::wstring one would be a temporary that dies on
  // return. The result is valid only while this error lives.
  return std::wstring_view(Message()).substr(subjectAt_, subjectLength_);
}

FileCreateError::FileCreateError(std::wstring_view path, ErrorCode code)
    : SystemError(L"Cannot create file", Action::FileCreate, path, code) {}

FileOpenError::FileOpenError(std::wstring_view path, ErrorCode code)
    : SystemError(L"Cannot open file", Action::FileOpen, path, code) {}

FileReadError::FileReadError(std::wstring_view path, ErrorCode code)
    : SystemError(L"Cannot read file", Action::FileRead, path, code) {}

FileWriteError::FileWriteError(std::wstring_view path, ErrorCode code)
    : SystemError(L"Cannot write file", Action::FileWrite, path, code) {}

FileDeleteError::FileDeleteError(std::wstring_view path, ErrorCode code)
    : SystemError(L"Cannot delete file", Action::FileDelete, path, code) {}

RegistryReadError::RegistryReadError(std::wstring_view key, ErrorCode code)
    : SystemError(L"Cannot read registry key", Action::RegistryRead, key, code) {}

ShellStartError::ShellStartError(std::wstring_view program, ErrorCode code)
    : SystemError(Action::ProgramStart, std::wstring(program), code) {}

IniWriteError::IniWriteError(std::wstring_view path)
    : Error(L"Unable to write to " + std::wstring(path)) {}

ConvertError ConvertError::Integer(std::wstring_view text) {
  return ConvertError(L"'" + std::wstring(text) + L"' is not a valid integer value");
}

ConvertError ConvertError::Boolean(std::wstring_view text) {
  return ConvertError(L"'" + std::wstring(text) + L"' is not a valid boolean value");
}

std::wstring ErrorReportText(std::wstring_view message) {
  std::wstring text(message);
  // Letters and digits sort after "." and gain one, while a message ending in ".", "!" or ")"
  // stays as it is. The empty test must come first, as back() needs a character.
  if (!text.empty() && text.back() > L'.') text += L'.';
  return text;
}

}  // namespace platform
