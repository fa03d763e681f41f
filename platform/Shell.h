#pragma once

#include <string>

#include "platform/Process.h"

namespace platform {

// Has the shell open a program (verb "open", normal window) with its parameters and working
// folder, and returns as soon as it has started. The shell shows no error box of its own:
// a failed start, or one that yields no process, throws ShellStartError.
Process ShellOpen(const std::wstring& program, const std::wstring& parameters,
                  const std::wstring& directory);

}  // namespace platform
