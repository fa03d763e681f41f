#include "package/IniWriter.h"

#include <windows.h>

#include <stdexcept>

#include "package/AnsiText.h"
#include "platform/Error.h"
#include "platform/Handle.h"
#include "platform/SystemPath.h"
#include "platform/Text.h"

namespace package {

void IniWriter::WriteString(std::wstring_view section, std::wstring_view key,
                            std::wstring_view value) {
  if (!inSection_ || section != section_) {
    if (inSection_) bytes_ += "\r\n";
    bytes_ += '[';
    AppendAnsi(bytes_, section);
    bytes_ += "]\r\n";
    section_ = section;
    inSection_ = true;
  }
  AppendAnsi(bytes_, key);
  bytes_ += '=';
  AppendAnsi(bytes_, value);
  bytes_ += "\r\n";
}

void IniWriter::WriteInteger(std::wstring_view section, std::wstring_view key, int64_t value) {
  WriteString(section, key, platform::DecimalText(value));
}

void IniWriter::WriteBool(std::wstring_view section, std::wstring_view key, bool value) {
  WriteString(section, key, value ? L"-1" : L"0");
}

void IniWriter::SaveTo(const std::wstring& path) const {
  // The same access and sharing as the profile functions use when they flush a file.
  platform::UniqueHandle file(CreateFileW(platform::SystemPath(path).c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw platform::IniWriteError(path);
  const char* data = bytes_.data();
  size_t left = bytes_.size();
  while (left > 0) {
    DWORD done = 0;
    DWORD asked = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
    if (!WriteFile(file.Get(), data, asked, &done, nullptr) || done == 0)
      throw platform::IniWriteError(path);
    data += done;
    left -= done;
  }
}

}  // namespace package
