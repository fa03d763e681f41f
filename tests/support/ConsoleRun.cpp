/*
 * Runs a console program to its end and returns its exit code with what it wrote, either through
 * files in a temporary folder or by reading back the screen of a freshly allocated console. Both
 * routes build the command line with the same quoting and collect the output only after the child
 * has ended. The console route swaps the console of the whole process while it runs, and a scope
 * guard undoes that on every return.
 */
#include "tests/support/ConsoleRun.h"

#include "platform/win32/Handle.h"
#include "tests/support/TempDir.h"

namespace testsupport {
namespace {

std::wstring CommandLineOf(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (const std::wstring& argument : arguments) {
    // An empty argument is quoted as two quote marks, so the line is empty only before the first
    // argument.
    if (!line.empty()) line += L' ';
    line += QuoteArgument(argument);
  }
  return line;
}

platform::UniqueHandle CreateInheritable(const std::wstring& path) {
  // The TRUE makes the handle inheritable, without which a child could not write through it.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                          CREATE_ALWAYS, 0, nullptr));
  if (!file) throw DriverError("cannot create " + Utf8(path));
  return file;
}

std::wstring WithoutTrailingBlanks(std::wstring text) {
  while (!text.empty() && text.back() == L' ') text.pop_back();
  return text;
}

}  // namespace

std::wstring QuoteArgument(std::wstring_view argument) {
  // An empty argument must be quoted or it would vanish from the line; backslashes alone need no
  // quotes.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring_view::npos)
    return std::wstring(argument);
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

ConsoleRun RunRedirected(const std::wstring& exe, const std::vector<std::wstring>& arguments,
                         LaunchOptions options, Timeout timeout) {
  TempDir logs;
  ConsoleRun run;
  {
    platform::UniqueHandle out = CreateInheritable(logs / L"out.txt");
    platform::UniqueHandle err = CreateInheritable(logs / L"err.txt");
    options.standardOutput = out.Get();
    options.standardError = err.Get();
    ChildProcess child(exe, CommandLineOf(arguments), options);
    run.exitCode = child.WaitForExit(timeout);
  }
  run.out = ReadFile(logs / L"out.txt");
  run.err = ReadFile(logs / L"err.txt");
  return run;
}

std::optional<ConsoleScreen> RunOnConsole(const std::wstring& exe,
                                          const std::vector<std::wstring>& arguments,
                                          Timeout timeout) {
  // Taken before the console changes, because AllocConsole replaces the standard handles.
  const HANDLE standard[] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                             GetStdHandle(STD_ERROR_HANDLE)};
  FreeConsole();
  struct Restore {
    const HANDLE* standard;
    ~Restore() {
      FreeConsole();
      SetStdHandle(STD_INPUT_HANDLE, standard[0]);
      SetStdHandle(STD_OUTPUT_HANDLE, standard[1]);
      SetStdHandle(STD_ERROR_HANDLE, standard[2]);
    }
  } restore{standard};
  if (!AllocConsole()) return std::nullopt;
  // Declared after the guard, so this handle is closed before the guard frees the console.
  platform::UniqueHandle screen(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!screen || !GetConsoleMode(screen.Get(), &mode) ||
      !GetConsoleScreenBufferInfo(screen.Get(), &info))
    return std::nullopt;

  ConsoleScreen result;
  {
    // The program takes the console's own handles, as one started from a prompt.
    ChildProcess child(exe, CommandLineOf(arguments), {});
    result.exitCode = child.WaitForExit(timeout);
  }
  // Asked again because the cursor has moved since the first query; its row bounds the loop below.
  GetConsoleScreenBufferInfo(screen.Get(), &info);
  std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(screen.Get(), line.data(), static_cast<DWORD>(line.size()),
                                     COORD{0, y}, &read))
      return std::nullopt;
    result.lines.push_back(WithoutTrailingBlanks(line.substr(0, read)));
  }
  // The cursor stands on the empty line after the last one written.
  if (!result.lines.empty() && result.lines.back().empty()) result.lines.pop_back();
  return result;
}

}  // namespace testsupport
