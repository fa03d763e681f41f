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

FileCreateError::FileCreateError(std::wstring_view path, DWORD code)
    : Error(Quoted(L"Cannot create file", path, code)) {}

FileOpenError::FileOpenError(std::wstring_view path, DWORD code)
    : Error(Quoted(L"Cannot open file", path, code)) {}

FileReadError::FileReadError(std::wstring_view path, DWORD code)
    : Error(Quoted(L"Cannot read file", path, code)) {}

FileWriteError::FileWriteError(std::wstring_view path, DWORD code)
    : Error(Quoted(L"Cannot write file", path, code)) {}

FileDeleteError::FileDeleteError(std::wstring_view path, DWORD code)
    : Error(Quoted(L"Cannot delete file", path, code)) {}

RegistryReadError::RegistryReadError(std::wstring_view key, DWORD code)
    : Error(Quoted(L"Cannot read registry key", key, code)) {}

ShellStartError::ShellStartError(DWORD code) : Error(SystemMessage(code)) {}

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

}  // namespace platform
