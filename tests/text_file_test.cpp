#include <gtest/gtest.h>
#include <windows.h>

#include "package/AnsiText.h"
#include "package/TextFile.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

namespace {

using package::Lines;
using testsupport::TempDir;

TEST(TextFile, SaveJoinsLinesInAnsi) {
  TempDir dir;
  struct Case {
    Lines lines;
    std::string bytes;
  } cases[] = {
      {{}, ""},
      {{L""}, ""},
      {{L"one"}, "one"},
      {{L"one", L"two"}, "one\r\ntwo"},
      {{L"", L""}, "\r\n"},
      {{L"Привет", L"Ёж"},
       "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xA8\xE6"},  // Windows-1251, no byte-order mark
  };
  for (const Case& c : cases) {
    package::SaveLines(dir / L"ReadMe.txt", c.lines);
    EXPECT_EQ(testsupport::ReadFile(dir / L"ReadMe.txt"), c.bytes);
  }
}

TEST(TextFile, LoadSplitsAtEveryLineEndAndStopsAtNul) {
  TempDir dir;
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {L"a"}},
      {"a\r\nb", {L"a", L"b"}},
      {"a\rb\nc\r\nd", {L"a", L"b", L"c", L"d"}},
      {"a\r\n", {L"a"}},
      {"a\n\nb", {L"a", L"", L"b"}},
      {"\r\n\r\n", {L"", L""}},
      {"a\n\r b", {L"a", L"", L" b"}},
      {std::string("ab\0cd\r\nef", 9), {L"ab"}},
      {"\xCF\xF0\xE8\xE2\xE5\xF2", {L"Привет"}},
  };
  for (const Case& c : cases) {
    testsupport::WriteFile(dir / L"License.txt", c.bytes);
    EXPECT_EQ(package::LoadLines(dir / L"License.txt"), c.lines) << c.bytes;
  }
  EXPECT_THROW(package::LoadLines(dir / L"missing.txt"), platform::FileOpenError);
}

// A virus scanner or an editor that reads the file at the same moment.
TEST(TextFile, LoadWithReadSharingWhileAnotherProgramReads) {
  TempDir dir;
  const std::wstring path = dir / L"ReadMe.txt";
  testsupport::WriteFile(path, "text");
  HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(package::LoadLines(path, platform::Sharing::ShareRead), Lines{L"text"});
  EXPECT_THROW(package::LoadLines(path), platform::FileOpenError) << "exclusive by default";
  CloseHandle(reader);
}

TEST(TextFile, UnmappableTextIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  try {
    package::SaveLines(dir / L"ReadMe.txt", {L"fine", L"日本"});
    FAIL() << "written as question marks";
  } catch (const package::TextEncodingError& e) {
    EXPECT_NE(e.Message().find(L"日本"), std::wstring::npos);
  }
  EXPECT_FALSE(platform::FileExists(dir / L"ReadMe.txt"));
  EXPECT_THROW(package::SaveLines(dir / L"no\\folder\\ReadMe.txt", {L"x"}),
               platform::FileCreateError);
}

}  // namespace
