#pragma once

#include <string>

namespace platform {

// The form in which a path is handed to the system's file calls. One of MAX_PATH - 12
// characters or more (CreateDirectoryW's limit, the lowest of them) is made full by
// GetFullPathNameW, which resolves "/", "." and "..", and then, still as long, gets the
// "\\?\" form ("\\?\UNC\server\share\..." for a share), which Windows takes past MAX_PATH
// without long-path support. Shorter paths and those in the "\\?\" or "\\.\" form pass as they
// are.
std::wstring SystemPath(std::wstring path);

}  // namespace platform
