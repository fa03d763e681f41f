// The shipped parcelo-build.exe started as a build script starts it, from another folder, its
// output redirected or on a console of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "tests/support/ConsoleRun.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::ConsoleRun;
using testsupport::TempDir;

std::wstring Dist() {
  return platform::FullPath(testsupport::BesideTestExecutable(L"..\\dist"));
}

ConsoleRun RunParceloBuild(const std::vector<std::wstring>& arguments,
                           testsupport::LaunchOptions options = {}) {
  return testsupport::RunRedirected(Dist() + L"\\parcelo-build.exe", arguments, options);
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

constexpr char kUsageLine[] =
    "Использование: parcelo-build ПРОЕКТ [--output ПАПКА] [--allow-missing]\r\n";

TEST(ConsoleUsage, HelpGoesToStandardOutputWrongUsageToStandardError) {
  const ConsoleRun help = RunParceloBuild({L"--help"});
  EXPECT_EQ(help.exitCode, 0u);
  EXPECT_TRUE(Contains(help.out, kUsageLine)) << help.out;
  EXPECT_TRUE(Contains(help.out, "64 - неверные параметры")) << help.out;
  EXPECT_EQ(help.err, "");

  const ConsoleRun wrong = RunParceloBuild({L"a.parcelo", L"--outptu", L"x"});
  EXPECT_EQ(wrong.exitCode, 64u);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, std::string("parcelo-build: Неизвестный параметр \"--outptu\"\r\n") +
                           kUsageLine);
  EXPECT_EQ(RunParceloBuild({}).exitCode, 64u);
}

}  // namespace
