#pragma once

#include <string>

#include "platform/Error.h"

namespace console {

// The console's line for an error. A refusal of the system on a file, a registry key or a
// program is told in Russian, the commonest causes (no file, no folder, no access, a file
// held by another program) in texts of ours and every other by the system's text and its
// number: the designed message of the window begins in English. Every other error is its
// message as the window's error report shows it.
std::wstring ErrorText(const platform::Error& error);

}  // namespace console
