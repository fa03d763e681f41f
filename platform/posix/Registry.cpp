/*
 * Answers each registry lookup with no value, whatever the key.
 */
#include "platform/Registry.h"

namespace platform {

std::optional<std::wstring> ReadMachineDefaultValue(const std::wstring&) {
  return std::nullopt;
}

}  // namespace platform
