/*
 * Reads the default value of a key under HKEY_LOCAL_MACHINE as text. A missing key gives nullopt,
 * a key whose default value is missing or not a string gives an empty string, and other failures
 * throw RegistryReadError. The text is cut at its first NUL, and REG_EXPAND_SZ text then has its
 * environment variables replaced.
 */
#include "platform/Registry.h"

#include <windows.h>

#include "platform/Error.h"

namespace platform {
namespace {

// Owns an open registry key.
class UniqueKey {
 public:
  UniqueKey() = default;
  UniqueKey(const UniqueKey&) = delete;
  UniqueKey& operator=(const UniqueKey&) = delete;
  ~UniqueKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  HKEY Get() const { return key_; }
  HKEY* Receive() { return &key_; }

 private:
  HKEY key_ = nullptr;
};

std::wstring Expanded(const std::wstring& text) {
  const DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (size == 0) return text;
  std::wstring expanded(size, L'\0');
  const DWORD length = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
  // Both sizes count the ending NUL, which is cut off below. A length above size means that the
  // variables grew between the calls, and the text then stays unexpanded.
  if (length == 0 || length > size) return text;
  expanded.resize(length - 1);
  return expanded;
}

}  // namespace

std::optional<std::wstring> ReadMachineDefaultValue(const std::wstring& subKey) {
  UniqueKey key;
  LSTATUS status =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_QUERY_VALUE, key.Receive());
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (status != ERROR_SUCCESS) throw RegistryReadError(subKey, status);

  DWORD type = 0;
  DWORD bytes = 0;
  status = RegQueryValueExW(key.Get(), nullptr, nullptr, &type, nullptr, &bytes);
  std::wstring text;
  // The value may grow between two calls: ask again until it fits.
  while (status == ERROR_SUCCESS) {
    // One character more than reported: 10 bytes give 6 characters, and even a value of 0 bytes
    // gets a buffer with room in it.
    text.resize(bytes / sizeof(wchar_t) + 1);
    DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    status = RegQueryValueExW(key.Get(), nullptr, nullptr, &type,
                              reinterpret_cast<BYTE*>(text.data()), &size);
    if (status == ERROR_SUCCESS) {
      text.resize(size / sizeof(wchar_t));
      break;
    }
    // Too small a buffer is no failure: the loop goes round again with the size just reported.
    if (status == ERROR_MORE_DATA) status = ERROR_SUCCESS;
    bytes = size;
  }
  if (status == ERROR_FILE_NOT_FOUND) return std::wstring();
  if (status != ERROR_SUCCESS) throw RegistryReadError(subKey, status);
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::wstring();
  // Stored text need not end in a NUL, or may carry more than one.
  if (const size_t end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
  return type == REG_EXPAND_SZ ? Expanded(text) : text;
}

}  // namespace platform
