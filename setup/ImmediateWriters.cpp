/*
 * Writes one file at a time through a single reused block, so each piece must be handed on before
 * the next is requested. Begin, Hand and End run through Attempt, which keeps the first error and
 * skips later steps.
 */
#include "setup/ImmediateWriters.h"

#include <utility>

#include "package/BlockCopy.h"

namespace setup {

ImmediateWriters::ImmediateWriters() : buffer_(package::kCopyBlockSize) {}

void ImmediateWriters::Begin(int64_t entry, const std::wstring& target) {
  entry_ = entry;
  Attempt([&] { file_.emplace(target); });
}

std::span<std::byte> ImmediateWriters::Piece(size_t size) {
  piece_ = {buffer_.data(), size};
  return piece_;
}

void ImmediateWriters::Hand() {
  Attempt([&] { file_->Write(piece_); });
}

void ImmediateWriters::End() {
  // file_ is emptied before Close runs, so Finish has nothing left to discard.
  Attempt([&] { std::exchange(file_, std::nullopt)->Close(); });
}

WriteFailure ImmediateWriters::Finish() {
  if (file_) std::exchange(file_, std::nullopt)->Discard();
  return failure_;
}

template <class Step>
void ImmediateWriters::Attempt(Step step) {
  if (failure_.error) return;
  try {
    step();
  } catch (...) {
    failure_ = {entry_, std::current_exception()};
    file_.reset();
  }
}

}  // namespace setup
