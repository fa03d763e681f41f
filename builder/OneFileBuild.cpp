#include "builder/OneFileBuild.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "builder/PackageParts.h"
#include "builder/Project.h"
#include "package/Crc32c.h"
#include "package/OneFile.h"
#include "package/PeLayout.h"
#include "platform/Error.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace builder {
namespace {

// The temporary file of a replace, removed unless it was put in place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::wstring& target)
      : target_(target), file_(platform::CreateFileBeside(target)), path_(file_.Path()) {}
  ~TemporaryFile() {
    file_.Close();
    if (!path_.empty()) platform::RemoveFile(path_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Open as it was made.
  platform::FileStream& File() { return file_; }
  void MoveIntoPlace() {
    // MoveIntoPlace removes the file itself when the move fails.
    platform::MoveIntoPlace(std::exchange(path_, {}), target_);
  }

 private:
  const std::wstring& target_;
  platform::FileStream file_;
  std::wstring path_;
};

void Write(platform::FileStream& file, std::span<const std::byte> bytes) {
  file.WriteBuffer(bytes.data(), bytes.size());
}
void Write(platform::FileStream& file, std::string_view bytes) {
  file.WriteBuffer(bytes.data(), bytes.size());
}

}  // namespace

std::optional<std::wstring> OneFileLauncherProblem(std::span<const std::byte> launcher,
                                                   std::wstring_view path) {
  const std::wstring start =
      L"Файл \"" + std::wstring(path) + L"\" нельзя взять для одного файла установки: ";
  // A launcher shorter than the read size is passed whole, since first() must not be asked for
  // more bytes than there are.
  const auto layout =
      package::PeLayoutOf(launcher.first(std::min(launcher.size(), package::kPeHeadersReadSize)));
  if (!layout) return start + L"это не программа Windows";
  // Tested before the sizes, because a signature lies after the image and would otherwise be
  // reported as other data.
  if (layout->certificateOffset != 0 || layout->certificateSize != 0)
    return start +
           L"программа подписана. Возьмите Parcelo.dat без подписи из поставки Parcelo: "
           L"подписать можно готовый файл установки";
  if (layout->imageEnd > launcher.size()) return start + L"программа обрезана";
  // An image that ends at 1000 in a launcher of 1200 bytes gives the message with 200 bytes.
  if (layout->imageEnd < launcher.size())
    return start + L"после программы в нём есть другие данные (" +
           platform::DecimalText(static_cast<int64_t>(launcher.size() - layout->imageEnd)) +
           L" байт). Возьмите Parcelo.dat из поставки Parcelo";
  return std::nullopt;
}

std::optional<std::wstring> OneFileSizeProblem(int64_t dataSize) {
  if (dataSize <= static_cast<int64_t>(package::kOneFileMaxPartSize)) return std::nullopt;
  return L"Файлы для установки занимают " + platform::DecimalText(dataSize) +
         L" байт, а один файл установки вмещает не больше " +
         platform::DecimalText(package::kOneFileMaxPartSize) +
         L" байт. Создайте установку в виде папки: без флажка \"Один файл установки (без "
         L"архиватора)\" или с ключом --folder";
}

void WriteOneFile(const std::wstring& path, const OneFileSources& sources,
                  ProgressDisplay& progress) {
  const int64_t dataSize = TotalSize(sources.entries);
  package::OneFileHeader header{
      .hasReadMe = sources.readMe.has_value(),
      .hasLicense = sources.license.has_value(),
      .setupIniSize = sources.setupIni.size(),
      .readMeSize = sources.readMe.value_or("").size(),
      .licenseSize = sources.license.value_or("").size(),
      .dataSize = static_cast<uint64_t>(dataSize),
      .setupIniCrc = package::Crc32cOf(sources.setupIni),
      .readMeCrc = package::Crc32cOf(sources.readMe.value_or("")),
      .licenseCrc = package::Crc32cOf(sources.license.value_or("")),
      .entryCrcs = {},
  };
  if (dataSize < 0 ||
      std::max({header.setupIniSize, header.readMeSize, header.licenseSize, header.dataSize}) >
          package::kOneFileMaxPartSize ||
      sources.entries.size() >
          (package::kOneFileMaxPartSize - package::kOneFileFixedHeaderSize) / 4)
    throw platform::Error(L"Установка \"" + path + L"\" слишком велика для одного файла");
  header.entryCrcs.reserve(sources.entries.size());

  TemporaryFile temporary(path);
  platform::FileStream& file = temporary.File();
  Write(file, sources.launcher);
  // The header's room, filled once the entries' CRCs are known.
  const int64_t headerAt = file.Position();
  Write(file, std::vector<std::byte>(package::OneFileHeaderSize(sources.entries.size())));
  Write(file, sources.setupIni);
  Write(file, sources.readMe.value_or(""));
  Write(file, sources.license.value_or(""));

  const auto buffer = std::make_unique_for_overwrite<std::byte[]>(kCopyBufferSize);
  CopyPayload(sources.entries, dataSize, file, {buffer.get(), kCopyBufferSize}, progress,
              &header.entryCrcs);
  Write(file,
        std::vector<std::byte>(package::OneFilePadding(static_cast<uint64_t>(file.Position()))));

  file.Seek(headerAt);
  Write(file, package::EncodeOneFileHeader(header));
  file.Commit();
  temporary.MoveIntoPlace();
}

}  // namespace builder
