/*
 * Writes an entry's file and removes it when a step fails, then passes the exception on.
 */
#include "setup/EntryFile.h"

#include "platform/FileSystem.h"

namespace setup {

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

void EntryFile::Discard() noexcept {
  // Closed first, since on Windows the open handle would block the removal.
  file_.Close();
  platform::RemoveFile(file_.Path());
}

}  // namespace setup
