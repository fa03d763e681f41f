#pragma once

#include <string>

#include "platform/FileHandle.h"
#include "platform/Stream.h"

namespace platform {

// Whether other programs may read a file while we hold it open, or do anything with it.
enum class Sharing { Exclusive, ShareRead, ShareAll };

// A file opened in one of the programs' modes; every handle is exclusive unless asked
// otherwise, so another open handle on the same file makes the open fail.
class FileStream final : public Stream {
 public:
  // Existing file, read only. Throws FileOpenError.
  static FileStream OpenRead(const std::wstring& path, Sharing sharing = Sharing::Exclusive);
  // Existing file, read and write. Throws FileOpenError.
  static FileStream OpenReadWrite(const std::wstring& path);
  // New or truncated file, read and write. Throws FileCreateError.
  static FileStream Create(const std::wstring& path);
  // New or truncated file, write only, which other programs may read and write while it is
  // open, as the profile functions leave a file they write. Throws FileCreateError.
  static FileStream CreateShared(const std::wstring& path);

  FileStream(FileStream&&) noexcept = default;
  FileStream& operator=(FileStream&&) noexcept = default;

  void ReadBuffer(void* buffer, size_t count) override;
  void WriteBuffer(const void* buffer, size_t count) override;
  int64_t Position() const override { return position_; }
  int64_t Size() const override;
  void Seek(int64_t position);

  const std::wstring& Path() const { return path_; }
  void Close() { handle_.Reset(); }
  // Puts what was written on the disk. Throws FileWriteError.
  void Flush();
  // Closes a written file, where a failure may surface only now (a delayed write to a network
  // share). Throws FileWriteError.
  void Commit();

 private:
  friend class FileOpener;
  friend FileStream CreateFileBeside(const std::wstring& path);
  FileStream(std::wstring path, FileHandle handle)
      : path_(std::move(path)), handle_(std::move(handle)) {}

  std::wstring path_;
  FileHandle handle_;
  int64_t position_ = 0;  // kept here: every transfer moves it by its full count
  // The length of a file opened for reading where the open learnt it (POSIX, whose check
  // that it is no folder asks for it): a read-only stream's Size() then asks nothing more.
  int64_t openedSize_ = -1;
};

// Opens files for reading one after another, as FileStream::OpenRead does with Exclusive. On
// POSIX a file opens relative to its folder, which stays open while the files that follow are
// in it, so that the system does not walk the whole path again for each of many small files;
// on Windows each file opens by its path. A name missing in the letter case given is found
// as Windows finds it, ignoring the case (POSIX, where a picked file is named as its project
// writes it).
class FileOpener {
 public:
  // Throws FileOpenError.
  FileStream OpenRead(const std::wstring& path);

 private:
  std::wstring folderPath_;  // the folder of the file opened last (POSIX)
  FileHandle folder_;        // that folder, when it could be opened
};

}  // namespace platform
