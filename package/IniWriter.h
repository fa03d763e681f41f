#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/Utf8.h"

namespace package {

// Composes a profile (INI) file in memory and writes it in one piece. Reading the result
// with the system's profile functions gives what writing the same keys one by one with
// WritePrivateProfileStringW would; the profile functions themselves cost the square of the
// number of keys. Keys of one section must be written together.
class IniWriter {
 public:
  // In the code page in use (a folder package), or UTF-8 (a one-file package).
  explicit IniWriter(TextEncoding encoding = TextEncoding::kAnsi) : encoding_(encoding) {}

  void WriteString(std::wstring_view section, std::wstring_view key, std::wstring_view value);
  void WriteInteger(std::wstring_view section, std::wstring_view key, int64_t value);
  // "-1" for true, "0" for false.
  void WriteBool(std::wstring_view section, std::wstring_view key, bool value);

  // Replaces the file with the composed text. Throws IniWriteError naming the path.
  void SaveTo(const std::wstring& path) const;
  const std::string& Bytes() const { return bytes_; }

 private:
  TextEncoding encoding_;
  std::string bytes_;  // already in that encoding
  std::wstring section_;
  bool inSection_ = false;
};

}  // namespace package
