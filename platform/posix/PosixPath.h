#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A path of the programs as the POSIX calls take it: UTF-8, every "\" a "/". The names that
// the programs take in hold no "\" of their own (Windows could not hold them).
std::string PosixPath(std::wstring_view path);

// The current folder and the program's own file (its real path) as the system gives their
// bytes; nothing when there is none (the folder was removed).
std::optional<std::string> CurrentFolderBytes();
std::optional<std::string> ExecutablePathBytes();

}  // namespace platform
