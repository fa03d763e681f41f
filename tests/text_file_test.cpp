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

// As editors save texts: with or without a byte-order mark, in UTF-8, UTF-16 or Windows-1251.
TEST(TextFile, DecodeFindsTheEncodingOfAnAuthorsText) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {"", L""},
      {"plain ASCII", L"plain ASCII"},
      {"\xCB\xE8\xF6\xE5\xED\xE7\xE8\xFF", L"Лицензия"},  // Windows-1251
      {"\xD0\x9B\xD0\xB8\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB7\xD0\xB8\xD1\x8F", L"Лицензия"},
      {"\xEF\xBB\xBF\xD0\x9B\xD0\xB8\xD1\x86", L"Лиц"},
      {"\xEF\xBB\xBFplain", L"plain"},
      {"\xEF\xBB\xBF", L""},
      {"\xE2\x82\xAC 5", L"€ 5"},           // no Windows-1251 form: the build refuses it
      {"\xF0\x9F\x98\x80", L"\U0001F600"},  // beyond the 16-bit plane
      {"\xFF\xFE\x1B\x04\x38\x04\r\0\n\0"s, L"Ли\r\n"},
      {"\xFE\xFF\x04\x1B\x04\x38", L"Ли"},
      {"\xFF\xFE\x1B\x04\x38", L"Л"},  // an odd last byte is no character
      {"\xFF\xFE", L""},
      // Not valid UTF-8, so Windows-1251: a letter after a UTF-8 one, a sequence cut off at
      // the end, an overlong form, a lone continuation byte.
      {"\xD0\x9B\xE6", L"Р›ж"},
      {"\xC0\xAF", L"АЇ"},
      {"ab\xD0", L"abР"},
      {"\x9B", L"›"},
      // The text ends at the first NUL, in every encoding.
      {"\xD0\x9B\0\xE6"s, L"Л"},
      {"\xEF\xBB\xBF" + "a\0b"s, L"a"},
      {"\xFF\xFE" + "a\0\0\0b\0"s, L"a"},
  };
  for (const Case& c : cases) EXPECT_EQ(package::DecodeText(c.bytes), c.text) << c.bytes;
}

TEST(TextFile, AuthorsTextLoadsAsLinesInItsEncoding) {
  TempDir dir;
  testsupport::WriteFile(dir / L"License.txt", "\xEF\xBB\xBF\xD0\x9B\xD0\xB8\r\n\r\nend\n");
  EXPECT_EQ(package::LoadAuthorLines(dir / L"License.txt"), (Lines{L"Ли", L"", L"end"}));
  EXPECT_THROW(package::LoadAuthorLines(dir / L"missing.txt"), platform::FileOpenError);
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
