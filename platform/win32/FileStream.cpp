/*
 * Opens files and moves whole buffers to and from them, turning each failed system call into an
 * exception that names the path. A FileStream owns its handle and counts in position_ the bytes
 * moved, in step with the system's file pointer, which Seek sets. Commit gives the handle up, so
 * it comes after the last read, write or flush.
 */
#include "platform/FileStream.h"

#include <windows.h>

#include <algorithm>

#include "platform/Error.h"
#include "platform/win32/SystemPath.h"

namespace platform {

// The held handle is closed before the new one is taken, so passing the handle already held would
// leave a closed one here.
void FileHandle::Reset(Native native) {
  if (*this) CloseHandle(reinterpret_cast<HANDLE>(native_));
  native_ = native;
}

namespace {

// ReadFile and WriteFile take a DWORD count.
constexpr size_t kMaxTransfer = 1u << 30;

// Does not throw: the caller tests the handle and reads GetLastError before another system call
// can change it. With Exclusive the share mode is 0, so the open fails while another program has
// the file open for reading or writing.
FileHandle Open(const std::wstring& path, DWORD access, DWORD disposition,
                Sharing sharing = Sharing::Exclusive) {
  const DWORD share = sharing == Sharing::ShareAll
                          ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                      : sharing == Sharing::ShareRead ? FILE_SHARE_READ
                                                      : 0;
  return FileHandle(reinterpret_cast<FileHandle::Native>(
      CreateFileW(SystemPath(path).c_str(), access, share, nullptr, disposition,
                  FILE_ATTRIBUTE_NORMAL, nullptr)));
}

HANDLE Win32(const FileHandle& handle) {
  return reinterpret_cast<HANDLE>(handle.Get());
}

}  // namespace

FileStream FileStream::OpenRead(const std::wstring& path, Sharing sharing) {
  FileHandle handle(Open(path, GENERIC_READ, OPEN_EXISTING, sharing));
  if (!handle) throw FileOpenError(path, GetLastError());
  return FileStream(path, std::move(handle));
}

FileStream FileOpener::OpenRead(const std::wstring& path) {
  return FileStream::OpenRead(path);
}

FileStream FileStream::OpenReadWrite(const std::wstring& path) {
  FileHandle handle(Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING));
  if (!handle) throw FileOpenError(path, GetLastError());
  return FileStream(path, std::move(handle));
}

FileStream FileStream::Create(const std::wstring& path) {
  // CREATE_ALWAYS empties a file that is already there.
  FileHandle handle(Open(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS));
  if (!handle) throw FileCreateError(path, GetLastError());
  return FileStream(path, std::move(handle));
}

FileStream FileStream::CreateShared(const std::wstring& path) {
  // Others may read and write the file meanwhile but not delete or rename it, a mix that none of
  // Open's sharing modes gives.
  FileHandle handle(reinterpret_cast<FileHandle::Native>(
      CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
  if (!handle) throw FileCreateError(path, GetLastError());
  return FileStream(path, std::move(handle));
}

void FileStream::ReadBuffer(void* buffer, size_t count) {
  auto* bytes = static_cast<char*>(buffer);
  while (count > 0) {
    // A count of 2.5 GiB goes in pieces of 1, 1 and 0.5 GiB.
    DWORD asked = static_cast<DWORD>(std::min(count, kMaxTransfer));
    DWORD done = 0;
    if (!ReadFile(Win32(handle_), bytes, asked, &done, nullptr))
      throw FileReadError(path_, GetLastError());
    position_ += done;
    // At the end of the file ReadFile succeeds with 0 bytes, and without this test the loop would
    // never end. A file that is too short therefore throws, with the first part of the buffer
    // already filled.
    if (done == 0) throw FileReadError(path_, ERROR_HANDLE_EOF);
    bytes += done;
    count -= done;
  }
}

void FileStream::WriteBuffer(const void* buffer, size_t count) {
  const auto* bytes = static_cast<const char*>(buffer);
  while (count > 0) {
    DWORD asked = static_cast<DWORD>(std::min(count, kMaxTransfer));
    DWORD done = 0;
    if (!WriteFile(Win32(handle_), bytes, asked, &done, nullptr))
      throw FileWriteError(path_, GetLastError());
    position_ += done;
    // A write that stores less without failing means the disk is full.
    if (done == 0) throw FileWriteError(path_, ERROR_DISK_FULL);
    bytes += done;
    count -= done;
  }
}

int64_t FileStream::Size() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Win32(handle_), &size)) throw FileReadError(path_, GetLastError());
  return size.QuadPart;
}

void FileStream::Commit() {
  // Release empties handle_ first, so the handle is not closed a second time even when this close
  // fails. Closing here lets the failure be reported, which Reset does not do.
  if (!CloseHandle(reinterpret_cast<HANDLE>(handle_.Release())))
    throw FileWriteError(path_, GetLastError());
}

void FileStream::Flush() {
  // The system flushes only a handle opened for writing, so a stream from OpenRead throws here.
  if (!FlushFileBuffers(Win32(handle_))) throw FileWriteError(path_, GetLastError());
}

void FileStream::Seek(int64_t position) {
  LARGE_INTEGER target;
  target.QuadPart = position;
  if (!SetFilePointerEx(Win32(handle_), target, nullptr, FILE_BEGIN))
    throw FileReadError(path_, GetLastError());
  // Set only once the system's pointer has moved, so that a failed seek leaves both where they
  // were.
  position_ = position;
}

}  // namespace platform
