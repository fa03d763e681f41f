/*
 * Chooses how entry files are written: by a WriterPool when more than one thread is allowed and
 * the pool got any, otherwise at once on the calling thread. ImmediateWriters takes its steps in
 * the order Begin, then Piece and Hand for each block, then End, with one file open at a time. It
 * keeps the first failure with its entry number and skips the later steps, so the caller learns of
 * it through Failed or Finish and not by an exception.
 */
#include "setup/FileWriters.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "package/BlockCopy.h"
#include "platform/FileSystem.h"
#include "setup/WriterPool.h"

namespace setup {
namespace {

class ImmediateWriters final : public FileWriters {
 public:
  void WaitForWay(const std::wstring&, std::wstring_view) override {}

  void Begin(int64_t entry, const std::wstring& target) override {
    entry_ = entry;
    Attempt([&] { file_.emplace(target); });
  }

  std::span<std::byte> Piece(size_t size) override {
    // The one buffer is used again for the next piece, so its bytes last until then, and size must
    // not exceed kCopyBlockSize.
    piece_ = {buffer_.data(), size};
    return piece_;
  }

  void Hand() override {
    Attempt([&] { file_->Write(piece_); });
  }

  void End() override {
    // file_ is emptied before Close runs, so Finish finds nothing left to discard.
    Attempt([&] { std::exchange(file_, std::nullopt)->Close(); });
  }

  bool Failed() const override { return failure_.error != nullptr; }

  WriteFailure Finish() override {
    // A file still held here never reached End, so it is incomplete and is removed.
    if (file_) std::exchange(file_, std::nullopt)->Discard();
    return failure_;
  }

  int Threads() const override { return 0; }
  size_t PeakBytes() const override { return package::kCopyBlockSize; }

 private:
  // A step of the file in hand; after a failure there is none.
  template <class Step>
  void Attempt(Step step) {
    if (failure_.error) return;
    try {
      step();
    } catch (...) {
      failure_ = {entry_, std::current_exception()};
      file_.reset();
    }
  }

  std::vector<std::byte> buffer_ = std::vector<std::byte>(package::kCopyBlockSize);
  std::span<std::byte> piece_;
  std::optional<EntryFile> file_;
  int64_t entry_ = 0;
  WriteFailure failure_;
};

}  // namespace

int Processors() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  return static_cast<int>(system.dwNumberOfProcessors);
}

std::unique_ptr<FileWriters> MakeFileWriters(InstallView& view) {
  const int threads = std::min(kMostWriters, Processors());
  if (threads > 1) {
    auto pool = std::make_unique<WriterPool>(view, PoolLimits{.threads = threads});
    // Without threads of its own, the pool could write nothing.
    if (pool->Threads() > 0) return pool;
  }
  return MakeImmediateWriters();
}

std::unique_ptr<FileWriters> MakeImmediateWriters() {
  return std::make_unique<ImmediateWriters>();
}

void EntryFile::Write(std::span<const std::byte> bytes) {
  try {
    file_.WriteBuffer(bytes.data(), bytes.size());
  } catch (...) {
    Discard();
    throw;
  }
}

void EntryFile::Close() {
  try {
    file_.Commit();
  } catch (...) {
    platform::RemoveFile(file_.Path());
    throw;
  }
}

void EntryFile::Discard() {
  file_.Close();
  platform::RemoveFile(file_.Path());
}

}  // namespace setup
