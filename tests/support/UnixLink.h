#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

// A Unix symbolic link at `link` (a Windows path) to `target`, a Unix path that may be
// relative to the link's folder ("..", "a/b"). Wine 8 enumerates a link to a folder with the
// directory and reparse-point attributes (0x410), and one to a file as that file. False
// where there are no Unix links (not under Wine); std::runtime_error when Wine made none.
bool MakeUnixLink(const std::wstring& link, const std::string& target);

// The Unix path of a Windows one, whose last part need not exist; empty when not under Wine.
std::wstring UnixPath(const std::wstring& path);

// Runs `script` with /bin/sh on the Unix side, its file and its exit status in `folder`
// (a Windows path), and waits for it to end, for at most two minutes. Returns its exit status;
// -1 when not under Wine. std::runtime_error when it did not end.
int RunUnixScript(const std::wstring& folder, const std::string& script);

// Starts the Windows program `exe` with `arguments` from a Unix shell whose LANG and LC_ALL are
// `locale` ("el_GR.UTF-8"), in `currentDirectory`: under Wine a process takes its ANSI code page
// from the Unix locale it starts in, and a child started by CreateProcess keeps its parent's.
// Returns the new process, found by the name of `exe`, which no other running program may
// share, opened to be waited on and ended; null, with nothing started, when not under Wine.
// std::runtime_error when it did not appear.
HANDLE StartInLocale(const std::wstring& exe, const std::vector<std::wstring>& arguments,
                     const std::wstring& currentDirectory, const std::wstring& locale,
                     DWORD& processId);

// Removes a link to a folder, not what it leads to; Wine's RemoveDirectoryW and DeleteFileW
// leave a Unix link in place.
bool RemoveFolderLink(const std::wstring& link);

}  // namespace testsupport
