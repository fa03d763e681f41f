// Packages written by the real build, installed by the real installation.
#include <gtest/gtest.h>

#include "builder/Build.h"
#include "package/IniReader.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "setup/Install.h"
#include "tests/support/BuildRecorders.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::Log;
using testsupport::QuietProgress;
using testsupport::ReadFile;
using testsupport::TempDir;

// Stands in for the installation's window. It keeps the latest text of Label1, where the tests
// read the outcome, and ignores the other changes.
class QuietView : public setup::InstallView {
 public:
  void SetVisible(setup::Control, bool) override {}
  void SetEnabled(setup::Control, bool) override {}
  void SetText(setup::Control control, const std::wstring& text) override {
    if (control == setup::Control::Label1) headline = text;
  }
  void SetPosition(setup::Control, int) override {}
  void ProcessMessages() override {}
  // Blocks without handling messages, since there is no window here to keep alive; the event has
  // to be set from elsewhere.
  void WaitFor(HANDLE event) override { WaitForSingleObject(event, INFINITE); }
  std::wstring headline;
};

// Build writes the package into project.outputFolder and InstallInto reads it from there, so a
// test adds its sources, builds, installs and compares the files. The dialogs of the build are
// recorded in shown.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The build takes this file from the start directory and copies it as Setup.exe, so any
    // recognisable bytes will do.
    testsupport::WriteFile(dir / L"Parcelo.dat", testsupport::Pattern(70000, 9));
    project.productName = L"Лабиринт";
    project.companyName = L"Morvane";
    project.defaultPath = L"C:\\Игры\\Лабиринт";
    project.setupFileName = L"Setup.exe";
    project.outputFolder = dir / L"out";
    project.useReadMe = true;
    project.readMe.lines = {L"Первая строка", L"Вторая"};
    project.startDirectory = dir.Path();
  }

  // A source file below dir\src with `size` bytes, listed under its relative name.
  void Add(const std::wstring& relativeName, size_t size, unsigned seed) {
    testsupport::WriteFile(dir / (L"src\\" + relativeName), testsupport::Pattern(size, seed));
    // The listed size is the size just written; a test that changes the file afterwards makes the
    // two disagree.
    project.entries.push_back({relativeName, dir / L"src", std::to_wstring(size)});
  }

  void Build() {
    QuietProgress progress;
    builder::BuildHost host{progress, dialogs, [] {}, nullptr};
    builder::BuildPackage(project, host);
  }

  void InstallInto(const std::wstring& folder) {
    package::IniReader ini(project.outputFolder + L"\\setup.ini");
    uint8_t page = 5;
    setup::Install(project.outputFolder, ini, folder, page, view);
  }

  TempDir dir;
  builder::Project project;
  // Declared before dialogs, which is built over it.
  Log shown;
  testsupport::RecordingDialogs dialogs{shown};
  QuietView view;
};

TEST_F(EndToEnd, InstalledFilesAreByteIdentical) {
  Add(L"empty.txt", 0, 1);
  // The sizes cover an empty file, 200000 bytes exactly, one byte more, and 450000 bytes, which is
  // twice 200000 and a remainder.
  Add(L"block.bin", 200000, 2);
  Add(L"block and one.bin", 200001, 3);
  Add(L"sub\\a.txt", 450000, 4);
  Add(L"sub\\deeper\\Документ.txt", 1234, 5);
  Build();
  // A single notice is expected, so any further dialog fails the test; without a finished package
  // there is no point in installing.
  ASSERT_EQ(shown, Log{L"notice:Установочная программа создана"});
  EXPECT_EQ(ReadFile(project.outputFolder + L"\\Setup.exe"), ReadFile(dir / L"Parcelo.dat"));

  std::wstring target = dir / L"installed";
  InstallInto(target);
  EXPECT_EQ(view.headline, L"Установка завершена, нажмите \"Готово\" для выхода.");
  for (const auto& entry : project.entries) {
    SCOPED_TRACE(testing::PrintToString(entry.relativeName));
    EXPECT_EQ(ReadFile(target + L"\\" + entry.relativeName), ReadFile(package::SourcePath(entry)));
  }
}

// Full paths past 300 and 1,000 characters: the sources, the package folder that the build
// writes and the installation reads, and the installed tree.
TEST_F(EndToEnd, LongPathsInstallByteIdentical) {
  for (size_t length : {300, 1000}) {
    SCOPED_TRACE(length);
    // Both rounds share one project, and entries left from the first would be packed again in the
    // second.
    project.entries.clear();
    // The length is part of each folder's name, which keeps the files of the two rounds apart.
    const std::wstring source =
        testsupport::LongPathBelow(dir / (L"src" + std::to_wstring(length)), length);
    for (const auto& [name, size] :
         {std::pair{L"a.txt", 1}, {L"Папка\\блок и байт.bin", 200001}, {L"пусто", 0}}) {
      testsupport::WriteFile(source + L"\\" + name, testsupport::Pattern(size, length));
      project.entries.push_back({name, source, std::to_wstring(size)});
    }
    project.outputFolder =
        testsupport::LongPathBelow(dir / (L"out" + std::to_wstring(length)), length);
    Build();
    ASSERT_EQ(shown, Log{L"notice:Установочная программа создана"});
    // The log only grows, and the next round again expects exactly one notice.
    shown.clear();
    const std::wstring target =
        testsupport::LongPathBelow(dir / (L"installed" + std::to_wstring(length)), length);
    InstallInto(target);
    EXPECT_EQ(view.headline, L"Установка завершена, нажмите \"Готово\" для выхода.");
    for (const auto& entry : project.entries) {
      SCOPED_TRACE(testing::PrintToString(entry.relativeName));
      EXPECT_EQ(ReadFile(target + L"\\" + entry.relativeName),
                ReadFile(package::SourcePath(entry)));
    }
  }
}

// A source that grew after it was listed stops the build; the package it leaves is shorter
// than its setup.ini says, and the installation refuses it before writing anything.
TEST_F(EndToEnd, BrokenBuildLeavesAPackageThatIsRefused) {
  Add(L"first.bin", 300000, 1);
  Add(L"second.bin", 1000, 2);
  // The entry still says 1000 bytes while the file now has 1500.
  testsupport::WriteFile(dir / L"src\\second.bin", testsupport::Pattern(1500, 2));
  EXPECT_THROW(Build(), platform::Error);

  std::wstring target = dir / L"installed";
  // The stopped build has left its folder behind, and the installation must recognise the package
  // as damaged.
  EXPECT_THROW(InstallInto(target), setup::DamagedPackageError);
  // This file comes before the one that grew and did not change itself, so its absence shows that
  // the check is made before the first file is written.
  EXPECT_FALSE(platform::FileExists(target + L"\\first.bin"));
}

}  // namespace
