#include "setup/WriterPool.h"

#include <algorithm>
#include <utility>

#include "setup/Install.h"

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
  // Done files wait there for the window's thread: never more than it lets be held.
  finished_.reserve(limits_.files + 1);
  if (!changed_) return;
  for (int i = 0; i < limits_.threads; ++i) {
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
    threads_.emplace_back(thread);
  }
}

WriterPool::~WriterPool() {
  Finish();
}

// The window's thread.

void WriterPool::WaitForWay(const std::wstring& target) {
  nextKey_ = TargetsInFlight::KeyOf(target);
  ExclusiveLock lock(lock_);
  for (;;) {
    CollectLocked();
    const int64_t blocking = targets_.Blocking(nextKey_);
    if (blocking == 0 && filesHeld_ < limits_.files) return;
    // Once full, room for half the files at once, so that a wait is not paid for each one.
    WaitLocked(blocking != 0 ? Wake{.entry = blocking} : Wake{.files = Signed(limits_.files / 2)});
  }
}

void WriterPool::Begin(int64_t entry, const std::wstring& target) {
  Job* job = jobs_.emplace(entry, std::make_unique<Job>(entry, target, nextKey_)).first->second.get();
  targets_.Add(std::move(nextKey_), entry);
  ExclusiveLock lock(lock_);
  queue_.push_back(job);
  receiving_ = job;
  peakFiles_ = std::max(peakFiles_, ++filesHeld_);
  WakeConditionVariable(&jobQueued_);
}

std::span<std::byte> WriterPool::Piece(size_t size) {
  {
    ExclusiveLock lock(lock_);
    const size_t resume = std::min(limits_.bytes / 2, limits_.bytes > size ? limits_.bytes - size : 0);
    while (bytesHeld_ > 0 && bytesHeld_ + size > limits_.bytes)
      WaitLocked({.bytes = Signed(resume)});
    peakBytes_ = std::max(peakBytes_, bytesHeld_ += size);
  }
  piece_ = {std::make_unique_for_overwrite<std::byte[]>(size), size};
  return {piece_.bytes.get(), size};
}

void WriterPool::Hand() {
  ExclusiveLock lock(lock_);
  if (receiving_->done) {
    // Its writer has given up on the file: the bytes go nowhere.
    bytesHeld_ -= piece_.size;
    piece_ = {};
    return;
  }
  receiving_->blocks.push_back(std::move(piece_));
  WakeAllConditionVariable(&blockHanded_);
}

void WriterPool::End() {
  ExclusiveLock lock(lock_);
  Job* job = std::exchange(receiving_, nullptr);
  job->ended = true;
  WakeAllConditionVariable(&blockHanded_);
  if (job->collected) jobs_.erase(job->entry);
}

bool WriterPool::Failed() const {
  ExclusiveLock lock(lock_);
  return failure_.error != nullptr;
}

WriteFailure WriterPool::Finish() {
  {
    ExclusiveLock lock(lock_);
    if (receiving_ != nullptr) {
      std::exchange(receiving_, nullptr)->abandoned = true;
      WakeAllConditionVariable(&blockHanded_);
    }
    stopping_ = true;
    WakeAllConditionVariable(&jobQueued_);
    while (running_ > 0) WaitLocked({});
  }
  // Past their last look at the pool, the writers only return.
  std::vector<HANDLE> handles;
  for (const platform::UniqueHandle& thread : threads_) handles.push_back(thread.Get());
  if (!handles.empty())
    WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, INFINITE);
  threads_.clear();
  return failure_;
}

void WriterPool::WaitLocked(Wake wake) {
  wake_ = wake;
  windowWaiting_ = true;
  ReleaseSRWLockExclusive(&lock_);
  struct Relock {
    SRWLOCK& lock;
    ~Relock() { AcquireSRWLockExclusive(&lock); }
  } relock{lock_};
  view_.WaitFor(changed_.Get());
}

void WriterPool::CollectLocked() {
  for (int64_t entry : finished_) {
    auto found = jobs_.find(entry);
    Job& job = *found->second;
    targets_.Remove(job.key);
    // The file still being received stays until it is ended.
    if (job.ended || job.abandoned)
      jobs_.erase(found);
    else
      job.collected = true;
  }
  finished_.clear();
}

// The writers.

DWORD WINAPI WriterPool::WriterThread(void* pool) {
  static_cast<WriterPool*>(pool)->RunWriter();
  return 0;
}

void WriterPool::RunWriter() {
  ExclusiveLock lock(lock_);
  for (;;) {
    while (queue_.empty() && !stopping_)
      SleepConditionVariableSRW(&jobQueued_, &lock_, INFINITE, 0);
    if (queue_.empty()) break;
    Job& job = *queue_.front();
    queue_.pop_front();
    std::exception_ptr error;
    // After a failure, later files are left out: absent rather than written.
    if (!job.abandoned && !(failure_.error && job.entry > failure_.entry)) {
      ReleaseSRWLockExclusive(&lock_);
      error = Write(job);
      AcquireSRWLockExclusive(&lock_);
    }
    Done(job, std::move(error));
  }
  --running_;
  if (windowWaiting_ && WakeDue()) WakeWindowThread();
}

std::exception_ptr WriterPool::Write(Job& job) {
  try {
    EntryFile file(job.target);
    Arrival arrival;
    while ((arrival = NextBlock(job)) == Arrival::Block)
      file.Write({job.writing.bytes.get(), job.writing.size});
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
  // Freed outside the lock, at the return.
  const Block written = std::exchange(job.writing, {});
  ExclusiveLock lock(lock_);
  bytesHeld_ -= written.size;
  if (windowWaiting_ && WakeDue()) WakeWindowThread();
  while (job.blocks.empty() && !job.ended && !job.abandoned)
    SleepConditionVariableSRW(&blockHanded_, &lock_, INFINITE, 0);
  if (job.abandoned) return Arrival::Abandoned;
  if (job.blocks.empty()) return Arrival::End;
  job.writing = std::move(job.blocks.front());
  job.blocks.pop_front();
  return Arrival::Block;
}

void WriterPool::Done(Job& job, std::exception_ptr error) {
  job.done = true;
  bytesHeld_ -= job.writing.size;
  for (const Block& block : job.blocks) bytesHeld_ -= block.size;
  job.writing = {};
  job.blocks.clear();
  --filesHeld_;
  finished_.push_back(job.entry);
  if (error && (!failure_.error || job.entry < failure_.entry))
    failure_ = {job.entry, std::move(error)};
  if (windowWaiting_ && (job.entry == wake_.entry || WakeDue())) WakeWindowThread();
}

bool WriterPool::WakeDue() const {
  return (stopping_ && running_ == 0) || Signed(filesHeld_) <= wake_.files ||
         Signed(bytesHeld_) <= wake_.bytes;
}

void WriterPool::WakeWindowThread() {
  windowWaiting_ = false;
  SetEvent(changed_.Get());
}

}  // namespace setup
