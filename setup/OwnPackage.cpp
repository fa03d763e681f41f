#include "setup/OwnPackage.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "package/Crc32c.h"
#include "package/PeLayout.h"
#include "package/Utf8.h"
#include "platform/FileSystem.h"

namespace setup {
namespace {

// Fills `bytes` to its present size, so the caller sizes it first.
template <class Bytes>
void ReadAt(platform::FileStream& file, uint64_t offset, Bytes& bytes) {
  file.Seek(static_cast<int64_t>(offset));
  file.ReadBuffer(bytes.data(), bytes.size());
}

// Only the certificate table that the security directory names follows `end`: at the next
// multiple of 8, up to the file's end.
bool OnlySignatureAfter(const package::PeLayout& pe, uint64_t end, uint64_t fileSize) {
  if (pe.certificateOffset == 0 && pe.certificateSize == 0) return end == fileSize;
  return pe.certificateSize > 0 && pe.certificateOffset == end + package::OneFilePadding(end) &&
         fileSize - pe.certificateOffset == pe.certificateSize;
}

std::optional<OneFilePackage> Read(platform::FileStream& file) {
  const DamagedSetupFileError damaged(file.Path());
  const uint64_t fileSize = static_cast<uint64_t>(file.Size());
  std::vector<std::byte> headers(std::min<uint64_t>(fileSize, package::kPeHeadersReadSize));
  ReadAt(file, 0, headers);
  const std::optional<package::PeLayout> pe = package::PeLayoutOf(headers);
  if (!pe || pe->imageEnd > fileSize) throw damaged;
  // A package's magic after the image makes it one, whatever the security directory names.
  const uint64_t headerAt = pe->imageEnd;
  std::vector<std::byte> start(24);
  const bool room = fileSize - headerAt >= start.size();
  if (room) ReadAt(file, headerAt, start);
  const bool magic =
      room &&
      std::equal(std::begin(package::kOneFileMagic), std::end(package::kOneFileMagic),
                 start.begin(), [](unsigned char a, std::byte b) { return std::byte{a} == b; });
  if (!magic && OnlySignatureAfter(*pe, headerAt, fileSize)) return std::nullopt;

  // Whatever else follows the image is a package: it parses as one, or it is damaged.
  const std::optional<package::OneFileHeaderStart> layout = package::ReadOneFileHeaderStart(start);
  if (!layout || fileSize - headerAt < layout->headerSize) throw damaged;
  std::vector<std::byte> headerBytes(layout->headerSize);
  ReadAt(file, headerAt, headerBytes);
  std::optional<package::OneFileHeader> header = package::DecodeOneFileHeader(headerBytes);
  if (!header) throw damaged;

  // Each part is at most 2^31 - 1 bytes: the sums cannot overflow.
  const uint64_t partsAt = headerAt + layout->headerSize;
  const uint64_t end = partsAt + package::OneFilePartsSize(*header);
  const uint64_t padded = end + package::OneFilePadding(end);
  if (padded > fileSize) throw damaged;
  const bool isSigned = pe->certificateOffset || pe->certificateSize;
  if (isSigned ? !OnlySignatureAfter(*pe, end, fileSize) : padded != fileSize) throw damaged;

  std::string texts(header->setupIniSize + header->readMeSize + header->licenseSize, '\0');
  ReadAt(file, partsAt, texts);
  std::string padding(padded - end, '\0');
  ReadAt(file, end, padding);
  if (padding.find_first_not_of('\0') != std::string::npos) throw damaged;

  const package::OneFileHeader& h = *header;
  std::string setupIni = texts.substr(0, h.setupIniSize);
  std::string readMe = texts.substr(h.setupIniSize, h.readMeSize);
  std::string license = texts.substr(h.setupIniSize + h.readMeSize);
  if (package::Crc32cOf(setupIni) != h.setupIniCrc || package::Crc32cOf(readMe) != h.readMeCrc ||
      package::Crc32cOf(license) != h.licenseCrc)
    throw damaged;
  // Format 2 holds UTF-8 alone: each part is checked whole before any of it is read, so that
  // no name reaches the checks in a disguised form.
  if (package::OneFileTextEncoding(h) == package::TextEncoding::kUtf8) {
    for (const std::string* part : {&setupIni, &readMe, &license})
      if (part->starts_with("\xEF\xBB\xBF") || !package::IsUtf8(*part)) throw damaged;
  }
  const int64_t dataOffset = static_cast<int64_t>(partsAt + texts.size());
  const bool hasReadMe = h.hasReadMe, hasLicense = h.hasLicense;
  return OneFilePackage{
      .file = std::move(file),
      .header = std::move(*header),
      .setupIni = std::move(setupIni),
      .readMe = hasReadMe ? std::optional(std::move(readMe)) : std::nullopt,
      .license = hasLicense ? std::optional(std::move(license)) : std::nullopt,
      .dataOffset = dataOffset,
  };
}

}  // namespace

DamagedSetupFileError::DamagedSetupFileError(std::wstring_view setupFile,
                                             std::wstring_view entryName)
    : Error(L"Пакет установки \"" + std::wstring(setupFile) + L"\" поврежден" +
            (entryName.empty() ? std::wstring()
                               : L": файл \"" + std::wstring(entryName) + L"\" в нем искажен") +
            L". Загрузите файл установки заново.") {}

UnreadableSetupFileError::UnreadableSetupFileError(std::wstring_view setupFile,
                                                   platform::ErrorCode code)
    : Error(L"Не удается прочитать файл установки \"" + std::wstring(setupFile) + L"\": " +
            platform::SystemMessage(code) + L".") {}

HeldSetupFileError::HeldSetupFileError(std::wstring_view setupFile, platform::ErrorCode code)
    : Error(L"Файл установки \"" + std::wstring(setupFile) + L"\" открыт другой программой: " +
            platform::SystemMessage(code) +
            L". Закройте эту программу и запустите установку снова.") {}

std::optional<OneFilePackage> ReadOwnPackage(platform::FileStream file) {
  const std::wstring path = file.Path();
  try {
    return Read(file);
  } catch (const platform::SystemError& e) {
    // Every read lies within the size found: one that fails is the system's refusal.
    throw UnreadableSetupFileError(path, e.Code());
  }
}

std::optional<OneFilePackage> OpenSetupFile(const std::wstring& path) {
  platform::ErrorCode held = 0;
  try {
    return ReadOwnPackage(platform::FileStream::OpenRead(path, platform::Sharing::ShareRead));
  } catch (const platform::FileOpenError& e) {
    if (platform::CauseOf(e.Code()) != platform::Cause::SharingViolation)
      throw UnreadableSetupFileError(path, e.Code());
    held = e.Code();
  }
  try {
    if (!ReadOwnPackage(platform::FileStream::OpenRead(path, platform::Sharing::ShareAll)))
      return std::nullopt;
  } catch (const platform::Error&) {
    // Whatever else is wrong with it, the program that holds it comes first.
  }
  throw HeldSetupFileError(path, held);
}

std::optional<OneFilePackage> OpenOwnPackage() {
  return OpenSetupFile(platform::ExecutablePath());
}

}  // namespace setup
