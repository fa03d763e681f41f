#pragma once

#include <optional>
#include <string>

namespace testsupport {

// Sets an environment variable of the test's process, which every program it starts
// inherits, also through the shell, and restores it.
class ScopedVariable {
 public:
  ScopedVariable(const std::wstring& name, const std::wstring& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> old_;
};

}  // namespace testsupport
