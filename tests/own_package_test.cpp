// What the launcher finds in its own file at start: nothing but its image (a folder package),
// or a one-file package, checked before the window shows.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "package/Crc32c.h"
#include "package/OneFile.h"
#include "package/PeLayout.h"
#include "platform/Error.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "setup/OwnPackage.h"
#include "tests/support/OneFileSetup.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDriver.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

std::wstring ShippedLauncher() {
  return platform::FullPath(testsupport::BesideTestExecutable(L"..\\dist\\Parcelo.dat"));
}

// A file whose security directory names `size` bytes at `offset`.
void NameCertificate(std::string& file, uint64_t offset, uint64_t size) {
  const auto layout = package::PeLayoutOf(std::as_bytes(std::span(file).first(4096)));
  ASSERT_TRUE(layout);
  testsupport::PutLittleEndian(file, layout->securityEntryOffset, offset, 4);
  testsupport::PutLittleEndian(file, layout->securityEntryOffset + 4, size, 4);
}

// A certificate table of `size` bytes appended at the file's end, named by the directory.
std::string Signed(std::string file, size_t size = 24) {
  NameCertificate(file, file.size(), size);
  file.append(size, '\x5A');
  return file;
}

class OwnPackageTest : public ::testing::Test {
 protected:
  // A package with both texts (the licence empty) and three entries, the middle one empty;
  // its end is not a multiple of 8, so that it carries padding.
  OwnPackageTest() {
    WriteFile(dir / L"package\\setup.ini",
              "[Main]\r\nProgName=Mazes\r\nUseReadMe=-1\r\nUseLicense=-1\r\n[Data]\r\n"
              "FileCount=3\r\nFileSize=12\r\n[Files]\r\nFileName1=a.txt\r\nFileSize1=5\r\n"
              "FileName2=empty.txt\r\nFileSize2=0\r\nFileName3=sub\\c.txt\r\nFileSize3=7\r\n");
    WriteFile(dir / L"package\\ReadMe.txt", "Read me\r\nplease");
    WriteFile(dir / L"package\\License.txt", "");
    WriteFile(dir / L"package\\data.dat", "aaaaaccccccc");
    layout = testsupport::MakeOneFileSetup(ShippedLauncher(), dir / L"package", setupFile);
    good = ReadFile(setupFile);
  }

  std::optional<setup::OneFilePackage> Read(const std::string& bytes) {
    WriteFile(setupFile, bytes);
    return setup::ReadOwnPackage(platform::FileStream::OpenRead(setupFile));
  }

  // The message of the refusal, or a failure when the file is taken.
  std::wstring Refusal(const std::string& bytes) {
    try {
      Read(bytes);
    } catch (const setup::DamagedSetupFileError& e) {
      return e.Message();
    }
    ADD_FAILURE() << "taken";
    return {};
  }

  std::string Flipped(uint64_t offset) const {
    std::string bytes = good;
    bytes.at(offset) ^= 0x10;
    return bytes;
  }
  // A header field changed, and the header's CRC made right again.
  std::string Lying(uint64_t field, uint64_t value, int size) const {
    std::string bytes = good;
    testsupport::PutLittleEndian(bytes, layout.header + field, value, size);
    const uint64_t crcAt = layout.setupIni - 4;
    testsupport::PutLittleEndian(
        bytes, crcAt, package::Crc32c(0, bytes.data() + layout.header, crcAt - layout.header), 4);
    return bytes;
  }

  // The part at `at` (setup.ini or ReadMe.txt, whose CRC the header keeps at `crcField`) with
  // `bytes` written over it from `offset`, and both CRCs made right again.
  std::string Rewritten(uint64_t at, uint64_t size, uint64_t crcField, size_t offset,
                        std::string_view bytes) const {
    std::string file = good;
    file.replace(at + offset, bytes.size(), bytes);
    testsupport::PutLittleEndian(file, layout.header + crcField,
                                 package::Crc32c(0, file.data() + at, size), 4);
    const uint64_t crcAt = layout.setupIni - 4;
    testsupport::PutLittleEndian(
        file, crcAt, package::Crc32c(0, file.data() + layout.header, crcAt - layout.header), 4);
    return file;
  }
  std::string SetupIniWith(std::string_view from, std::string_view to) const {
    const std::string ini = good.substr(layout.setupIni, layout.readMe - layout.setupIni);
    const size_t at = ini.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(from.size(), to.size());
    return Rewritten(layout.setupIni, ini.size(), 56, at, to);
  }

  TempDir dir;
  const std::wstring setupFile = dir / L"Setup.exe";
  testsupport::OneFileLayout layout;
  std::string good;
};

TEST_F(OwnPackageTest, BareOrSignedLauncherReadsTheCurrentFolder) {
  const std::string launcher = testsupport::ReadLauncher(ShippedLauncher());
  EXPECT_FALSE(Read(launcher));
  EXPECT_FALSE(Read(Signed(launcher)));
  // A launcher cut short, or one whose directory names what is not there, is no launcher.
  for (const std::string& bad : {launcher.substr(0, launcher.size() - 1), launcher.substr(0, 300),
                                 Signed(launcher).substr(0, launcher.size() + 8)}) {
    SCOPED_TRACE(bad.size());
    EXPECT_NE(Refusal(bad), L"");
  }
}

TEST_F(OwnPackageTest, OneFilePackageGivesItsParts) {
  ASSERT_EQ(layout.size % 8, 0u);
  ASSERT_NE(layout.end % 8, 0u) << "the fixture carries padding";
  for (const std::string& file : {good, Signed(good)}) {
    std::optional<setup::OneFilePackage> package = Read(file);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->setupIni, ReadFile(dir / L"package\\setup.ini"));
    EXPECT_EQ(package->readMe, "Read me\r\nplease");
    EXPECT_EQ(package->license, "") << "present and empty";
    EXPECT_EQ(package->dataOffset, static_cast<int64_t>(layout.data));
    EXPECT_EQ(package->header.dataSize, 12u);
    EXPECT_EQ(package->header.entryCrcs.size(), 3u);
    EXPECT_EQ(package->file.Path(), setupFile);
  }
}

TEST_F(OwnPackageTest, AbsentTextsAreNone) {
  platform::RemoveFile(dir / L"package\\ReadMe.txt");
  platform::RemoveFile(dir / L"package\\License.txt");
  testsupport::MakeOneFileSetup(ShippedLauncher(), dir / L"package", setupFile);
  std::optional<setup::OneFilePackage> package = Read(ReadFile(setupFile));
  ASSERT_TRUE(package);
  EXPECT_FALSE(package->readMe);
  EXPECT_FALSE(package->license);
}

// Damage found at start: the setup file is refused with the message that names it.
TEST_F(OwnPackageTest, DamageIsRefusedAtStart) {
  const uint64_t dir4 = [&] {
    auto pe = package::PeLayoutOf(std::as_bytes(std::span(good).first(4096)));
    return pe ? pe->securityEntryOffset : 0;
  }();
  ASSERT_GT(dir4, 0u);
  auto withCertificate = [&](std::string file, uint64_t offset, uint64_t size, size_t appended) {
    NameCertificate(file, offset, size);
    file.append(appended, '\x5A');
    return file;
  };
  auto cut = [&](uint64_t size) { return good.substr(0, size); };
  struct Case {
    std::string what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"a bit of the header", Flipped(layout.header + 30)},
      {"a bit of an entry CRC", Flipped(layout.header + 70)},
      {"a bit of the header's CRC", Flipped(layout.setupIni - 1)},
      {"a bit of setup.ini", Flipped(layout.setupIni + 10)},
      {"a bit of ReadMe.txt", Flipped(layout.readMe + 3)},
      {"the magic", Flipped(layout.header)},
      {"a bit of the padding", Flipped(layout.size - 1)},
      {"setup.ini larger than the file", Lying(24, layout.size, 8)},
      {"setup.ini one byte larger", Lying(24, layout.readMe - layout.setupIni + 1, 8)},
      {"data.dat past the file's end", Lying(48, 12 + 8, 8)},
      {"data.dat shorter, bytes left after the package", Lying(48, 12 - 8, 8)},
      {"data.dat overflowing", Lying(48, 0x7FFFFFFFFFFFFFF8u, 8)},
      {"data.dat negative", Lying(48, uint64_t(-8), 8)},
      {"too many entries", Lying(20, 4, 4)},
      {"a byte after the package", good + "x"},
      {"8 zero bytes after the package", good + std::string(8, '\0')},
      {"a byte after the signature", Signed(good) + "x"},
      {"a signature that starts inside the package",
       withCertificate(good, layout.data, layout.size - layout.data + 16, 16)},
      {"a signature past the file's end", withCertificate(good, layout.size + 8, 16, 16)},
      {"a signature that is the whole package",
       withCertificate(good, layout.header, layout.size - layout.header, 0)},
      {"a signature not on 8 bytes", withCertificate(good + "\0", layout.size + 1, 16, 16)},
      {"bytes after the signature", withCertificate(good, layout.size, 8, 16)},
      {"a directory with nothing after the package", withCertificate(good, layout.size, 16, 0)},
      {"inside the certificate table", Signed(good).substr(0, layout.size + 8)},
  };
  // Each part's boundary and a byte either side, but the launcher's own end: a setup file
  // cut there is a bare launcher, which reads the current folder.
  for (uint64_t boundary : {layout.header, layout.setupIni, layout.readMe, layout.license,
                            layout.data, layout.entries[2], layout.end, layout.size})
    for (int64_t delta : {-1, 0, 1}) {
      const uint64_t size = boundary + delta;
      if (size != layout.header && size < layout.size)
        cases.push_back({"cut at " + std::to_string(size), cut(size)});
    }
  const std::wstring message =
      L"Пакет установки \"" + setupFile + L"\" поврежден. Загрузите файл установки заново.";
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.bytes), message) << c.what;
  EXPECT_FALSE(Read(cut(layout.header))) << "the bare launcher";
}

// Format 2 holds UTF-8 and nothing else: each part is checked whole at start, with its CRC
// right, so that no name reaches the launcher's checks in a disguised form.
TEST_F(OwnPackageTest, Format2PartsThatAreNotUtf8AreDamage) {
  const uint64_t readMeSize = layout.license - layout.readMe;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a byte of setup.ini that is not UTF-8", SetupIniWith("Mazes", "Maz\xE9s")},
      {"an overlong dot in an entry name", SetupIniWith("a.txt", "a\xC0\xAEtx")},
      {"an encoded surrogate in setup.ini", SetupIniWith("Mazes", "M\xED\xA0\x80s")},
      {"setup.ini after a byte-order mark", SetupIniWith("[Ma", "\xEF\xBB\xBF")},
      {"ReadMe.txt cut inside a character",
       Rewritten(layout.readMe, readMeSize, 60, 13, "\xE6\x97")},
      {"ReadMe.txt after a byte-order mark",
       Rewritten(layout.readMe, readMeSize, 60, 0, "\xEF\xBB\xBF")},
      {"a text encoding other than 65001", Lying(68, 1251, 4)},
  };
  const std::wstring message =
      L"Пакет установки \"" + setupFile + L"\" поврежден. Загрузите файл установки заново.";
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.bytes), message) << c.what;
  // The same bytes in the middle of a text are valid.
  EXPECT_TRUE(Read(Rewritten(layout.readMe, readMeSize, 60, 3, "\xEF\xBB\xBF")));
  EXPECT_TRUE(Read(SetupIniWith("Mazes", "Ma\xC3\xA9s")));
}

// A format-1 file keeps its bytes, which the launcher reads in the ANSI code page.
TEST_F(OwnPackageTest, Format1KeepsItsAnsiBytes) {
  WriteFile(dir / L"package\\ReadMe.txt", "\xCF\xF0\xEE\xF7\xF2\xE8");  // "Прочти" in 1251
  layout = testsupport::MakeOneFileSetup(ShippedLauncher(), dir / L"package", setupFile, 1);
  EXPECT_EQ(layout.setupIni - layout.header, 72u + 4 * 3);
  std::optional<setup::OneFilePackage> package = Read(ReadFile(setupFile));
  ASSERT_TRUE(package);
  EXPECT_EQ(package->header.format, 1u);
  EXPECT_EQ(package->readMe, "\xCF\xF0\xEE\xF7\xF2\xE8") << "not UTF-8, and not damage";
  EXPECT_EQ(package->header.entryCrcs[0], package::Crc32cOf(std::string_view("aaaaa")));
}

// Only the header, setup.ini and the texts are read at start: a damaged entry is found as it
// is installed, and a start with a large data part stays as quick.
TEST_F(OwnPackageTest, DataIsNotCheckedAtStart) {
  EXPECT_TRUE(Read(Flipped(layout.entries[0])));
  EXPECT_TRUE(Read(Flipped(layout.end - 1)));
}

// Another program holds the setup file open for writing, or as `access` says, sharing it as
// `share` says.
class Holder {
 public:
  Holder(const std::wstring& path, DWORD share, DWORD access = GENERIC_WRITE)
      : handle_(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
  }
  ~Holder() { CloseHandle(handle_); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

 private:
  HANDLE handle_;
};

// The message of the refusal of the setup file at `path`, or a failure when it is taken.
std::wstring OpenRefusal(const std::wstring& path) {
  try {
    setup::OpenSetupFile(path);
  } catch (const platform::Error& e) {
    EXPECT_EQ(dynamic_cast<const setup::DamagedSetupFileError*>(&e), nullptr) << "no damage";
    return e.Message();
  }
  ADD_FAILURE() << "taken";
  return {};
}

// A setup file that another program writes to, or may delete: a launcher of a folder package
// needs nothing more of its file and goes on; a one-file package, whose bytes could change
// under it, is refused with that reason, and so is either kind while the other program lets
// no reader in.
TEST_F(OwnPackageTest, HeldOpenByAnotherProgram) {
  const std::wstring bare = dir / L"bare\\Setup.exe";
  WriteFile(bare, testsupport::ReadLauncher(ShippedLauncher()));
  const auto held = [](const std::wstring& path) {
    return L"Файл установки \"" + path + L"\" открыт другой программой: " +
           platform::SystemMessage(ERROR_SHARING_VIOLATION) +
           L". Закройте эту программу и запустите установку снова.";
  };
  constexpr DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  for (DWORD access : {DWORD{GENERIC_WRITE}, DWORD{DELETE}}) {
    SCOPED_TRACE(access);
    {
      Holder holder(bare, kAll, access);
      EXPECT_FALSE(setup::OpenSetupFile(bare));
    }
    Holder holder(setupFile, kAll, access);
    EXPECT_EQ(OpenRefusal(setupFile), held(setupFile));
  }
  for (const std::wstring& path : {bare, setupFile}) {
    Holder writer(path, 0);
    EXPECT_EQ(OpenRefusal(path), held(path));
  }
  // Let go, both are read as they are.
  EXPECT_FALSE(setup::OpenSetupFile(bare));
  EXPECT_TRUE(setup::OpenSetupFile(setupFile));
}

// A file that the system will not open is reported with its reason, never as damage.
TEST_F(OwnPackageTest, UnopenableFileGivesTheSystemsReason) {
  const std::wstring missing = dir / L"missing.exe";
  EXPECT_EQ(OpenRefusal(missing), L"Не удается прочитать файл установки \"" + missing + L"\": " +
                                      platform::SystemMessage(ERROR_FILE_NOT_FOUND) + L".");
  const std::wstring folder = dir / L"package";
  const std::wstring prefix = L"Не удается прочитать файл установки \"" + folder + L"\": ";
  const std::wstring message = OpenRefusal(folder);
  EXPECT_EQ(message.substr(0, prefix.size()), prefix) << testing::PrintToString(message);
  EXPECT_GT(message.size(), prefix.size() + 2) << "the system's reason";
}

// The running program's own file, found through its module path: a test executable carries
// its symbol table after its image, which is no package.
TEST(OwnPackage, OpensTheRunningProgramsFile) {
  try {
    setup::OpenOwnPackage();
    ADD_FAILURE() << "taken";
  } catch (const setup::DamagedSetupFileError& e) {
    EXPECT_NE(e.Message().find(platform::ExecutablePath()), std::wstring::npos) << e.Message();
  }
}

}  // namespace
