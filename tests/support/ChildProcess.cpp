/*
 * Starts programs, waits for them and looks at their windows from outside. A ChildProcess owns the
 * process handle from a successful start to its destructor; its id leads WaitForWindow to the
 * window whose controls ChildTexts reads. A ScopedVariable must be set before the child starts,
 * because the environment is inherited at that moment.
 */
#include "tests/support/ChildProcess.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace testsupport {

ChildProcess::ChildProcess(const std::wstring& program, const std::wstring& arguments,
                           const std::wstring& directory) {
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, hence the mutable buffer. When it fails, the
  // throw leaves no handle to close.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directory.empty() ? nullptr : directory.c_str(), &startup, &info))
    throw std::runtime_error("cannot start a child process");
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  id_ = info.dwProcessId;
}

ChildProcess::~ChildProcess() {
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 1);
    // TerminateProcess returns before the process is gone; waiting up to 10 s lets its files be
    // released.
    WaitForSingleObject(process_, 10000);
  }
  CloseHandle(process_);
}

std::optional<DWORD> ChildProcess::Wait(DWORD timeoutMs) {
  if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

DWORD RunToEnd(const std::wstring& program, const std::wstring& arguments,
               const std::wstring& directory) {
  ChildProcess child(program, arguments, directory);
  const std::optional<DWORD> code = child.Wait();
  EXPECT_TRUE(code) << "still running";
  // EXPECT_TRUE does not leave the function, so a timeout returns 0xFFFFFFFF and the destructor of
  // `child` then ends the program.
  return code.value_or(~DWORD{0});
}

namespace {

struct WindowSearch {
  DWORD processId;
  std::wstring_view caption;
  HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search.processId || !IsWindowVisible(window)) return TRUE;
  wchar_t text[512];
  const int length = GetWindowTextW(window, text, 512);
  if (std::wstring_view(text, length) != search.caption) return TRUE;
  search.found = window;
  // FALSE stops the enumeration at the first match.
  return FALSE;
}

BOOL CALLBACK CollectText(HWND window, LPARAM param) {
  wchar_t text[1024];
  const int length = GetWindowTextW(window, text, 1024);
  reinterpret_cast<std::vector<std::wstring>*>(param)->emplace_back(text, length);
  return TRUE;
}

}  // namespace

HWND WaitForWindow(DWORD processId, std::wstring_view caption, DWORD timeoutMs) {
  const ULONGLONG until = GetTickCount64() + timeoutMs;
  for (;;) {
    WindowSearch search{processId, caption};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    // Checked after the search, so even a timeout of 0 gets one look.
    if (search.found || GetTickCount64() > until) return search.found;
    Sleep(20);  // a look every 20 ms until the window is there
  }
}

std::vector<std::wstring> ChildTexts(HWND window) {
  std::vector<std::wstring> texts;
  EnumChildWindows(window, CollectText, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

ScopedVariable::ScopedVariable(const std::wstring& name, const std::wstring& value) : name_(name) {
  wchar_t old[2048];
  const DWORD length = GetEnvironmentVariableW(name.c_str(), old, 2048);
  if (length > 0 && length < 2048) old_.emplace(old, length);
  SetEnvironmentVariableW(name.c_str(), value.c_str());
}

ScopedVariable::~ScopedVariable() {
  // A null value removes the variable, which is how one that was unset before becomes unset again.
  SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr);
}

std::wstring BuildTreePath(std::wstring_view relative) {
  wchar_t exe[MAX_PATH];
  const std::wstring self(exe, GetModuleFileNameW(nullptr, exe, MAX_PATH));
  const std::wstring tests = self.substr(0, self.find_last_of(L'\\'));
  // From C:\b\tests\t.exe, `tests` is C:\b\tests; cutting after its last backslash gives C:\b\, to
  // which `relative` is added.
  return tests.substr(0, tests.find_last_of(L'\\') + 1) + std::wstring(relative);
}

}  // namespace testsupport
