/*
 * Opens files as POSIX descriptors and moves bytes through them, turning a failure to open, read,
 * write or seek into an exception with the path and errno. The openers share one helper that
 * refuses folders. Reads and writes loop until the full count has moved, and position_ advances
 * with the descriptor's own offset, so both must change together. FileOpener keeps the last folder
 * open, so that a run of files from one folder is looked up from there.
 */
#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/Error.h"
#include "platform/posix/PosixPath.h"

namespace platform {

void FileHandle::Reset(Native native) {
  if (*this) close(static_cast<int>(native_));
  native_ = native;
}

namespace {

// One call moves at most 1 GiB, so a request for 3 GiB takes at least three rounds of the loops
// below.
constexpr size_t kMaxTransfer = 1u << 30;

// A folder opens for reading on POSIX; the programs, as Windows, take files only. `size` gets
// the file's length. A relative path is taken from the folder `at`.
FileHandle Open(int at, const std::string& path, int flags, int64_t& size) {
  FileHandle file(openat(at, path.c_str(), flags | O_CLOEXEC, 0666));
  struct stat status;
  // When fstat fails, the handle is still returned and `size` keeps the -1 that the callers put
  // there.
  if (file && fstat(static_cast<int>(file.Get()), &status) == 0) {
    size = status.st_size;
    if (S_ISDIR(status.st_mode)) {
      file.Reset();
      // Set after Reset, whose close may change errno: the callers build their exception from it.
      errno = EISDIR;
    }
  }
  return file;
}

FileHandle Open(const std::wstring& path, int flags, int64_t& size) {
  return Open(AT_FDCWD, PosixPath(path), flags, size);
}

int Descriptor(const FileHandle& handle) {
  return static_cast<int>(handle.Get());
}

}  // namespace

// Other programs are not kept out: POSIX has no sharing modes.
FileStream FileStream::OpenRead(const std::wstring& path, Sharing) {
  int64_t size = -1;
  FileHandle handle = Open(path, O_RDONLY, size);
  if (!handle) throw FileOpenError(path, errno);
  FileStream stream(path, std::move(handle));
  stream.openedSize_ = size;
  return stream;
}

FileStream FileOpener::OpenRead(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return FileStream::OpenRead(path);
  const std::wstring_view folder = std::wstring_view(path).substr(0, cut);
  // After "/data/a.txt", the path "/data/b.txt" has the same folder text "/data" and reuses the
  // open descriptor. A folder that failed to open is remembered too and is not tried again for the
  // next file.
  if (folder != folderPath_) {
    folderPath_ = folder;
    // For "/a.txt" the cut is 0 and the folder text is empty, which names nothing, so the root is
    // written out.
    const std::string folderPath = cut == 0 ? "/" : PosixPath(folder);
    // O_PATH needs no read permission on the folder, so files in one that may be entered but not
    // listed still open.
    folder_.Reset(open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  // A folder that cannot be opened: the file's own open tells why.
  if (!folder_) return FileStream::OpenRead(path);
  const std::string name = PosixPath(std::wstring_view(path).substr(cut + 1));
  int64_t size = -1;
  FileHandle handle = Open(Descriptor(folder_), name, O_RDONLY, size);
  if (!handle) throw FileOpenError(path, errno);
  FileStream stream(path, std::move(handle));
  stream.openedSize_ = size;
  return stream;
}

FileStream FileStream::OpenReadWrite(const std::wstring& path) {
  int64_t size = -1;
  FileHandle handle = Open(path, O_RDWR, size);
  if (!handle) throw FileOpenError(path, errno);
  return FileStream(path, std::move(handle));
}

FileStream FileStream::Create(const std::wstring& path) {
  int64_t size = -1;
  FileHandle handle = Open(path, O_RDWR | O_CREAT | O_TRUNC, size);
  if (!handle) throw FileCreateError(path, errno);
  return FileStream(path, std::move(handle));
}

FileStream FileStream::CreateShared(const std::wstring& path) {
  return Create(path);
}

void FileStream::ReadBuffer(void* buffer, size_t count) {
  auto* bytes = static_cast<char*>(buffer);
  while (count > 0) {
    const ssize_t done = read(Descriptor(handle_), bytes, std::min(count, kMaxTransfer));
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) throw FileReadError(path_, errno);
    // The file ended before the full count. position_ and the buffer already include the part that
    // was read.
    if (done == 0) throw FileReadError(path_, ENODATA);
    position_ += done;
    bytes += done;
    count -= static_cast<size_t>(done);
  }
}

void FileStream::WriteBuffer(const void* buffer, size_t count) {
  const auto* bytes = static_cast<const char*>(buffer);
  while (count > 0) {
    const ssize_t done = write(Descriptor(handle_), bytes, std::min(count, kMaxTransfer));
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) throw FileWriteError(path_, errno);
    if (done == 0) throw FileWriteError(path_, ENOSPC);
    position_ += done;
    bytes += done;
    count -= static_cast<size_t>(done);
  }
}

int64_t FileStream::Size() const {
  // A length stored at opening is returned as it was then, even if the file has grown since; a
  // negative one asks the system again.
  if (openedSize_ >= 0) return openedSize_;
  struct stat status;
  if (fstat(Descriptor(handle_), &status) != 0) throw FileReadError(path_, errno);
  return status.st_size;
}

void FileStream::Commit() {
  // Some file systems report a failed write only at close, so the result is checked here, while
  // Reset ignores it.
  if (close(static_cast<int>(handle_.Release())) != 0) throw FileWriteError(path_, errno);
}

void FileStream::Seek(int64_t position) {
  if (lseek(Descriptor(handle_), position, SEEK_SET) < 0) throw FileReadError(path_, errno);
  position_ = position;
}

}  // namespace platform
