#pragma once

#include <string>

namespace testsupport {

// A Unix symbolic link at `link` (a Windows path) to `target`, a Unix path that may be
// relative to the link's folder ("..", "a/b"). Wine 8 enumerates a link to a folder with the
// directory and reparse-point attributes (0x410), and one to a file as that file. False
// where there are no Unix links (not under Wine); std::runtime_error when Wine made none.
bool MakeUnixLink(const std::wstring& link, const std::string& target);

// Removes a link to a folder, not what it leads to; Wine's RemoveDirectoryW and DeleteFileW
// leave a Unix link in place.
bool RemoveFolderLink(const std::wstring& link);

}  // namespace testsupport
