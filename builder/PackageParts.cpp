#include "builder/PackageParts.h"

#include <utility>

#include "builder/Build.h"
#include "package/BlockCopy.h"
#include "package/Convert.h"
#include "package/Crc32c.h"
#include "package/SetupIni.h"
#include "platform/FileStream.h"

namespace builder {
namespace {

constexpr wchar_t kWritingData[] = L"Создание файла с программой...";

// The destination of an entry's blocks, which keeps the CRC32C of the bytes written through
// it since the last TakeCrc.
class ChecksummedStream final : public platform::Stream {
 public:
  explicit ChecksummedStream(platform::Stream& to) : to_(to) {}

  void ReadBuffer(void* buffer, size_t count) override { to_.ReadBuffer(buffer, count); }
  void WriteBuffer(const void* buffer, size_t count) override {
    crc_ = package::Crc32c(crc_, buffer, count);
    to_.WriteBuffer(buffer, count);
  }
  int64_t Position() const override { return to_.Position(); }
  int64_t Size() const override { return to_.Size(); }

  uint32_t TakeCrc() { return std::exchange(crc_, 0); }

 private:
  platform::Stream& to_;
  uint32_t crc_ = 0;
};

// The front of the copy buffer, where the pieces of small entries wait to go out in one write.
class Gathering {
 public:
  Gathering(platform::Stream& data, std::span<std::byte> buffer) : data_(data), buffer_(buffer) {}

  // Where the next `size` bytes go; what waits is written first when they would not fit.
  std::byte* Room(size_t size) {
    if (size > buffer_.size() - used_) Write();
    return buffer_.data() + used_;
  }
  void Add(size_t size) { used_ += size; }

  // A write that fails is not tried again.
  void Write() {
    if (used_ != 0) data_.WriteBuffer(buffer_.data(), std::exchange(used_, 0));
  }

 private:
  platform::Stream& data_;
  std::span<std::byte> buffer_;
  size_t used_ = 0;
};

}  // namespace

package::IniWriter ComposeProjectIni(const Project& project, int64_t totalSize,
                                     ProgressDisplay& progress, package::TextEncoding encoding) {
  const package::PackageDescription description{
      .productName = project.productName,
      .companyName = project.companyName,
      .defaultPath = project.defaultPath,
      .useReadMe = project.useReadMe,
      .useLicense = project.useLicense,
      .entries = project.entries,
      .totalSize = totalSize,
      .readMeFont = project.readMe.font,
      .licenseFont = project.license.font,
  };
  const auto count = static_cast<int64_t>(project.entries.size());
  return package::ComposeSetupIni(
      description,
      [&](int32_t n) {
        progress.SetTotalBar(package::Percent(n, count));
        progress.ProcessMessages();
      },
      encoding);
}

void CopyPayload(std::span<const package::FileEntry> entries, int64_t totalSize,
                 platform::Stream& data, std::span<std::byte> buffer, ProgressDisplay& progress,
                 std::vector<uint32_t>* entryCrcs) {
  progress.SetPhase(kWritingData);
  int64_t copied = 0;
  const package::WholeCopyNotify blockCopied = [&](int64_t position, int64_t length) {
    copied += package::kCopyBlockSize;
    progress.SetTotalBar(package::Percent(copied, totalSize));
    progress.SetFileBar(package::Percent(position, length));
    progress.ProcessMessages();
  };
  ChecksummedStream checked(data);
  platform::Stream& blocksTo = entryCrcs ? static_cast<platform::Stream&>(checked) : data;
  Gathering gathering(data, buffer);
  platform::FileOpener sources;
  try {
    for (const package::FileEntry& entry : entries) {
      progress.SetFileName(entry.relativeName);
      progress.ProcessMessages();
      const std::wstring path = package::SourcePath(entry);
      auto source = sources.OpenRead(path);
      // setup.ini already promises the listed size; other bytes would shift every later entry.
      const int64_t listedSize = package::StrToInt(entry.sizeText);
      const int64_t actualSize = source.Size();
      if (actualSize != listedSize) throw SourceChangedError(path, listedSize, actualSize);
      // One piece, as the block copy moves it, with no notification.
      if (actualSize <= static_cast<int64_t>(package::kCopyBlockSize)) {
        const auto size = static_cast<size_t>(actualSize);
        std::byte* piece = gathering.Room(size);
        source.ReadBuffer(piece, size);
        gathering.Add(size);
        copied += actualSize;
        if (entryCrcs) entryCrcs->push_back(package::Crc32c(0, piece, size));
        continue;
      }
      gathering.Write();
      copied += package::CopyWhole(source, blocksTo, buffer, blockCopied);
      if (entryCrcs) entryCrcs->push_back(checked.TakeCrc());
    }
  } catch (...) {
    // The entries before a source that failed stay written, as they would without gathering.
    gathering.Write();
    throw;
  }
  gathering.Write();
}

}  // namespace builder
