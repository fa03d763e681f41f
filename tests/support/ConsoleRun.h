#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/WindowDriver.h"

namespace testsupport {

// How a console program ended and what it wrote.
struct ConsoleRun {
  DWORD exitCode = 0;
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
};

// Starts a console program with its standard output and error redirected into files, as a
// build script runs it, and waits for its end (DriverError past the timeout).
ConsoleRun RunRedirected(const std::wstring& exe, const std::vector<std::wstring>& arguments,
                         LaunchOptions options = {}, Timeout timeout = kDefaultTimeout);

// What a console window showed.
struct ConsoleScreen {
  DWORD exitCode = 0;
  std::vector<std::wstring> lines;  // up to the cursor's line, trailing blanks cut
};

// Runs the program on a console of this process's own, as from a command prompt, and reads
// the screen back after its end. Nothing when Wine makes no console that can be read back
// (without a display it has only the Unix terminal, or none). The test's own standard handles
// stay as they were.
std::optional<ConsoleScreen> RunOnConsole(const std::wstring& exe,
                                          const std::vector<std::wstring>& arguments,
                                          Timeout timeout = kDefaultTimeout);

// One argument of a command line, quoted as the C runtime takes it apart.
std::wstring QuoteArgument(std::wstring_view argument);

}  // namespace testsupport
