// The one-file kind of the build: one setup file made of the launcher and the package, whose
// parts are those of the folder kind in UTF-8.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "builder/Build.h"
#include "builder/OneFileBuild.h"
#include "package/AnsiText.h"
#include "package/Crc32c.h"
#include "package/OneFile.h"
#include "package/Utf8.h"
#include "platform/Error.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "tests/support/BuildRecorders.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDrives.h"

namespace {

using builder::BuildOutcome;
using builder::Project;
using testsupport::FilesIn;
using testsupport::Log;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

std::wstring operator/(const std::wstring& folder, std::wstring_view name) {
  return folder + L"\\" + std::wstring(name);
}

// A PE32+ file of `size` bytes that ends with its image: headers up to 0x200, then one
// section's raw data.
constexpr size_t kOptionalHeader = 64 + 24;
constexpr size_t kSecurityEntry = kOptionalHeader + 112 + 8 * 4;
std::string LauncherImage(size_t size) {
  std::string pe = testsupport::Pattern(size, 7);
  std::memset(pe.data(), 0, 0x200);
  pe[0] = 'M';
  pe[1] = 'Z';
  testsupport::PutLittleEndian(pe, 60, 64, 4);
  std::memcpy(&pe[64], "PE\0\0", 4);
  testsupport::PutLittleEndian(pe, 64 + 6, 1, 2);     // one section
  testsupport::PutLittleEndian(pe, 64 + 20, 240, 2);  // the optional header with 16 directories
  testsupport::PutLittleEndian(pe, kOptionalHeader, 0x20B, 2);
  testsupport::PutLittleEndian(pe, kOptionalHeader + 60, 0x200, 4);  // SizeOfHeaders
  testsupport::PutLittleEndian(pe, kOptionalHeader + 108, 16, 4);
  const size_t section = kOptionalHeader + 240;
  testsupport::PutLittleEndian(pe, section + 16, static_cast<uint32_t>(size - 0x200), 4);
  testsupport::PutLittleEndian(pe, section + 20, 0x200, 4);
  return pe;
}

class OneFileBuildTest : public ::testing::Test {
 protected:
  OneFileBuildTest() { WriteFile(start / L"Parcelo.dat", kLauncher); }

  Project MakeProject(const std::vector<size_t>& sizes, const std::wstring& output) {
    Project project;
    project.productName = L"Атлас";
    project.companyName = L"North";
    project.defaultPath = L"C:\\Program Files\\Atlas";
    project.setupFileName = L"Setup.exe";
    project.outputFolder = output;
    project.startDirectory = start;
    project.oneFile = true;
    for (size_t i = 0; i < sizes.size(); ++i) {
      const std::wstring name = L"папка\\f" + std::to_wstring(i) + L".bin";
      WriteFile(src / name, testsupport::Pattern(sizes[i], static_cast<unsigned>(i + 1)));
      project.entries.push_back({name, src, std::to_wstring(sizes[i])});
    }
    return project;
  }

  BuildOutcome Build(const Project& project) {
    builder::BuildHost host{.progress = progress, .dialogs = dialogs, .closeBuilder = [this] {
                              log.push_back(L"close builder");
                            }};
    return builder::BuildPackage(project, host);
  }

  // L = 1019: the package starts unaligned, so that its padding is not nothing by chance.
  const std::string kLauncher = LauncherImage(1019);
  TempDir temp;
  const std::wstring start = temp / L"start";
  const std::wstring src = temp / L"src";
  const std::wstring out = temp / L"out";
  Log log;
  testsupport::RecordingProgress progress{log};
  testsupport::RecordingDialogs dialogs{log};
};

// The setup file is the launcher, the header, then the folder package's own files end to end
// and the padding; the build shows the same progress as the folder kind's.
TEST_F(OneFileBuildTest, HoldsTheFolderPackagesFilesBehindTheLauncher) {
  // Empty entries, block edges, a present but empty licence.
  Project project = MakeProject({3, 0, 200000, 200001, 400001, 0}, out);
  project.useReadMe = true;
  project.readMe.lines = {L"Прочти", L""};
  project.useLicense = true;
  ASSERT_EQ(Build(project), BuildOutcome::kBuilt);
  const Log oneFileLog = log;
  EXPECT_EQ(FilesIn(out), std::vector<std::wstring>{L"Setup.exe"});

  project.oneFile = false;
  project.outputFolder = temp / L"folder";
  log.clear();
  ASSERT_EQ(Build(project), BuildOutcome::kBuilt);
  EXPECT_EQ(oneFileLog, log);

  const std::string file = ReadFile(out / L"Setup.exe");
  const auto folderFile = [&](const wchar_t* name) {
    return ReadFile(project.outputFolder / name);
  };
  // The folder package's texts in UTF-8, the one file's format 2.
  const auto inUtf8 = [](const std::string& ansi) {
    std::string utf8;
    EXPECT_TRUE(package::AppendUtf8(utf8, package::FromAnsi(ansi)));
    return utf8;
  };
  const std::string setupIni = inUtf8(folderFile(L"setup.ini"));
  const std::string readMe = inUtf8(folderFile(L"ReadMe.txt"));
  const std::string data = folderFile(L"data.dat");
  ASSERT_EQ(folderFile(L"ReadMe.txt"), "\xCF\xF0\xEE\xF7\xF2\xE8\r\n");
  ASSERT_EQ(readMe, "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x87\xD1\x82\xD0\xB8\r\n");
  ASSERT_EQ(folderFile(L"License.txt"), "");

  const size_t headerSize = package::OneFileHeaderSize(6);
  ASSERT_GE(file.size(), kLauncher.size() + headerSize);
  EXPECT_EQ(file.substr(0, kLauncher.size()), kLauncher);
  std::vector<std::byte> headerBytes(headerSize);
  std::memcpy(headerBytes.data(), file.data() + kLauncher.size(), headerSize);
  const auto header = package::DecodeOneFileHeader(headerBytes);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->format, 2u);
  EXPECT_TRUE(header->hasReadMe);
  EXPECT_TRUE(header->hasLicense);
  EXPECT_EQ(header->setupIniSize, setupIni.size());
  EXPECT_EQ(header->readMeSize, readMe.size());
  EXPECT_EQ(header->licenseSize, 0u);
  EXPECT_EQ(header->dataSize, data.size());
  EXPECT_EQ(header->setupIniCrc, package::Crc32cOf(setupIni));
  EXPECT_EQ(header->readMeCrc, package::Crc32cOf(readMe));
  EXPECT_EQ(header->licenseCrc, 0u);
  std::vector<uint32_t> entryCrcs;
  for (const package::FileEntry& entry : project.entries)
    entryCrcs.push_back(package::Crc32cOf(ReadFile(package::SourcePath(entry))));
  EXPECT_EQ(header->entryCrcs, entryCrcs);

  const std::string parts = setupIni + readMe + data;
  const size_t end = kLauncher.size() + headerSize + parts.size();
  EXPECT_EQ(file.substr(kLauncher.size() + headerSize, parts.size()), parts);
  EXPECT_EQ(file.size(), end + package::OneFilePadding(end));
  EXPECT_EQ(file.size() % 8, 0u);
  EXPECT_EQ(file.substr(end), std::string(file.size() - end, '\0'));
}

// Absent texts have no bytes and clear flags; every file size lands on 8 bytes.
TEST_F(OneFileBuildTest, AbsentTextsAndEveryPaddingLength) {
  for (size_t size = 0; size < 8; ++size) {
    SCOPED_TRACE(size);
    Project project = MakeProject({size}, out);
    project.readMe.lines = {L"never written"};
    ASSERT_EQ(Build(project), BuildOutcome::kBuilt);
    const std::string file = ReadFile(out / L"Setup.exe");
    std::vector<std::byte> headerBytes(package::OneFileHeaderSize(1));
    std::memcpy(headerBytes.data(), file.data() + kLauncher.size(), headerBytes.size());
    const auto header = package::DecodeOneFileHeader(headerBytes);
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->hasReadMe || header->hasLicense);
    EXPECT_EQ(header->readMeSize + header->licenseSize, 0u);
    EXPECT_EQ(file.size(),
              (kLauncher.size() + headerBytes.size() + header->setupIniSize + size + 7) / 8 * 8);
    EXPECT_EQ(FilesIn(out), std::vector<std::wstring>{L"Setup.exe"});
  }
}

// One file holds UTF-8: every text goes in, whatever the code page, and the setup.ini and
// texts read back as written; only a lone surrogate, which has no UTF-8 form, is refused,
// naming its field, before anything is written.
TEST_F(OneFileBuildTest, TakesEveryTextButALoneSurrogate) {
  const std::wstring mixed = L"Атлас Ωμέγα 日本語 é \U0001F600";
  Project project = MakeProject({2}, out);
  project.productName = mixed;
  project.companyName = L"Ελληνικά";
  project.defaultPath = L"C:\\" + mixed;
  project.entries[0].relativeName = L"日本\\é\U0001F600.bin";
  WriteFile(src / project.entries[0].relativeName, "ok");
  project.useReadMe = true;
  project.readMe.lines = {mixed, L""};
  project.readMe.font.name = L"ＭＳ ゴシック";
  ASSERT_EQ(Build(project), BuildOutcome::kBuilt);
  const std::string file = ReadFile(out / L"Setup.exe");
  const size_t at = kLauncher.size() + package::OneFileHeaderSize(1);
  std::string ini;
  ASSERT_TRUE(
      package::AppendUtf8(ini, L"[Main]\r\nProgName=" + mixed + L"\r\nCompanyName=Ελληνικά\r\n"));
  EXPECT_EQ(file.substr(at, ini.size()), ini);
  std::string readMe;
  ASSERT_TRUE(package::AppendUtf8(readMe, mixed + L"\r\n"));
  EXPECT_NE(file.find(readMe), std::string::npos);
  EXPECT_NE(file.find("FileName1=\xE6\x97\xA5\xE6\x9C\xAC\\\xC3\xA9\xF0\x9F\x98\x80.bin\r\n"),
            std::string::npos);

  const std::wstring lone(1, wchar_t(0xD800));
  const struct {
    const char* what;
    std::function<void(Project&)> change;
    const wchar_t* where;
  } cases[] = {
      {"product", [&](Project& p) { p.productName += lone; }, L"В названии продукта"},
      {"company", [&](Project& p) { p.companyName = lone; }, L"В названии фирмы"},
      {"default path", [&](Project& p) { p.defaultPath += lone; },
       L"В пути установки по умолчанию"},
      {"information font", [&](Project& p) { p.readMe.font.name = lone; },
       L"В имени шрифта информации"},
      {"entry", [&](Project& p) { p.entries[0].relativeName = lone + L".bin"; },
       L"В имени файла из списка"},
      {"licence line",
       [&](Project& p) {
         p.useLicense = true;
         p.license.lines = {L"ok", L"x" + lone};
       },
       L"В тексте лицензии"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::RemoveTree(out);
    Project unfit = MakeProject({2}, out);
    c.change(unfit);
    log.clear();
    EXPECT_EQ(Build(unfit), BuildOutcome::kRefused);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind(L"box:" + std::wstring(c.where) + L" \"", 0), 0u)
        << testing::PrintToString(log[0]);
    EXPECT_NE(
        log[0].find(L"\" есть половина суррогатной пары UTF-16 без второй: у такого знака "
                    L"нет формы в UTF-8. Такой текст нельзя записать в файл установки|Ошибка!|"),
        std::wstring::npos)
        << testing::PrintToString(log[0]);
    EXPECT_FALSE(platform::DirectoryExists(out));
  }
}

// A text whose first character is U+FEFF would begin its part with a byte-order mark, which
// the launcher refuses as damage: the build refuses it first, naming the text.
TEST_F(OneFileBuildTest, RefusesATextThatBeginsWithAByteOrderMark) {
  Project unfit = MakeProject({2}, out);
  unfit.useReadMe = true;
  unfit.readMe.lines = {L"\xFEFFHello", L"second"};
  log.clear();
  EXPECT_EQ(Build(unfit), BuildOutcome::kRefused);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind(L"box:В тексте информации первый знак - U+FEFF", 0), 0u)
      << testing::PrintToString(log[0]);
  EXPECT_FALSE(platform::DirectoryExists(out));
  // Further in, it is a character like any other.
  unfit.readMe.lines = {L"Hello", L"\xFEFFsecond"};
  EXPECT_EQ(Build(unfit), BuildOutcome::kBuilt);
}

// A launcher that could not carry a package, or a package larger than a launcher installs,
// is refused with its reason before anything is written.
TEST_F(OneFileBuildTest, RefusesUnfitLaunchersAndTooLargePackagesWritingNothing) {
  const std::wstring templatePath = start / L"Parcelo.dat";
  const std::wstring refused =
      L"Файл \"" + templatePath + L"\" нельзя взять для одного файла установки: ";
  std::string signedLauncher = LauncherImage(1024) + std::string(16, 'S');
  testsupport::PutLittleEndian(signedLauncher, kSecurityEntry, 1024, 4);
  testsupport::PutLittleEndian(signedLauncher, kSecurityEntry + 4, 16, 4);
  const struct {
    const char* what;
    std::string launcher;
    std::wstring message;
  } cases[] = {
      {"signed", signedLauncher,
       refused + L"программа подписана. Возьмите Parcelo.dat без подписи из поставки Parcelo: "
                 L"подписать можно готовый файл установки"},
      {"bytes after the image", kLauncher + "x",
       refused + L"после программы в нём есть другие данные (1 байт). Возьмите Parcelo.dat из "
                 L"поставки Parcelo"},
      {"cut short", kLauncher.substr(0, 1000), refused + L"программа обрезана"},
      {"no PE", "MZ launcher template", refused + L"это не программа Windows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(templatePath, c.launcher);
    log.clear();
    EXPECT_EQ(Build(MakeProject({10}, out)), BuildOutcome::kRefused);
    EXPECT_EQ(log, Log{L"box:" + c.message + L"|Ошибка!|" + std::to_wstring(MB_OK | MB_ICONSTOP)});
    EXPECT_FALSE(platform::DirectoryExists(out));
  }

  // The limit counts the listed sizes: the sources are not even opened.
  WriteFile(templatePath, kLauncher);
  Project project = MakeProject({}, out);
  project.entries = {{L"a", src, L"2147483647"}, {L"b", src, L"1"}};
  log.clear();
  EXPECT_EQ(Build(project), BuildOutcome::kRefused);
  EXPECT_EQ(log, Log{L"box:Файлы для установки занимают 2147483648 байт, а один файл установки "
                     L"вмещает не больше 2147483647 байт. Создайте установку в виде папки: без "
                     L"флажка \"Один файл установки (без архиватора)\" или с ключом --folder|"
                     L"Ошибка!|" +
                     std::to_wstring(MB_OK | MB_ICONSTOP)});
  EXPECT_FALSE(platform::DirectoryExists(out));
  EXPECT_FALSE(builder::OneFileSizeProblem(2147483647));
}

// The setup file takes its place whole: a build that fails leaves the earlier one as it was
// and no temporary file behind.
TEST_F(OneFileBuildTest, ReplacesTheSetupFileOnlyWhenComplete) {
  WriteFile(out / L"Setup.exe", "the earlier setup file");
  WriteFile(out / L"setup.ini", "a folder package's, left alone");
  Project project = MakeProject({250000, 10}, out);
  WriteFile(src / L"папка\\f1.bin", "changed");
  EXPECT_THROW(Build(project), builder::SourceChangedError);
  EXPECT_EQ(ReadFile(out / L"Setup.exe"), "the earlier setup file");
  EXPECT_EQ(FilesIn(out), (std::vector<std::wstring>{L"Setup.exe", L"setup.ini"}));

  project = MakeProject({250000, 10}, out);
  {
    auto held = platform::FileStream::OpenRead(src / L"папка\\f0.bin");
    EXPECT_THROW(Build(project), platform::FileOpenError);
  }
  EXPECT_EQ(FilesIn(out), (std::vector<std::wstring>{L"Setup.exe", L"setup.ini"}));

  ASSERT_EQ(Build(MakeProject({250000, 10}, out)), BuildOutcome::kBuilt);
  EXPECT_EQ(ReadFile(out / L"Setup.exe").substr(0, kLauncher.size()), kLauncher);
  EXPECT_EQ(ReadFile(out / L"setup.ini"), "a folder package's, left alone");
  EXPECT_EQ(FilesIn(out).size(), 2u);

  // A read-only setup file is not replaced behind the author's back.
  SetFileAttributesW((out / L"Setup.exe").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_THROW(Build(MakeProject({10}, out)), platform::FileWriteError);
  SetFileAttributesW((out / L"Setup.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(FilesIn(out).size(), 2u);
}

// A disk that fills up during the write keeps nothing of the setup file.
TEST_F(OneFileBuildTest, FullDiskLeavesNoPartOfTheSetupFile) {
  const std::optional<std::wstring> disk = testsupport::FullDiskRoot();
  if (!disk) GTEST_SKIP() << testsupport::kNoFullDisk;
  TempDir onFullDisk(*disk);
  const std::wstring full = onFullDisk / L"out";
  EXPECT_THROW(Build(MakeProject({3 << 20}, full)), platform::FileWriteError);
  EXPECT_TRUE(testsupport::IsEmptyFolder(full));
}

// The one setup file is the only file written: it may not be a file of the list.
TEST_F(OneFileBuildTest, RefusesToWriteOverASourceFile) {
  Project project = MakeProject({10}, src / L"папка");
  project.setupFileName = L"f0.bin";
  EXPECT_EQ(Build(project), BuildOutcome::kRefused);
  EXPECT_EQ(ReadFile(src / L"папка\\f0.bin"), testsupport::Pattern(10, 1));
  // Nor the launcher it starts with.
  project = MakeProject({10}, start);
  project.setupFileName = L"parcelo.DAT";
  log.clear();
  EXPECT_EQ(Build(project), BuildOutcome::kRefused);
  EXPECT_EQ(log, Log{L"box:Файл установки \"" + start +
                     L"\\parcelo.DAT\" заменил бы шаблон "
                     L"программы установки. Выберите другое имя или другую папку|Ошибка!|" +
                     std::to_wstring(MB_OK | MB_ICONSTOP)});
  EXPECT_EQ(ReadFile(start / L"Parcelo.dat"), kLauncher);
  // The names of the folder package are free for it.
  project = MakeProject({10}, out);
  project.setupFileName = L"data.dat";
  EXPECT_EQ(Build(project), BuildOutcome::kBuilt);
  EXPECT_EQ(FilesIn(out), std::vector<std::wstring>{L"data.dat"});
}

}  // namespace
