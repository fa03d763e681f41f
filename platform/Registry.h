#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace platform {

// The default (unnamed) value of a key as text: expanded when it is REG_EXPAND_SZ, empty when
// the key has none or holds no text there, nothing when the key does not exist.
// Throws RegistryReadError when the key exists but cannot be read.
std::optional<std::wstring> ReadDefaultValue(HKEY root, const std::wstring& subKey);

}  // namespace platform
