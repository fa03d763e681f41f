#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/FileStream.h"

namespace setup {

class InstallView;

// The earliest entry whose file could not be written, and its error; no error when none.
struct WriteFailure {
  int64_t entry = 0;
  std::exception_ptr error;
};

// Where the installation's files go. The window's thread hands on each entry's target and
// bytes in entry order; the files are created, written and closed either at once on that
// thread or by writer threads. Failures come back through Failed and Finish only, never as
// exceptions of these calls.
class FileWriters {
 public:
  virtual ~FileWriters() = default;

  // Waits until no file in flight is `target` or a folder on its way, and there is room for
  // one more file. `name`, the entry's name below the installation folder, decides whether
  // its file must be alone in flight (TargetsInFlight).
  virtual void WaitForWay(const std::wstring& target, std::wstring_view name) = 0;
  // Starts the file of `entry` at `target`, right after WaitForWay for the same target.
  virtual void Begin(int64_t entry, const std::wstring& target) = 0;
  // Room for the next `size` bytes of the file begun last, at most one block; Hand passes
  // them on once they are filled in.
  virtual std::span<std::byte> Piece(size_t size) = 0;
  virtual void Hand() = 0;
  // The file begun last has all its bytes.
  virtual void End() = 0;

  // Whether a file has failed; nothing more is then handed on.
  virtual bool Failed() const = 0;
  // Writes every file that got all its bytes, up to the earliest failure, and removes the one
  // whose bytes stopped coming. When it returns, no writer runs or holds a file.
  virtual WriteFailure Finish() = 0;

  // The writer threads (0: the calling thread writes) and the most bytes held at once.
  virtual int Threads() const = 0;
  virtual size_t PeakBytes() const = 0;
};

// The processors of this machine, which the writer threads follow.
int Processors();

// Writer threads, min(4, processors); on one processor, the calling thread itself.
std::unique_ptr<FileWriters> MakeFileWriters(InstallView& view);
// Each file created, written and closed on the calling thread, in entry order.
std::unique_ptr<FileWriters> MakeImmediateWriters();

// One entry's file while its bytes arrive. A file whose write or close failed, or whose
// bytes stopped coming, is removed, so that no shortened file stays behind looking whole.
class EntryFile {
 public:
  // Throws FileCreateError; an existing file is then left as it is.
  explicit EntryFile(const std::wstring& target) : file_(platform::FileStream::Create(target)) {}
  void Write(std::span<const std::byte> bytes);
  void Close();
  void Discard();

 private:
  platform::FileStream file_;
};

}  // namespace setup
