#pragma once

#include <string>
#include <string_view>

namespace platform {

// A path of the programs as the POSIX calls take it: UTF-8, every "\" a "/". The names that
// the programs take in hold no "\" of their own (Windows could not hold them).
std::string PosixPath(std::wstring_view path);

}  // namespace platform
