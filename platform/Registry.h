#pragma once

#include <optional>
#include <string>

namespace platform {

// The default (unnamed) value of a key of HKEY_LOCAL_MACHINE as text: expanded when it is
// REG_EXPAND_SZ, empty when the key has none or holds no text there, nothing when the key does
// not exist (POSIX has no registry: there no key exists).
// Throws RegistryReadError when the key exists but cannot be read.
std::optional<std::wstring> ReadMachineDefaultValue(const std::wstring& subKey);

}  // namespace platform
