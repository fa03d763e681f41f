// The release's packages used as their users use them: Parcelo's own setup file installed
// through its launcher, and the shell block of docs/ci.md run with the Debian package's
// program, its signed setup file installed the same way. The packages come from this build's
// release zip and the native parcelo-build (the fixtures of tests/CMakeLists.txt).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Version.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnixLink.h"
#include "tests/support/WindowDriver.h"

namespace {

namespace driver = testsupport;
using testsupport::ReadFile;
using testsupport::TempDir;

std::wstring ReleaseTest(const std::wstring& name) {
  return driver::BesideTestExecutable(L"..\\release-test\\" + name);
}

std::string Unix(const std::wstring& path) {
  return driver::Utf8(testsupport::UnixPath(path));
}

// The text of the one edit that shows: the information page's memo.
std::wstring ShownMemoText(HWND window) {
  for (int n = 0;; ++n) {
    HWND edit = driver::GetNthChild(window, L"Edit", n);
    if (driver::IsVisible(edit)) return driver::WindowText(edit);
  }
}

// Starts the setup file from its folder and installs into `target` through the pages that a
// one-file package with an information text shows, up to "Готово"; the memo's text on the
// information page comes back.
std::wstring InstallThroughTheWindow(const std::wstring& setupFile, const std::wstring& caption,
                                     const std::wstring& defaultPath, const std::wstring& target) {
  driver::ChildProcess launcher(setupFile, L"",
                                {.currentDirectory = platform::FolderOf(setupFile)});
  HWND window = driver::WaitForWindow(launcher.Id(), L"", caption);
  HWND next = driver::GetChild(window, L"Button", L"Далее >");
  driver::WaitForEnabled(next, true);
  driver::Click(next);
  driver::GetChild(window, L"Static", L"Перед установкой важно прочитать информацию о программе:");
  const std::wstring information = ShownMemoText(window);
  driver::Click(next);
  driver::TypeText(driver::GetChild(window, L"Edit", defaultPath), target);
  driver::Click(next);
  driver::WaitForText(next, L"Установить");
  HWND done = driver::GetChild(window, L"Button", L"Отмена");
  driver::PostClick(next);
  driver::WaitForText(done, L"Готово", std::chrono::minutes(2));
  driver::WaitForEnabled(done, true);
  driver::PostClick(done);
  EXPECT_EQ(launcher.WaitForExit(), 0u);
  return information;
}

void ExpectSameFiles(const std::wstring& installed, const std::wstring& expected) {
  ASSERT_FALSE(testsupport::FilesIn(expected).empty());
  EXPECT_EQ(testsupport::Tree(installed), testsupport::Tree(expected));
  for (const std::wstring& name : testsupport::Tree(expected)) {
    if (name.back() == L'\\') continue;
    EXPECT_EQ(ReadFile(installed + L"\\" + name), ReadFile(expected + L"\\" + name))
        << driver::Utf8(name);
  }
}

// Parcelo-<version>-Setup.exe installs the zip's files byte for byte into the folder chosen,
// and the installed Parcelo.exe, started from its folder, finds its template there and shows.
TEST(ReleaseSetup, InstallsTheZipsFilesAndTheInstalledParceloStarts) {
  const std::wstring setupFile = ReleaseTest(L"Parcelo-" PARCELO_VERSION_W L"-Setup.exe");
  ASSERT_TRUE(platform::FileExists(setupFile)) << "the fixture release_setup_package makes it";
  TempDir dir;
  const int status = testsupport::RunUnixScript(
      dir / L"unzip",
      "set -e\npython3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1])"
      ".extractall(sys.argv[2])' '" +
          Unix(ReleaseTest(L"Parcelo-" PARCELO_VERSION_W L".zip")) + "' '" + Unix(dir / L"zip") +
          "'\n");
  if (status < 0) GTEST_SKIP() << "the zip is read on the Unix side of Wine";
  ASSERT_EQ(status, 0) << ReadFile(dir / L"unzip\\output");

  const std::wstring target = dir / L"Программы\\Morvane Parcelo";
  const std::wstring information =
      InstallThroughTheWindow(setupFile, L"Установка программы Morvane Parcelo " PARCELO_VERSION_W,
                              L"C:\\Program Files\\Morvane Parcelo", target);
  ExpectSameFiles(target, dir / L"zip");
  // The readme, every line with its blanks, as the information text.
  std::wstring readme;
  ASSERT_TRUE(platform::FromUtf8(ReadFile(dir / L"zip\\ПРОЧТИ.txt").substr(3), readme));
  EXPECT_EQ(information + L"\r\n", readme);

  driver::ChildProcess parcelo(target + L"\\Parcelo.exe", L"", {.currentDirectory = target});
  HWND window = driver::WaitForWindow(
      parcelo.Id(), L"", L"Создать программу установки - Morvane Parcelo " PARCELO_VERSION_W);
  driver::Close(window);
  EXPECT_EQ(parcelo.WaitForExit(), 0u);
}

// The shell block of docs/ci.md as it stands, but for its first line: the Debian package's
// usr/bin first on the PATH in place of its install. A project of the test's own, a
// certificate that signed itself; the signed setup file installs the project's files.
TEST(CiRecipe, TheDocsShellBlockBuildsASignedSetupFileThatInstalls) {
  const std::wstring deb = ReleaseTest(L"parcelo-build_" PARCELO_VERSION_W L"_amd64.deb");
  ASSERT_TRUE(platform::FileExists(deb)) << "the fixture release_deb_package makes it";
  TempDir dir;
  const std::wstring job = dir / L"job";
  const std::vector<std::pair<std::wstring, std::string>> files = {
      {L"atlas.exe", testsupport::Pattern(300001, 1)},
      {L"Карты\\level1.map", testsupport::Pattern(1234, 2)},
      {L"empty.txt", ""},
  };
  for (const auto& [name, bytes] : files)
    testsupport::WriteFile(job + L"\\installer\\bin\\" + name, bytes);
  testsupport::WriteFile(job + L"\\installer\\Atlas.parcelo",
                         "[Project]\r\nFormat = 1\r\nProductName = Atlas\r\nCompanyName = Север\r\n"
                         "DefaultPath = C:\\Atlas\r\nSetupFileName = Setup.exe\r\n"
                         "[Information]\r\nUse = 1\r\nLine = Атлас\r\n[Files]\r\nFolder = bin\r\n");
  const std::string block =
      "set -e\n"
      "cd \"$(realpath \"$(dirname \"$0\")/../job\")\"\n"
      "dpkg-deb -x '" +
      Unix(deb) +
      "' ../unpacked\n"
      "openssl req -x509 -newkey rsa:2048 -nodes -keyout ../key.pem -out ../cert.pem -days 2 "
      "-subj /CN=Atlas 2>/dev/null\n"
      // The block, its first line the PATH: every other line runs as the doc writes it.
      "awk '/^```sh$/ { inside = 1; next } inside && /^```$/ { exit } inside' "
      "'" PARCELO_SOURCE_DIR
      "/docs/ci.md' >../block.sh\n"
      "head -1 ../block.sh | grep -q 'apt-get install'\n"
      // A colon in the path (Wine's dosdevices/c:) would split the PATH: the real one.
      "sed -i \"1s|.*|export PATH=\\\"$(realpath ../unpacked/usr/bin):\\$PATH\\\"|\" ../block.sh\n"
      "VERSION=2.4.0 SIGNING_CERT=$(cat ../cert.pem) SIGNING_KEY=$(cat ../key.pem) "
      "SIGNING_CA=$(cat ../cert.pem) bash -eu ../block.sh\n";
  const int status = testsupport::RunUnixScript(dir / L"run", block);
  if (status < 0) GTEST_SKIP() << "the recipe runs on the Unix side of Wine";
  ASSERT_EQ(status, 0) << ReadFile(dir / L"run\\output");
  const std::string output = ReadFile(dir / L"run\\output");
  EXPECT_NE(output.find("Signature verification: ok"), std::string::npos) << output;
  EXPECT_EQ(testsupport::FilesIn(job + L"\\out"),
            std::vector<std::wstring>{L"Atlas-2.4.0-Setup.exe"});

  const std::wstring target = dir / L"installed";
  InstallThroughTheWindow(job + L"\\out\\Atlas-2.4.0-Setup.exe", L"Установка программы Atlas 2.4.0",
                          L"C:\\Atlas", target);
  ExpectSameFiles(target, job + L"\\installer\\bin");
}

}  // namespace
