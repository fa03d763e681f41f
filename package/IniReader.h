#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "package/Utf8.h"
#include "platform/SharedRead.h"

namespace package {

// Reads a profile (INI) file the way GetPrivateProfileStringW with a buffer of 2048
// characters does, but parses the file once instead of once per key. A missing file is
// not an error: every key gives its default.
class IniReader {
 public:
  explicit IniReader(std::wstring path);
  // The file's bytes already in memory (a part of a one-file package), known by `path`, in
  // that encoding; Refresh never reads again.
  IniReader(std::wstring path, const std::string& bytes,
            TextEncoding encoding = TextEncoding::kAnsi);
  ~IniReader();
  IniReader(IniReader&&) noexcept;
  IniReader& operator=(IniReader&&) noexcept;

  // The value, or the default; either comes back cut to its first 2047 UTF-16 units (never
  // inside a surrogate pair) and with one pair of enclosing quotes removed, as the profile
  // functions return them.
  std::wstring ReadString(std::wstring_view section, std::wstring_view key,
                          std::wstring_view defaultValue) const;

  // Parses the file again if it changed on disk (size or last-write time) since it was read,
  // so that a later read answers as the profile functions would. Returns whether it did;
  // never for bytes given in memory.
  bool Refresh();

  const std::wstring& Path() const { return path_; }

  static constexpr size_t kMaxValueLength = 2047;

 private:
  struct Content;

  void Load();
  void LoadBytes(const std::string& bytes, TextEncoding encoding);

  std::wstring path_;
  bool inMemory_ = false;
  platform::FileStamp stamp_;
  std::unique_ptr<Content> content_;
};

}  // namespace package
