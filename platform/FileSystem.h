#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileStream.h"

namespace platform {

bool FileExists(const std::wstring& path);       // an existing file, not a folder
bool DirectoryExists(const std::wstring& path);  // an existing folder
// Creates the folder and every missing parent; true when the folder exists afterwards.
bool ForceDirectories(const std::wstring& path);
bool RemoveFile(const std::wstring& path);
// Deletes the file when there is one. Throws FileDeleteError when something stays at the path.
void DeleteFileIfExists(const std::wstring& path);
// Creates or truncates a file and closes it at once; false when that failed.
bool TryCreateEmptyFile(const std::wstring& path);
// Gives the file these bytes in one step: they go into a new file in the same folder, which
// then takes the old one's place, so that a failure leaves the old file as it was and no
// file half written. Throws FileWriteError naming `path`.
void ReplaceFileContent(const std::wstring& path, std::string_view bytes);
// The two steps of such a replace for a file written piece by piece: a new empty file beside
// `path`, open for reading and writing as it was made (its Path() is its name), and its move
// into the place of `path`, which removes it when the move fails. Both throw FileWriteError
// naming `path`.
FileStream CreateFileBeside(const std::wstring& path);
void MoveIntoPlace(const std::wstring& temporary, const std::wstring& path);

std::wstring CurrentDirectory();
// The full path of the running program's own executable.
std::wstring ExecutablePath();
// The folder of the files that ship with the program, such as `marker`: its executable's.
// On POSIX, where a system package keeps a program's data apart from it, failing that
// ../share/`name`/ from the executable's real path, links followed.
std::wstring ProgramDataFolder(std::wstring_view name, std::wstring_view marker);
bool ChangeDirectory(const std::wstring& path);
// The absolute form of a path, as the system resolves it against the current directory.
std::wstring FullPath(const std::wstring& path);

// Whether paths of this system may begin with a drive letter or a network share (Windows);
// POSIX has one root, "/", and opens no such path.
bool HasDrives();

// The path as the disk spells it, found as Windows finds a name whose letter case differs:
// each level as it stands where it exists, else the one name of its folder equal to it
// ignoring case. `several` is set when a level has two or more such names, and the path then
// comes back as given, as it does where a level is missing. Windows ignores the case itself:
// there every path comes back as it is.
std::wstring FindIgnoringCase(const std::wstring& path, bool& several);

// Whether the root folder of drive `drive` (3 is C:, 26 is Z:) exists.
bool DriveRootExists(int drive);

// Free bytes on drive `drive` (3 is C:, 26 is Z:) available to the calling user;
// -1 when the drive cannot be asked. On POSIX, where C: stands for every mounted file system,
// network and FUSE mounts are passed over, since asking one whose server is gone waits for
// ever, all but the one that holds `outputFolder` (when given), which the build writes to.
int64_t DiskFree(int drive, const std::wstring& outputFolder = {});

// The path with one separator of the system at its end ("\" on Windows, "/" on POSIX) unless
// it already ends in one.
std::wstring IncludeTrailingBackslash(std::wstring_view path);

// The path with the separator of the system between its levels: on POSIX every "\" of a
// Windows path becomes "/"; on Windows it stays as it is.
std::wstring WithSystemSeparators(std::wstring path);

// A name below a folder as a package holds it: its levels separated by "\".
inline std::wstring PackageName(std::wstring name) {
  for (wchar_t& c : name)
    if (c == L'/') c = L'\\';
  return name;
}

}  // namespace platform
