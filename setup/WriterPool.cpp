/*
 * Writes files on several threads while the window's thread supplies their bytes. For each entry
 * that thread calls WaitForWay, Begin, Piece and Hand for each piece, then End; Finish comes last.
 * A job passes from the queue to one writer and then to the finished list, where CollectLocked
 * frees it. lock_ guards the lists, counts and failure, while targets_, nextKey_ and piece_ are
 * used by the window's thread alone. Methods ending in Locked need the lock held.
 */
#include "setup/WriterPool.h"

#include <algorithm>
#include <utility>

#include "package/BlockCopy.h"
#include "setup/EntryFile.h"
#include "setup/InstallView.h"

namespace setup {
namespace {

class ExclusiveLock {
 public:
  explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock_); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  SRWLOCK& lock_;
};

int64_t Signed(size_t count) {
  return static_cast<int64_t>(count);
}

}  // namespace

WriterPool::WriterPool(InstallView& view, PoolLimits limits)
    : view_(view), limits_(limits), changed_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  if (!changed_) return;
  for (int i = 0; i < std::min(limits_.Threads(), kMostWriters); ++i) {
    {
      ExclusiveLock lock(lock_);
      ++running_;
    }
    HANDLE thread = CreateThread(nullptr, 0, WriterThread, this, 0, nullptr);
    if (thread == nullptr) {
      ExclusiveLock lock(lock_);
      --running_;
      break;
    }
    threads_[started_++].Reset(thread);
  }
}

WriterPool::~WriterPool() {
  {
    ExclusiveLock lock(lock_);
    StopLocked();
  }
  for (const platform::UniqueHandle& thread : threads_)
    if (thread) WaitForSingleObject(thread.Get(), INFINITE);
}

// The window's thread. What its calls throw, in practice a lack of memory, fails the entry
// at hand instead.

void WriterPool::WaitForWay(int64_t entry, const std::wstring& target) {
  try {
    nextKey_ = TargetsInFlight::KeyOf(target);
    ExclusiveLock lock(lock_);
    for (;;) {
      // The lock stays held from here until WaitLocked has noted what to wait for, so the blocking
      // file cannot finish unnoticed in between.
      CollectLocked();
      const int64_t blocking = targets_.Blocking(nextKey_);
      if (blocking == 0 && filesHeld_ < limits_.Files()) return;
      // Once full, room for half the files at once, so that a wait is not paid for each one.
      WaitLocked(blocking != 0 ? Wake{.entry = blocking}
                               : Wake{.files = Signed(limits_.Files() / 2)});
    }
  } catch (...) {
    ExclusiveLock lock(lock_);
    FailLocked(entry, std::current_exception());
  }
}

void WriterPool::Begin(int64_t entry, const std::wstring& target) {
  try {
    auto job = std::make_unique<Job>(entry, target, nextKey_);
    targets_.Add(std::move(nextKey_), entry);
    // What can throw is done by now, so a job is queued whole or not at all. receiving_ may point
    // to it even after its writer is done, because finished jobs are freed only between files.
    ExclusiveLock lock(lock_);
    receiving_ = job.get();
    Job* queued = job.get();
    (lastQueued_ ? lastQueued_->next : firstQueued_) = std::move(job);
    lastQueued_ = queued;
    peakFiles_ = std::max(peakFiles_, ++filesHeld_);
    WakeConditionVariable(&jobQueued_);
  } catch (...) {
    ExclusiveLock lock(lock_);
    FailLocked(entry, std::current_exception());
  }
}

std::span<std::byte> WriterPool::Piece(size_t size) {
  std::unique_ptr<Block> spare;
  {
    ExclusiveLock lock(lock_);
    // The level to wait for is half the limit, or less when the piece needs more room. With a
    // limit of 100, a piece of 30 waits until 50 are held, one of 80 until 20, and one of 120
    // until none, and is then let in alone.
    const size_t resume =
        std::min(limits_.Bytes() / 2, limits_.Bytes() > size ? limits_.Bytes() - size : 0);
    while (bytesHeld_ > 0 && bytesHeld_ + size > limits_.Bytes())
      WaitLocked({.bytes = Signed(resume)});
    peakBytes_ = std::max(peakBytes_, bytesHeld_ += size);
    if (size == package::kCopyBlockSize && spare_) {
      spare = std::move(spare_);
      spare_ = std::move(spare->next);
    }
  }
  try {
    piece_ = spare ? std::move(spare)
                   : std::unique_ptr<Block>(new Block{
                         std::make_unique_for_overwrite<std::byte[]>(size), size, nullptr});
  } catch (...) {
    ExclusiveLock lock(lock_);
    bytesHeld_ -= size;
    if (receiving_) FailLocked(receiving_->entry, std::current_exception());
    return {};
  }
  return {piece_->bytes.get(), size};
}

void WriterPool::Hand() {
  // No room was made for the piece: its bytes go nowhere.
  if (!piece_) return;
  ExclusiveLock lock(lock_);
  Job* job = receiving_;
  // Done has already freed the blocks of a job marked done; a piece linked to it now would count
  // as held for good and could stall Piece.
  if (job == nullptr || job->done) {
    // No file, or its writer has given up on it.
    bytesHeld_ -= piece_->size;
    piece_.reset();
    return;
  }
  Block* block = piece_.get();
  (job->last ? job->last->next : job->first) = std::move(piece_);
  job->last = block;
  // Writers waiting for different files share this condition variable. Waking just one could pick
  // a writer whose file got nothing, and the right one would sleep on.
  WakeAllConditionVariable(&blockHanded_);
}

void WriterPool::End() {
  ExclusiveLock lock(lock_);
  // None when its Begin failed.
  if (Job* job = std::exchange(receiving_, nullptr)) {
    job->ended = true;
    WakeAllConditionVariable(&blockHanded_);
  }
}

bool WriterPool::Failed() const {
  ExclusiveLock lock(lock_);
  return failure_.error != nullptr;
}

WriteFailure WriterPool::Finish() {
  {
    ExclusiveLock lock(lock_);
    StopLocked();
    while (running_ > 0) WaitLocked({});
    CollectLocked();
  }
  // Past their last look at the pool, the writers only return.
  for (platform::UniqueHandle& thread : threads_) {
    if (thread) WaitForSingleObject(thread.Get(), INFINITE);
    thread.Reset();
  }
  return failure_;
}

void WriterPool::FailLocked(int64_t entry, std::exception_ptr error) {
  // The earliest entry's failure is the one reported.
  if (!failure_.error || entry < failure_.entry) failure_ = {entry, std::move(error)};
}

void WriterPool::StopLocked() {
  if (Job* job = std::exchange(receiving_, nullptr)) {
    job->abandoned = true;
    WakeAllConditionVariable(&blockHanded_);
  }
  // Writers look at this only when the queue is empty, so files already queued are still dealt
  // with before the threads end.
  stopping_ = true;
  WakeAllConditionVariable(&jobQueued_);
}

void WriterPool::WaitLocked(Wake wake) {
  // Noted before the lock is released, so a writer that makes progress right afterwards sees the
  // wish and sets the event. The return proves nothing by itself: each caller loops and tests its
  // condition again.
  wake_ = wake;
  windowWaiting_ = true;
  ReleaseSRWLockExclusive(&lock_);
  // Takes the lock again even when WaitFor throws, since the caller's ExclusiveLock will release
  // it.
  struct Relock {
    SRWLOCK& lock;
    ~Relock() { AcquireSRWLockExclusive(&lock); }
  } relock{lock_};
  view_.WaitFor(changed_.Get());
}

// Between two files, so that the file being received is never among them.
void WriterPool::CollectLocked() {
  while (std::unique_ptr<Job> job = std::move(finished_)) {
    finished_ = std::move(job->next);
    targets_.Remove(job->key);
  }
}

// The writers.

DWORD WINAPI WriterPool::WriterThread(void* pool) {
  static_cast<WriterPool*>(pool)->RunWriter();
  return 0;
}

void WriterPool::RunWriter() {
  ExclusiveLock lock(lock_);
  for (;;) {
    while (!firstQueued_ && !stopping_) SleepConditionVariableSRW(&jobQueued_, &lock_, INFINITE, 0);
    if (!firstQueued_) break;
    std::unique_ptr<Job> job = std::move(firstQueued_);
    firstQueued_ = std::move(job->next);
    if (!firstQueued_) lastQueued_ = nullptr;
    // With entry 7 failed, entry 9 is skipped but entry 5 is still written, as a failure of its
    // own would be the earlier one and replace that of 7.
    std::exception_ptr error;
    // After a failure, later files are left out: absent rather than written.
    if (!job->abandoned && !(failure_.error && job->entry > failure_.entry)) {
      ReleaseSRWLockExclusive(&lock_);
      // Write is noexcept, so the lock is sure to be taken again before Done, which needs it.
      error = Write(*job);
      AcquireSRWLockExclusive(&lock_);
    }
    Done(std::move(job), std::move(error));
  }
  --running_;
  if (windowWaiting_ && WakeDue()) WakeWindowThread();
}

std::exception_ptr WriterPool::Write(Job& job) noexcept {
  try {
    EntryFile file(job.target);
    Arrival arrival;
    while ((arrival = NextBlock(job)) == Arrival::Block)
      file.Write({job.writing->bytes.get(), job.writing->size});
    if (arrival == Arrival::Abandoned)
      file.Discard();
    else
      file.Close();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

WriterPool::Arrival WriterPool::NextBlock(Job& job) {
  // A full block is kept for the next one; a last piece is freed outside the lock, at the
  // return.
  std::unique_ptr<Block> written = std::move(job.writing);
  ExclusiveLock lock(lock_);
  // Given back before waiting for more: the window's thread may itself be waiting in Piece for
  // this room, and then neither would go on.
  if (written) bytesHeld_ -= written->size;
  if (written && written->size == package::kCopyBlockSize) {
    written->next = std::move(spare_);
    spare_ = std::move(written);
  }
  if (windowWaiting_ && WakeDue()) WakeWindowThread();
  while (!job.first && !job.ended && !job.abandoned)
    SleepConditionVariableSRW(&blockHanded_, &lock_, INFINITE, 0);
  if (job.abandoned) return Arrival::Abandoned;
  if (!job.first) return Arrival::End;
  job.writing = std::move(job.first);
  job.first = std::move(job.writing->next);
  if (!job.first) job.last = nullptr;
  return Arrival::Block;
}

void WriterPool::Done(std::unique_ptr<Job> job, std::exception_ptr error) {
  const int64_t entry = job->entry;
  job->done = true;
  FreeBlocks(*job);
  --filesHeld_;
  job->next = std::move(finished_);
  finished_ = std::move(job);
  if (error) FailLocked(entry, std::move(error));
  if (windowWaiting_ && (entry == wake_.entry || WakeDue())) WakeWindowThread();
}

void WriterPool::FreeBlocks(Job& job) {
  if (job.writing) bytesHeld_ -= job.writing->size;
  job.writing.reset();
  // Unlinked one at a time, so that a long chain is not destroyed through nested destructors.
  for (; job.first; job.first = std::move(job.first->next)) bytesHeld_ -= job.first->size;
  job.last = nullptr;
}

bool WriterPool::WakeDue() const {
  // The last writer to leave after a stop wakes Finish. Otherwise a level decides: with files at
  // 4, the wake is due when the count falls from 5 to 4.
  return (stopping_ && running_ == 0) || Signed(filesHeld_) <= wake_.files ||
         Signed(bytesHeld_) <= wake_.bytes;
}

void WriterPool::WakeWindowThread() {
  windowWaiting_ = false;
  SetEvent(changed_.Get());
}

}  // namespace setup
