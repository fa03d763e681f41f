#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/posix/NotAFile.h"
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

// A folder, a named pipe or a device opens on POSIX; the programs, as Windows, take files
// only. The open does not wait (a pipe's waits for a writer), which a file's reads and writes
// do not heed. `size` gets the file's length. A relative path is taken from the folder `at`.
FileHandle Open(int at, const std::string& path, int flags, int64_t& size) {
  FileHandle file(openat(at, path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666));
  struct stat status;
  if (!file) {
    // A socket cannot be opened at all: say what it is.
    const int error = errno;
    errno = error == ENXIO && fstatat(at, path.c_str(), &status, 0) == 0 && NotAFile(status.st_mode)
                ? static_cast<int>(NotAFile(status.st_mode))
                : error;
  } else if (fstat(static_cast<int>(file.Get()), &status) == 0) {
    size = status.st_size;
    const ErrorCode refusal = S_ISDIR(status.st_mode) ? EISDIR : NotAFile(status.st_mode);
    if (refusal != 0) {
      file.Reset();
      errno = static_cast<int>(refusal);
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

// A path missing in the letter case given, as Windows finds it: the one name of each level
// that is equal to it ignoring case. A picked file is named as its project writes it.
FileHandle OpenIgnoringCase(const std::wstring& path, int64_t& size) {
  bool several = false;
  const std::wstring found = FindIgnoringCase(path, several);
  if (found == path) {
    errno = ENOENT;
    return {};
  }
  return Open(AT_FDCWD, PosixPath(found), O_RDONLY, size);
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
  const std::wstring_view folder = std::wstring_view(path).substr(0, cut);
  if (cut != std::wstring::npos && folder != folderPath_) {
    folderPath_ = folder;
    const std::string folderPath = cut == 0 ? "/" : PosixPath(folder);
    folder_.Reset(open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  int64_t size = -1;
  // A folder that cannot be opened: the file's own open tells why.
  FileHandle handle = cut != std::wstring::npos && folder_
                          ? Open(Descriptor(folder_),
                                 PosixPath(std::wstring_view(path).substr(cut + 1)), O_RDONLY, size)
                          : Open(AT_FDCWD, PosixPath(path), O_RDONLY, size);
  if (!handle && errno == ENOENT) handle = OpenIgnoringCase(path, size);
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

void FileStream::Flush() {
  if (fsync(Descriptor(handle_)) != 0) throw FileWriteError(path_, errno);
}

void FileStream::Seek(int64_t position) {
  if (lseek(Descriptor(handle_), position, SEEK_SET) < 0) throw FileReadError(path_, errno);
  position_ = position;
}

}  // namespace platform
