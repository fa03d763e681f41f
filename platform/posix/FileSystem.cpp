#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <mntent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/posix/PosixPath.h"

namespace platform {
namespace {

bool StatOf(const std::wstring& path, struct stat& status) {
  return !path.empty() && stat(PosixPath(path).c_str(), &status) == 0;
}

// The program's start refuses a current folder or a path of its own that is not UTF-8: a
// wrong byte here stays one (U+FFFD) rather than cutting the path short, which would name
// another folder.
std::wstring FromSystem(const std::string& bytes) {
  return FromUtf8Lossy(bytes);
}

}  // namespace

bool FileExists(const std::wstring& path) {
  struct stat status;
  return StatOf(path, status) && !S_ISDIR(status.st_mode);
}

bool DirectoryExists(const std::wstring& path) {
  struct stat status;
  return StatOf(path, status) && S_ISDIR(status.st_mode);
}

bool ForceDirectories(const std::wstring& path) {
  std::wstring folder = path;
  while (folder.size() > 1 && IsPathSeparator(folder.back())) folder.pop_back();
  if (folder.empty()) return false;
  if (mkdir(PosixPath(folder).c_str(), 0777) == 0) return true;
  if (errno != ENOENT) return DirectoryExists(folder);
  const size_t cut = folder.find_last_of(L"\\/");
  if (cut == std::wstring::npos || cut == 0) return false;
  if (!ForceDirectories(folder.substr(0, cut))) return false;
  return mkdir(PosixPath(folder).c_str(), 0777) == 0 || DirectoryExists(folder);
}

// unlink takes no folder, as DeleteFileW.
bool RemoveFile(const std::wstring& path) {
  return unlink(PosixPath(path).c_str()) == 0;
}

void DeleteFileIfExists(const std::wstring& path) {
  if (unlink(PosixPath(path).c_str()) == 0) return;
  const int code = errno;
  if (code != ENOENT && code != ENOTDIR) throw FileDeleteError(path, code);
}

bool TryCreateEmptyFile(const std::wstring& path) {
  const int file = open(PosixPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return false;
  close(file);
  return true;
}

FileStream CreateFileBeside(const std::wstring& path) {
  const std::string target = PosixPath(FullPath(path));
  // As on Windows, a file without the right to write it keeps its content.
  struct stat status;
  const bool exists = stat(target.c_str(), &status) == 0;
  if (exists && (S_ISDIR(status.st_mode) || access(target.c_str(), W_OK) != 0))
    throw FileWriteError(path, EACCES);
  std::string temporary = target.substr(0, target.find_last_of('/') + 1) + "prcXXXXXX";
  FileHandle file(mkostemp(temporary.data(), O_CLOEXEC));
  if (!file) throw FileWriteError(path, errno);
  // The mode the file has, or for a new one what the user's umask leaves of 0666, as open()
  // gives it: mkostemp's 0600 would stay on the file put in place.
  mode_t mode = status.st_mode & 07777;
  if (!exists) {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(static_cast<int>(file.Get()), mode);
  // The file goes on as the one that mkostemp made: its name is never opened again, where
  // another could have been put meanwhile.
  return FileStream(FromSystem(temporary), std::move(file));
}

void MoveIntoPlace(const std::wstring& temporary, const std::wstring& path) {
  if (rename(PosixPath(temporary).c_str(), PosixPath(FullPath(path)).c_str()) == 0) return;
  const int error = errno;
  unlink(PosixPath(temporary).c_str());
  throw FileWriteError(path, error);
}

std::wstring CurrentDirectory() {
  const std::optional<std::string> bytes = CurrentFolderBytes();
  return bytes ? FromSystem(*bytes) : std::wstring();
}

std::wstring ExecutablePath() {
  const std::optional<std::string> bytes = ExecutablePathBytes();
  return bytes ? FromSystem(*bytes) : std::wstring();
}

// /proc/self/exe is the real path already, whatever link the program was started through.
std::wstring ProgramDataFolder(std::wstring_view name, std::wstring_view marker) {
  const std::wstring beside = FolderOf(ExecutablePath());
  if (beside.empty() || FileExists(beside + std::wstring(marker))) return beside;
  const std::wstring shared = FullPath(beside + L"../share/" + std::wstring(name) + L"/");
  // Where neither holds it, the refusal names the file beside the program, as it always did.
  return FileExists(shared + std::wstring(marker)) ? shared : beside;
}

bool ChangeDirectory(const std::wstring& path) {
  return chdir(PosixPath(path).c_str()) == 0;
}

// As GetFullPathNameW: against the current folder, "." and ".." taken away by the text
// alone, the levels joined by "/".
std::wstring FullPath(const std::wstring& path) {
  std::wstring joined = !path.empty() && IsPathSeparator(path.front())
                            ? path
                            : IncludeTrailingBackslash(CurrentDirectory()) + path;
  std::vector<std::wstring> levels;
  for (size_t start = 0; start <= joined.size();) {
    size_t end = joined.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = joined.size();
    const std::wstring level = joined.substr(start, end - start);
    if (level == L"..") {
      if (!levels.empty()) levels.pop_back();
    } else if (!level.empty() && level != L".") {
      levels.push_back(level);
    }
    start = end + 1;
  }
  std::wstring full;
  for (const std::wstring& level : levels) full += L"/" + level;
  // A path that named a folder with its separator keeps it.
  if (full.empty() || (!joined.empty() && IsPathSeparator(joined.back()))) full += L"/";
  return full;
}

std::wstring WithSystemSeparators(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  return path;
}

bool HasDrives() {
  return false;
}

std::wstring FindIgnoringCase(const std::wstring& path, bool& several) {
  several = false;
  struct stat status;
  if (path.empty() || StatOf(path, status)) return path;
  // Level by level from the first; a level that is there as written is taken as it is.
  std::wstring found;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring level = path.substr(start, end - start);
    const std::wstring folder = found;
    found += level;
    if (!level.empty() && level != L"." && level != L".." && !StatOf(found, status)) {
      const std::string listed = PosixPath(folder.empty() ? L"." : folder);
      DIR* listing = opendir(listed.c_str());
      if (listing == nullptr) return path;
      std::wstring match;
      int matches = 0;
      while (const dirent* next = readdir(listing)) {
        std::wstring name;
        if (FromUtf8(next->d_name, name) && SameText(name, level)) {
          match = name;
          ++matches;
        }
      }
      closedir(listing);
      if (matches != 1) {
        several = matches > 1;
        return path;
      }
      found.replace(found.size() - level.size(), level.size(), match);
    }
    if (end < path.size()) found += path[end];
    start = end + 1;
  }
  return found;
}

// POSIX has no drives: C: is the one drive there is, and stands for every mounted file system.
bool DriveRootExists(int drive) {
  return drive == 3;
}

namespace {

// Asking a mount of autofs mounts what it stands for; one of a network or of FUSE waits for
// ever where its server is gone.
bool PassedOver(std::string_view type) {
  constexpr std::string_view kTypes[] = {"autofs", "nfs",  "nfs4", "cifs", "smb3",
                                         "9p",     "ceph", "afs",  "fuse"};
  return type.starts_with("fuse.") ||
         std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

// The real path of the folder, or of the nearest of its parents that exists: the build makes
// the rest.
std::string ExistingRealPath(const std::wstring& folder) {
  std::string path = PosixPath(FullPath(folder));
  for (;;) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      std::string found = real;
      free(real);
      return found;
    }
    const size_t cut = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (cut == std::string::npos || path.size() <= 1) return "/";
    path.resize(cut == 0 ? 1 : cut);
  }
}

// Whether the mount point `folder` holds `path`.
bool Holds(std::string_view folder, std::string_view path) {
  if (!path.starts_with(folder)) return false;
  return folder == "/" || path.size() == folder.size() || path[folder.size()] == '/';
}

}  // namespace

// The room of the mounted file system that has the most, as the drive with the most stands for
// all on Windows: an output on a large mount beside a small root is not refused.
int64_t DiskFree(int drive, const std::wstring& outputFolder) {
  if (drive != 3) return -1;
  int64_t best = -1;
  const auto consider = [&best](const char* folder) {
    struct statvfs status;
    if (statvfs(folder, &status) == 0)
      best = std::max(
          best, static_cast<int64_t>(status.f_bavail) * static_cast<int64_t>(status.f_frsize));
  };
  consider("/");
  const std::string output = outputFolder.empty() ? std::string() : ExistingRealPath(outputFolder);
  std::vector<std::pair<std::string, bool>> mounts;  // each mount point, and whether to ask it
  if (FILE* table = setmntent("/proc/self/mounts", "r")) {
    while (const mntent* mount = getmntent(table))
      mounts.emplace_back(mount->mnt_dir, !PassedOver(mount->mnt_type));
    endmntent(table);
  }
  // The last of the mounts that hold the output is the one it lies on.
  const std::pair<std::string, bool>* holding = nullptr;
  if (!output.empty()) {
    for (const auto& mount : mounts)
      if (Holds(mount.first, output) && (!holding || mount.first.size() >= holding->first.size()))
        holding = &mount;
  }
  for (const auto& mount : mounts)
    if (mount.second || &mount == holding) consider(mount.first.c_str());
  return best;
}

std::wstring IncludeTrailingBackslash(std::wstring_view path) {
  std::wstring result(path);
  if (result.empty() || !IsPathSeparator(result.back())) result += L'/';
  return result;
}

}  // namespace platform
