#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Handle.h"
#include "setup/FileWriters.h"
#include "setup/TargetsInFlight.h"

namespace setup {

struct PoolLimits {
  int threads = 4;
  size_t bytes = size_t{16} << 20;  // handed on and not yet written
  size_t files = 64;                // handed on and not yet closed
};

// Writer threads that create, write and close the files handed on. The window's thread
// keeps the order, the caps and every decision; whenever it has to wait (for a file in the
// way, for room), it waits through the install view, which keeps the window serviced. The
// writers take files first come, first served, each file's blocks in order, and carry their
// errors back as exception_ptr.
class WriterPool final : public FileWriters {
 public:
  WriterPool(InstallView& view, PoolLimits limits);
  ~WriterPool() override;
  WriterPool(const WriterPool&) = delete;
  WriterPool& operator=(const WriterPool&) = delete;

  void WaitForWay(const std::wstring& target) override;
  void Begin(int64_t entry, const std::wstring& target) override;
  std::span<std::byte> Piece(size_t size) override;
  void Hand() override;
  void End() override;
  bool Failed() const override;
  WriteFailure Finish() override;
  int Threads() const override { return static_cast<int>(threads_.size()); }
  size_t PeakBytes() const override { return peakBytes_; }
  size_t PeakFiles() const { return peakFiles_; }

 private:
  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    size_t size = 0;
  };
  struct Job {
    Job(int64_t entry, std::wstring target, std::wstring key)
        : entry(entry), target(std::move(target)), key(std::move(key)) {}
    int64_t entry;
    std::wstring target;
    std::wstring key;        // the window's thread's own
    bool collected = false;  // the window's thread's own: its finish seen
    Block writing;           // its writer's own: the block being written
    std::deque<Block> blocks;
    bool ended = false;      // every block handed on
    bool abandoned = false;  // its blocks stopped coming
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
  std::exception_ptr Write(Job& job);
  Arrival NextBlock(Job& job);
  void Done(Job& job, std::exception_ptr error);
  bool WakeDue() const;
  void WakeWindowThread();
  void WaitLocked(Wake wake);
  void CollectLocked();

  InstallView& view_;
  const PoolLimits limits_;
  platform::UniqueHandle changed_;  // set for the window's thread when its wait is over
  std::vector<platform::UniqueHandle> threads_;

  mutable SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE jobQueued_ = CONDITION_VARIABLE_INIT;
  CONDITION_VARIABLE blockHanded_ = CONDITION_VARIABLE_INIT;
  // Under lock_:
  std::deque<Job*> queue_;        // not yet taken by a writer
  std::vector<int64_t> finished_;  // done, not yet collected
  Job* receiving_ = nullptr;       // begun and not yet ended
  size_t bytesHeld_ = 0, peakBytes_ = 0;
  size_t filesHeld_ = 0, peakFiles_ = 0;
  int running_ = 0;
  bool stopping_ = false;
  WriteFailure failure_;
  bool windowWaiting_ = false;
  Wake wake_;

  // The window's thread's own:
  std::unordered_map<int64_t, std::unique_ptr<Job>> jobs_;
  TargetsInFlight targets_;
  std::wstring nextKey_;
  Block piece_;
};

}  // namespace setup
