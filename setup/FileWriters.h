#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string>

namespace setup {

// The earliest entry whose file could not be written, and its error; no error when none.
struct WriteFailure {
  int64_t entry = 0;
  std::exception_ptr error;
};

// Where the installation's files go. The window's thread hands on each entry's target and
// bytes in entry order; the files are created, written and closed either at once on that
// thread or by writer threads. Failures, a lack of memory among them, come back through
// Failed and Finish only, never as exceptions of these calls.
class FileWriters {
 public:
  virtual ~FileWriters() = default;

  // Waits until no file in flight is `target` or a folder on its way, and there is room for
  // one more file: the one of `entry`, before it is begun.
  virtual void WaitForWay(int64_t entry, const std::wstring& target) = 0;
  // Starts the file of `entry` at `target`, right after WaitForWay for the same entry.
  virtual void Begin(int64_t entry, const std::wstring& target) = 0;
  // Room for the next `size` bytes of the file begun last, at most one block; Hand passes
  // them on once they are filled in. Once the writers have failed, the room may be none.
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

}  // namespace setup
