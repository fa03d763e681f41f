/*
 * Swaps an environment variable's value for the object's lifetime, keeping the old one, or the
 * fact that there was none.
 */
#include "tests/support/ScopedVariable.h"

#include <windows.h>

namespace testsupport {

ScopedVariable::ScopedVariable(const std::wstring& name, const std::wstring& value) : name_(name) {
  const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (size > 0) {
    std::wstring old(size, L'\0');
    old.resize(GetEnvironmentVariableW(name.c_str(), old.data(), size));
    old_ = std::move(old);
  }
  SetEnvironmentVariableW(name.c_str(), value.c_str());
}

ScopedVariable::~ScopedVariable() {
  // A null value deletes the variable, so one that was unset becomes unset again.
  SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr);
}

}  // namespace testsupport
