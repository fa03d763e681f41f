#include "tests/support/OneFileSetup.h"

#include <string_view>

#include "package/Crc32c.h"
#include "package/IniReader.h"
#include "package/OneFile.h"
#include "package/SetupIni.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

namespace testsupport {
namespace {

namespace ini = package::ini;

uint32_t CrcOf(std::string_view bytes) {
  return package::Crc32c(0, bytes.data(), bytes.size());
}

}  // namespace

OneFileLayout MakeOneFileSetup(const std::wstring& launcher, const std::wstring& packageFolder,
                               const std::wstring& setupFile) {
  const std::string setupIni = ReadFile(packageFolder + L"\\" + package::kSetupIniName);
  const std::wstring readMePath = packageFolder + L"\\" + package::kReadMeName;
  const std::wstring licensePath = packageFolder + L"\\" + package::kLicenseName;
  const std::string readMe = platform::FileExists(readMePath) ? ReadFile(readMePath) : "";
  const std::string license = platform::FileExists(licensePath) ? ReadFile(licensePath) : "";
  const std::string data = ReadFile(packageFolder + L"\\" + package::kDataName);

  package::OneFileHeader header;
  header.hasReadMe = platform::FileExists(readMePath);
  header.hasLicense = platform::FileExists(licensePath);
  header.setupIniSize = setupIni.size();
  header.readMeSize = readMe.size();
  header.licenseSize = license.size();
  header.dataSize = data.size();
  header.setupIniCrc = CrcOf(setupIni);
  header.readMeCrc = CrcOf(readMe);
  header.licenseCrc = CrcOf(license);
  const package::IniReader reader(packageFolder + L"\\" + package::kSetupIniName);
  const int count = std::stoi(reader.ReadString(ini::kData, ini::kFileCount, L"0"));
  std::string file = ReadFile(launcher);
  OneFileLayout layout;
  layout.header = file.size();
  layout.setupIni = layout.header + package::OneFileHeaderSize(count);
  layout.readMe = layout.setupIni + setupIni.size();
  layout.license = layout.readMe + readMe.size();
  layout.data = layout.license + license.size();
  size_t at = 0;
  for (int n = 1; n <= count; ++n) {
    const size_t size = std::stoul(reader.ReadString(ini::kFiles, ini::FileSizeKey(n), L"0"));
    header.entryCrcs.push_back(CrcOf(std::string_view(data).substr(at, size)));
    layout.entries.push_back(layout.data + at);
    at += size;
  }
  layout.end = layout.data + data.size();

  const std::vector<std::byte> headerBytes = package::EncodeOneFileHeader(header);
  file.append(reinterpret_cast<const char*>(headerBytes.data()), headerBytes.size());
  file += setupIni + readMe + license + data;
  file.append(package::OneFilePadding(file.size()), '\0');
  layout.size = file.size();
  WriteFile(setupFile, file);
  return layout;
}

}  // namespace testsupport
