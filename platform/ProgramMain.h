#pragma once

#include <string>
#include <vector>

// The start of a console program, which the program defines: its arguments after its own
// name, as text (UTF-16 from Windows, UTF-8 decoded on POSIX). Its result is the exit code.
// The library platform_main holds the system's own entry point that calls it.
int ProgramMain(const std::vector<std::wstring>& arguments);
