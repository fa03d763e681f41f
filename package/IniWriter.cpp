/*
 * Builds the text of an INI file as encoded bytes in memory, where the integer and Boolean writers
 * turn their value into text and pass it to WriteString, and the disk is first touched when SaveTo
 * writes the whole buffer.
 */
#include "package/IniWriter.h"

#include "package/AnsiText.h"
#include "platform/Error.h"
#include "platform/FileStream.h"
#include "platform/Text.h"

namespace package {

void IniWriter::WriteString(std::wstring_view section, std::wstring_view key,
                            std::wstring_view value) {
  // The flag makes the first call write a header even for an empty section name, which would equal
  // the initial section_.
  if (!inSection_ || section != section_) {
    if (inSection_) bytes_ += "\r\n";
    bytes_ += '[';
    AppendText(bytes_, section, encoding_);
    bytes_ += "]\r\n";
    section_ = section;
    inSection_ = true;
  }
  AppendText(bytes_, key, encoding_);
  bytes_ += '=';
  AppendText(bytes_, value, encoding_);
  bytes_ += "\r\n";
}

void IniWriter::WriteInteger(std::wstring_view section, std::wstring_view key, int64_t value) {
  WriteString(section, key, platform::DecimalText(value));
}

void IniWriter::WriteBool(std::wstring_view section, std::wstring_view key, bool value) {
  WriteString(section, key, value ? L"-1" : L"0");
}

void IniWriter::SaveTo(const std::wstring& path) const {
  try {
    // The same sharing as the profile functions use when they flush a file.
    auto file = platform::FileStream::CreateShared(path);
    file.WriteBuffer(bytes_.data(), bytes_.size());
  } catch (const platform::SystemError&) {
    throw platform::IniWriteError(path);
  }
}

}  // namespace package
