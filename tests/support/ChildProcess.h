#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A program a test starts; ended by force when the test leaves it running.
class ChildProcess {
 public:
  // Starts `program` with `arguments` after its quoted name, in `directory` (the test's
  // current directory when empty).
  ChildProcess(const std::wstring& program, const std::wstring& arguments,
               const std::wstring& directory = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  DWORD Id() const { return id_; }
  // The exit code, or nothing when the program still runs after `timeoutMs`.
  std::optional<DWORD> Wait(DWORD timeoutMs = 60000);

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// The exit code of a program run to its end; fails the test when it runs too long.
DWORD RunToEnd(const std::wstring& program, const std::wstring& arguments,
               const std::wstring& directory = {});

// A visible top-level window of the process with this caption, once there is one; nullptr
// after `timeoutMs`.
HWND WaitForWindow(DWORD processId, std::wstring_view caption, DWORD timeoutMs = 60000);
// The texts of the window's child controls.
std::vector<std::wstring> ChildTexts(HWND window);

// Sets an environment variable of this process, which its children inherit, and restores it.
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

// A path below the build tree, such as L"fakerar\\WinRAR.exe": test executables live one
// folder down.
std::wstring BuildTreePath(std::wstring_view relative);

}  // namespace testsupport
