#include "builder/PackageParts.h"

#include "builder/Build.h"
#include "package/BlockCopy.h"
#include "package/Convert.h"
#include "package/SetupIni.h"
#include "platform/FileStream.h"

namespace builder {
namespace {

constexpr wchar_t kWritingData[] = L"Создание файла с программой...";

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
                 const std::function<void()>& entryCopied) {
  progress.SetPhase(kWritingData);
  int64_t copied = 0;
  const package::WholeCopyNotify blockCopied = [&](int64_t position, int64_t length) {
    copied += package::kCopyBlockSize;
    progress.SetTotalBar(package::Percent(copied, totalSize));
    progress.SetFileBar(package::Percent(position, length));
    progress.ProcessMessages();
  };
  platform::FileOpener sources;
  for (const package::FileEntry& entry : entries) {
    progress.SetFileName(entry.relativeName);
    progress.ProcessMessages();
    const std::wstring path = package::SourcePath(entry);
    auto source = sources.OpenRead(path);
    // setup.ini already promises the listed size; other bytes would shift every later entry.
    const int64_t listedSize = package::StrToInt(entry.sizeText);
    const int64_t actualSize = source.Size();
    if (actualSize != listedSize) throw SourceChangedError(path, listedSize, actualSize);
    copied += package::CopyWhole(source, data, buffer, blockCopied);
    if (entryCopied) entryCopied();
  }
}

}  // namespace builder
