#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "setup/EntryFile.h"
#include "setup/FileWriters.h"

namespace setup {

// Each file created, written and closed on the calling thread, in entry order.
class ImmediateWriters final : public FileWriters {
 public:
  ImmediateWriters();

  void WaitForWay(int64_t, const std::wstring&) override {}
  void Begin(int64_t entry, const std::wstring& target) override;
  std::span<std::byte> Piece(size_t size) override;
  void Hand() override;
  void End() override;
  bool Failed() const override { return failure_.error != nullptr; }
  WriteFailure Finish() override;
  int Threads() const override { return 0; }
  size_t PeakBytes() const override { return buffer_.size(); }

 private:
  // A step of the file in hand; after a failure there is none.
  template <class Step>
  void Attempt(Step step);

  std::vector<std::byte> buffer_;
  std::span<std::byte> piece_;
  std::optional<EntryFile> file_;
  int64_t entry_ = 0;
  WriteFailure failure_;
};

}  // namespace setup
