#pragma once

#include <string>

#include "platform/Process.h"

namespace platform {

// Whether this system starts Windows programs such as WinRAR: Windows does, POSIX does not.
bool StartsWindowsPrograms();

// Makes the calling thread ready for ShellOpen: the shell may hand the start to extensions
// over COM, which this initialises on Windows (single-threaded apartment, no OLE 1 DDE).
void PrepareShellStart();

// Has the shell open a program (verb "open", normal window) with its parameters and working
// folder, and returns as soon as it has started. The shell shows no error box of its own:
// a failed start, or one that yields no process, throws ShellStartError.
Process ShellOpen(const std::wstring& program, const std::wstring& parameters,
                  const std::wstring& directory);

}  // namespace platform
