#pragma once

#include <span>
#include <string>

#include "platform/FileStream.h"

namespace setup {

// One entry's file while its bytes arrive. A file whose write or close failed, or whose
// bytes stopped coming, is removed, so that no shortened file stays behind looking whole.
class EntryFile {
 public:
  // Throws FileCreateError; an existing file is then left as it is.
  explicit EntryFile(const std::wstring& target) : file_(platform::FileStream::Create(target)) {}
  void Write(std::span<const std::byte> bytes);
  void Close();
  void Discard() noexcept;

 private:
  platform::FileStream file_;
};

}  // namespace setup
