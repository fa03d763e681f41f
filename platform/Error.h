#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace platform {

// An error code of the system: GetLastError()'s on Windows, errno on POSIX.
using ErrorCode = uint32_t;

// Base of every error the programs raise; its message is the text the user sees.
class Error : public std::exception {
 public:
  explicit Error(std::wstring message);
  const std::wstring& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  std::wstring message_;
  std::string utf8_;
};

// What the system refused, with its code, beside the designed message; the console tells it
// in texts of its own.
class SystemError : public Error {
 public:
  enum class Action {
    FileCreate,
    FileOpen,
    FileRead,
    FileWrite,
    FileDelete,
    RegistryRead,
    ProgramStart,
  };
  Action What() const noexcept { return action_; }
  // The file, the registry key or the program.
  std::wstring_view Subject() const noexcept;
  ErrorCode Code() const noexcept { return code_; }

 protected:
  // `prefix "subject". reason`, the subject kept as its place in the message, so that the
  // launcher carries no second copy of each path.
  SystemError(std::wstring_view prefix, Action action, std::wstring_view subject, ErrorCode code);
  // The system's text alone, the subject kept apart.
  SystemError(Action action, std::wstring subject, ErrorCode code);

 private:
  Action action_;
  ErrorCode code_;
  size_t subjectAt_ = 0;
  size_t subjectLength_ = 0;
  std::wstring subject_;  // when the message does not name it
};

// `Cannot create file "%s". %s`
class FileCreateError : public SystemError {
 public:
  FileCreateError(std::wstring_view path, ErrorCode code);
};

// `Cannot open file "%s". %s`
class FileOpenError : public SystemError {
 public:
  FileOpenError(std::wstring_view path, ErrorCode code);
};

// A read that failed or delivered fewer bytes than asked: `Cannot read file "%s". %s`
class FileReadError : public SystemError {
 public:
  FileReadError(std::wstring_view path, ErrorCode code);
};

// A write that failed or stored fewer bytes than asked: `Cannot write file "%s". %s`
class FileWriteError : public SystemError {
 public:
  FileWriteError(std::wstring_view path, ErrorCode code);
};

// A file that is still there after an attempt to delete it: `Cannot delete file "%s". %s`
class FileDeleteError : public SystemError {
 public:
  FileDeleteError(std::wstring_view path, ErrorCode code);
};

// A registry key or value that exists but cannot be read: `Cannot read registry key "%s". %s`
class RegistryReadError : public SystemError {
 public:
  RegistryReadError(std::wstring_view key, ErrorCode code);
};

// A program the shell could not start; the text is the system's message for the code.
class ShellStartError : public SystemError {
 public:
  ShellStartError(std::wstring_view program, ErrorCode code);
};

// A profile file that could not be written: `Unable to write to %s`
class IniWriteError : public Error {
 public:
  explicit IniWriteError(std::wstring_view path);
};

// "'%s' is not a valid integer value" / "'%s' is not a valid boolean value"
class ConvertError : public Error {
 public:
  using Error::Error;
  static ConvertError Integer(std::wstring_view text);
  static ConvertError Boolean(std::wstring_view text);
};

// The system's text for an error code, without its trailing line break and full stop.
std::wstring SystemMessage(ErrorCode code);

// The causes that the programs' own texts tell apart. Windows tells only the first four: it
// words every other in the user's language. POSIX tells them all, since its texts come in
// English under most locales; the last three are refusals of our own there, of a path that
// leads to something the programs never open as a file.
enum class Cause {
  FileNotFound,
  PathNotFound,
  AccessDenied,
  SharingViolation,
  NoRoom,
  QuotaExceeded,
  ReadOnly,
  LinkLoop,
  NameTooLong,
  IsFolder,
  InputOutput,
  TooManyOpen,
  NoDevice,
  NamedPipe,
  Socket,
  Device,
  Other,
};
Cause CauseOf(ErrorCode code);

// Why the system refused, as the programs tell it: words of their own in Russian for the causes
// CauseOf tells apart, every other in the system's text with its code ("... (код ошибки 28)");
// no full stop at its end.
std::wstring CauseText(ErrorCode code);

// The error report's text of a message: "." appended when its last character sorts after ".".
std::wstring ErrorReportText(std::wstring_view message);

}  // namespace platform
