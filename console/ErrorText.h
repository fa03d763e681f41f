#pragma once

#include <string>

#include "platform/Error.h"

namespace console {

// The console's line for an error. A refusal of the system on a file, a registry key or a
// program is told in Russian, its cause in the words of platform::CauseText: the designed
// message of the window begins in English. Every other error is its message as the window's
// error report shows it.
std::wstring ErrorText(const platform::Error& error);

}  // namespace console
