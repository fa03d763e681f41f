#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

namespace platform {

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

// `Cannot create file "%s". %s`
class FileCreateError : public Error {
 public:
  FileCreateError(std::wstring_view path, DWORD code);
};

// `Cannot open file "%s". %s`
class FileOpenError : public Error {
 public:
  FileOpenError(std::wstring_view path, DWORD code);
};

// A read that failed or delivered fewer bytes than asked: `Cannot read file "%s". %s`
class FileReadError : public Error {
 public:
  FileReadError(std::wstring_view path, DWORD code);
};

// A write that failed or stored fewer bytes than asked: `Cannot write file "%s". %s`
class FileWriteError : public Error {
 public:
  FileWriteError(std::wstring_view path, DWORD code);
};

// A file that is still there after an attempt to delete it: `Cannot delete file "%s". %s`
class FileDeleteError : public Error {
 public:
  FileDeleteError(std::wstring_view path, DWORD code);
};

// A registry key or value that exists but cannot be read: `Cannot read registry key "%s". %s`
class RegistryReadError : public Error {
 public:
  RegistryReadError(std::wstring_view key, DWORD code);
};

// A program the shell could not start; the text is the system's message for the code.
class ShellStartError : public Error {
 public:
  explicit ShellStartError(DWORD code);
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
std::wstring SystemMessage(DWORD code);

}  // namespace platform
