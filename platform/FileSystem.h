#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
// `path`, whose name is returned, and its move into the place of `path`, which removes it
// when the move fails. Both throw FileWriteError naming `path`.
std::wstring CreateFileBeside(const std::wstring& path);
void MoveIntoPlace(const std::wstring& temporary, const std::wstring& path);

std::wstring CurrentDirectory();
// The full path of the running program's own executable.
std::wstring ExecutablePath();
bool ChangeDirectory(const std::wstring& path);
// The absolute form of a path, as the system resolves it against the current directory.
std::wstring FullPath(const std::wstring& path);

// Whether the root folder of drive `drive` (3 is C:, 26 is Z:) exists.
bool DriveRootExists(int drive);

// Free bytes on drive `drive` (3 is C:, 26 is Z:) available to the calling user;
// -1 when the drive cannot be asked.
int64_t DiskFree(int drive);

// The path with one "\" at its end unless it already ends in one.
std::wstring IncludeTrailingBackslash(std::wstring_view path);

}  // namespace platform
