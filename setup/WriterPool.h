#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/win32/Handle.h"
#include "setup/FileWriters.h"
#include "setup/TargetsInFlight.h"

namespace setup {

class InstallView;

// Under Wine, 20,000 small files went fastest with four writers; eight were slower again.
inline constexpr int kMostWriters = 4;

// The caps of a pool. Without a thread or room for a file every file would wait for ever,
// so they are refused where the caps are made: std::invalid_argument, or a compile error in
// a constant expression.
class PoolLimits {
 public:
  constexpr explicit PoolLimits(int threads = kMostWriters, size_t files = 64,
                                size_t bytes = size_t{16} << 20)
      : threads_(threads), files_(files), bytes_(bytes) {
    if (threads < 1 || files < 1)
      throw std::invalid_argument("a writer pool needs a thread and room for a file");
  }

  int Threads() const { return threads_; }  // of which at most kMostWriters start
  size_t Files() const { return files_; }   // handed on and not yet closed
  size_t Bytes() const { return bytes_; }   // handed on and not yet written; one piece passes

 private:
  int threads_;
  size_t files_;
  size_t bytes_;
};

// Writer threads that create, write and close the files handed on. The window's thread
// keeps the order, the caps and every decision; whenever it has to wait (for a file in the
// way, for room), it waits through the install view, which keeps the window serviced. The
// writers take files first come, first served, each file's blocks in order, and carry their
// errors back as exception_ptr.
class WriterPool final : public FileWriters {
 public:
  WriterPool(InstallView& view, PoolLimits limits);
  // Stops the writers as Finish does, but waits for them without the view: it may run while
  // an exception unwinds the stack, where a message handled would run a window's handler in
  // the middle of the failing call.
  ~WriterPool() override;
  WriterPool(const WriterPool&) = delete;
  WriterPool& operator=(const WriterPool&) = delete;

  void WaitForWay(int64_t entry, const std::wstring& target, std::wstring_view name) override;
  void Begin(int64_t entry, const std::wstring& target) override;
  std::span<std::byte> Piece(size_t size) override;
  void Hand() override;
  void End() override;
  bool Failed() const override;
  WriteFailure Finish() override;
  int Threads() const override { return started_; }
  size_t PeakBytes() const override { return peakBytes_; }
  size_t PeakFiles() const { return peakFiles_; }

 private:
  // A piece handed on, in a file's chain of pieces.
  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    size_t size = 0;
    std::unique_ptr<Block> next;
  };
  // One file. Its one owner passes it on: the queue, then its writer, then the finished
  // files, until the window's thread collects it between two files. Meanwhile the window's
  // thread refers to the file it is receiving.
  struct Job {
    Job(int64_t entry, std::wstring target, std::wstring key)
        : entry(entry), target(std::move(target)), key(std::move(key)) {}
    const int64_t entry;
    const std::wstring target;
    const std::wstring key;
    std::unique_ptr<Job> next;       // in the queue, later among the finished
    std::unique_ptr<Block> writing;  // its writer's own: the piece being written
    std::unique_ptr<Block> first;    // handed on, not yet taken
    Block* last = nullptr;
    bool ended = false;      // every piece handed on
    bool abandoned = false;  // its pieces stopped coming
    bool done = false;       // written, failed or left out
  };
  // What the window's thread waits for; -1: not this.
  struct Wake {
    int64_t entry = -1;  // this entry's file done
    int64_t files = -1;  // no more files held than this
    int64_t bytes = -1;  // no more bytes held than this
  };
  enum class Arrival { Block, End, Abandoned };

  static DWORD WINAPI WriterThread(void* pool);
  void RunWriter();
  std::exception_ptr Write(Job& job) noexcept;
  Arrival NextBlock(Job& job);
  void Done(std::unique_ptr<Job> job, std::exception_ptr error);
  void FreeBlocks(Job& job);
  void FailLocked(int64_t entry, std::exception_ptr error);
  void StopLocked();
  bool WakeDue() const;
  void WakeWindowThread();
  void WaitLocked(Wake wake);
  void CollectLocked();

  InstallView& view_;
  const PoolLimits limits_;
  platform::UniqueHandle changed_;  // set for the window's thread when its wait is over
  platform::UniqueHandle threads_[kMostWriters];
  int started_ = 0;

  mutable SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE jobQueued_ = CONDITION_VARIABLE_INIT;
  CONDITION_VARIABLE blockHanded_ = CONDITION_VARIABLE_INIT;
  // Under lock_:
  std::unique_ptr<Job> firstQueued_;  // not yet taken by a writer, in entry order
  Job* lastQueued_ = nullptr;
  std::unique_ptr<Job> finished_;  // done, not yet collected
  Job* receiving_ = nullptr;       // begun and not yet ended
  size_t bytesHeld_ = 0, peakBytes_ = 0;
  size_t filesHeld_ = 0, peakFiles_ = 0;
  int running_ = 0;
  bool stopping_ = false;
  WriteFailure failure_;
  std::unique_ptr<Block> spare_;  // full blocks written, for the next ones: warm in the cache
  bool windowWaiting_ = false;
  Wake wake_;

  // The window's thread's own:
  TargetsInFlight targets_;
  std::wstring nextKey_;
  bool nextShort_ = false;
  std::unique_ptr<Block> piece_;
};

}  // namespace setup
