/*
 * Assembles a one-file setup from a launcher and a package folder, in the order launcher, header,
 * setup.ini, read-me, license, data and zero padding, and returns where each piece lies. The texts
 * are converted first, since the header holds their sizes and checksums. The data is streamed
 * once, and the header is written last into a gap reserved for it.
 */
#include "tests/support/OneFileSetup.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "package/AnsiText.h"
#include "package/Crc32c.h"
#include "package/IniReader.h"
#include "package/OneFile.h"
#include "package/SetupIni.h"
#include "package/Utf8.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

namespace testsupport {
namespace {

namespace ini = package::ini;

// Format 1 keeps the ANSI bytes; any other value yields UTF-8, so sizes and checksums must be
// taken from the result.
std::string InFormat(const std::string& ansi, uint32_t format) {
  if (format == 1) return ansi;
  std::string utf8;
  package::AppendUtf8(utf8, package::FromAnsi(ansi));
  return utf8;
}

}  // namespace

std::string ReadLauncher(const std::wstring& path) {
  platform::FileStream file = platform::FileStream::OpenRead(path, platform::Sharing::ShareRead);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

OneFileLayout MakeOneFileSetup(const std::wstring& launcher, const std::wstring& packageFolder,
                               const std::wstring& setupFile, uint32_t format) {
  const std::string setupIni =
      InFormat(ReadFile(packageFolder + L"\\" + package::kSetupIniName), format);
  const std::wstring readMePath = packageFolder + L"\\" + package::kReadMeName;
  const std::wstring licensePath = packageFolder + L"\\" + package::kLicenseName;
  const std::string readMe =
      platform::FileExists(readMePath) ? InFormat(ReadFile(readMePath), format) : "";
  const std::string license =
      platform::FileExists(licensePath) ? InFormat(ReadFile(licensePath), format) : "";
  platform::FileStream data =
      platform::FileStream::OpenRead(packageFolder + L"\\" + package::kDataName);

  package::OneFileHeader header;
  header.format = format;
  // Presence is recorded apart from size, so an empty read-me differs from a missing one.
  header.hasReadMe = platform::FileExists(readMePath);
  header.hasLicense = platform::FileExists(licensePath);
  header.setupIniSize = setupIni.size();
  header.readMeSize = readMe.size();
  header.licenseSize = license.size();
  header.dataSize = static_cast<uint64_t>(data.Size());
  header.setupIniCrc = package::Crc32cOf(setupIni);
  header.readMeCrc = package::Crc32cOf(readMe);
  header.licenseCrc = package::Crc32cOf(license);
  // Reads the folder's own setup.ini, not the converted text, so the count and file sizes do not
  // depend on the format.
  const package::IniReader reader(packageFolder + L"\\" + package::kSetupIniName);
  const int count = std::stoi(reader.ReadString(ini::kData, ini::kFileCount, L"0"));

  const std::string launcherBytes = ReadLauncher(launcher);
  OneFileLayout layout;
  // Each offset is the previous one plus that piece's size: a launcher of 1000 bytes and a header
  // of 200 put setup.ini at 1200. A missing text has size zero and shares its offset with the next
  // piece.
  layout.header = launcherBytes.size();
  layout.setupIni = layout.header + package::OneFileHeaderSize(count, format);
  layout.readMe = layout.setupIni + setupIni.size();
  layout.license = layout.readMe + readMe.size();
  layout.data = layout.license + license.size();
  layout.end = layout.data + header.dataSize;
  layout.size = layout.end + package::OneFilePadding(layout.end);

  // data.dat goes through once: its entries' CRCs fill the header, written last in its place.
  platform::FileStream out = platform::FileStream::Create(setupFile);
  out.WriteBuffer(launcherBytes.data(), launcherBytes.size());
  const std::string room(package::OneFileHeaderSize(count, format), '\0');
  out.WriteBuffer(room.data(), room.size());
  const std::string texts = setupIni + readMe + license;
  out.WriteBuffer(texts.data(), texts.size());
  std::vector<char> buffer(1 << 20);
  uint64_t at = 0;
  for (int n = 1; n <= count; ++n) {
    layout.entries.push_back(layout.data + at);
    uint64_t left = std::stoull(reader.ReadString(ini::kFiles, ini::FileSizeKey(n), L"0"));
    // Keeps the reads inside the data and the subtraction from wrapping. With 100 bytes of data
    // and sizes 60 and 70, the second entry is cut to 40, and later ones are empty and start at
    // the end.
    left = std::min(left, header.dataSize - at);
    uint32_t crc = 0;
    at += left;
    while (left > 0) {
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
      data.ReadBuffer(buffer.data(), piece);
      // The running value is passed back in, so an entry larger than the 1 MiB buffer still gets
      // one checksum.
      crc = package::Crc32c(crc, buffer.data(), piece);
      out.WriteBuffer(buffer.data(), piece);
      left -= piece;
    }
    header.entryCrcs.push_back(crc);
  }
  // Bytes after the last entry are copied too, without an entry checksum; layout.end counts the
  // whole data file.
  for (int64_t left = data.Size() - data.Position(); left > 0;) {
    const size_t piece = static_cast<size_t>(std::min<int64_t>(left, buffer.size()));
    data.ReadBuffer(buffer.data(), piece);
    out.WriteBuffer(buffer.data(), piece);
    left -= static_cast<int64_t>(piece);
  }
  const std::string padding(layout.size - layout.end, '\0');
  out.WriteBuffer(padding.data(), padding.size());
  const std::vector<std::byte> headerBytes = package::EncodeOneFileHeader(header);
  // The encoded header must be exactly as long as the reserved gap, or it would run into setup.ini
  // or leave zeros before it.
  out.Seek(static_cast<int64_t>(layout.header));
  out.WriteBuffer(headerBytes.data(), headerBytes.size());
  out.Commit();
  return layout;
}

}  // namespace testsupport
