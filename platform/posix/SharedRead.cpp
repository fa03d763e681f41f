/*
 * Reads a whole file that other programs may be changing, and stamps a path with its size and
 * write time so that a change can be noticed. Each call takes the path afresh through PosixPath
 * and keeps nothing open afterwards.
 */
#include "platform/SharedRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileHandle.h"
#include "platform/posix/PosixPath.h"

namespace platform {

FileStamp StampOf(const std::wstring& path) {
  FileStamp stamp;
  struct stat status;
  if (stat(PosixPath(path).c_str(), &status) == 0) {
    stamp.exists = true;
    stamp.size = static_cast<uint64_t>(status.st_size);
    // Nanoseconds in one number: 2 s and 5 ns give 2000000005.
    stamp.written =
        static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  }
  return stamp;
}

SharedReadResult ReadShared(const std::wstring& path, std::string& bytes) {
  bytes.clear();
  const std::string name = PosixPath(path);
  // Not blocking on a pipe's open; only a regular file is read.
  const FileHandle file(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file) {
    if (errno != ENOENT) return SharedReadResult::Failed;
    // As on Windows, a missing folder is not a missing file.
    const size_t cut = name.rfind('/');
    struct stat folder;
    // For "a/b.txt" the folder asked about is "a". For "/b.txt" the cut is 0 and would leave an
    // empty name, so "/" is asked instead.
    const bool inFolder = cut == std::string::npos ||
                          (stat(cut == 0 ? "/" : name.substr(0, cut).c_str(), &folder) == 0 &&
                           S_ISDIR(folder.st_mode));
    return inFolder ? SharedReadResult::Missing : SharedReadResult::Failed;
  }
  const int descriptor = static_cast<int>(file.Get());
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return SharedReadResult::Failed;
  // The size taken here is the limit: what is appended during the read is left out.
  bytes.resize(static_cast<size_t>(status.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = read(descriptor, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      bytes.clear();
      return SharedReadResult::Failed;
    }
    if (got == 0) break;  // shortened meanwhile
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return SharedReadResult::Read;
}

}  // namespace platform
