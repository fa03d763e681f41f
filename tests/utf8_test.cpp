// UTF-8 of the one-file package's format 2: strict checking of what the launcher reads, the
// builder's encoding, and the 2047-unit cut of a value.
#include <gtest/gtest.h>

#include <string>

#include "package/AnsiText.h"
#include "package/IniReader.h"
#include "package/TextFile.h"
#include "package/Utf8.h"

namespace {

using package::TextEncoding;

TEST(Utf8, OnlyShortestFormsOfCharactersAreValid) {
  const char* valid[] = {
      "",
      "plain ASCII\r\n",
      "\xD0\x90\xD1\x82\xD0\xBB\xD0\xB0\xD1\x81",  // Атлас
      "\xC2\x80",                                  // U+0080, the first of two bytes
      "\xE0\xA0\x80",                              // U+0800
      "\xED\x9F\xBF",                              // U+D7FF, below the surrogates
      "\xEE\x80\x80",                              // U+E000, above them
      "\xEF\xBF\xBF",                              // U+FFFF
      "\xF0\x90\x80\x80",                          // U+10000
      "\xF0\x9F\x98\x80",                          // an emoji
      "\xF4\x8F\xBF\xBF",                          // U+10FFFF, the last
  };
  for (const char* bytes : valid) EXPECT_TRUE(package::IsUtf8(bytes)) << bytes;
  const char* invalid[] = {
      "\xC0\xAE",                  // an overlong dot
      "\xE0\x80\xAE",              // the dot in three bytes
      "\xF0\x80\x80\xAE",          // and in four
      "\xC1\xBF",                  // overlong U+007F
      "\xE0\x9F\xBF",              // overlong U+07FF
      "\xF0\x8F\xBF\xBF",          // overlong U+FFFF
      "\xED\xA0\x80",              // the surrogate U+D800
      "\xED\xBF\xBF",              // U+DFFF
      "\xED\xA0\xBD\xED\xB8\x80",  // a pair encoded as two surrogates
      "\xF4\x90\x80\x80",          // past U+10FFFF
      "\xF5\x80\x80\x80",
      "\xFF",
      "\x80",      // a continuation without its lead
      "a\xC3",     // cut at the end
      "\xE6\x97",  // cut inside three bytes
      "\xC3\x28",  // a lead whose continuation is ASCII
      "ok\xE6\x97x",
  };
  for (const char* bytes : invalid)
    EXPECT_FALSE(package::IsUtf8(bytes)) << testing::PrintToString(bytes);
}

TEST(Utf8, EncodesEveryCharacterAndRefusesLoneSurrogates) {
  // Cyrillic, Greek, CJK, accented Latin and one character past the BMP, whose pair of
  // units is one character here on Windows.
  const std::wstring text = L"Атлас Ωμέγα 日本語 é \U0001F600";
  std::string bytes = "x";
  ASSERT_TRUE(package::AppendUtf8(bytes, text));
  EXPECT_EQ(bytes,
            "x\xD0\x90\xD1\x82\xD0\xBB\xD0\xB0\xD1\x81 \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 "
            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_TRUE(package::IsUtf8(bytes));
  EXPECT_EQ(package::FromUtf8(bytes), L"x" + text);

  for (const std::wstring& lone : {std::wstring(L"a\xD800"), std::wstring(L"\xDC00z"),
                                   std::wstring(L"\xDC00\xD800"), std::wstring(L"\xD83D.")}) {
    std::string out = "kept";
    EXPECT_FALSE(package::AppendUtf8(out, lone));
    EXPECT_EQ(out, "kept");
    EXPECT_FALSE(package::HasUtf8Form(lone));
  }
  EXPECT_TRUE(package::HasUtf8Form(L"\xD83D\xDE00"));
}

TEST(Utf8, LinesOfTextsRoundTripAndALoneSurrogateIsRefused) {
  const package::Lines lines = {L"Лицензия", L"", L"日本語 \U0001F600"};
  const std::string bytes = package::LinesText(lines, TextEncoding::kUtf8);
  EXPECT_EQ(bytes.substr(0, 18),
            "\xD0\x9B\xD0\xB8\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB7\xD0\xB8\xD1\x8F\r\n");
  EXPECT_EQ(package::LinesOfBytes(bytes, TextEncoding::kUtf8), lines);
  EXPECT_THROW(package::LinesText({L"ok", L"bad \xDBFF"}, TextEncoding::kUtf8),
               package::TextEncodingError);
}

// The limit of a value is 2047 UTF-16 units, and a cut stops before a pair it would split.
TEST(Utf8, PrefixOfUtf16UnitsKeepsPairsWhole) {
  const std::wstring text = L"ab\U0001F600c";
  struct Case {
    size_t units;
    std::wstring kept;
  } cases[] = {{0, L""}, {2, L"ab"}, {3, L"ab"}, {4, L"ab\U0001F600"}, {5, text}, {99, text}};
  for (const Case& c : cases)
    EXPECT_EQ(text.substr(0, package::Utf16Prefix(text, c.units)), c.kept) << c.units;
}

// A quoted value past the limit keeps its cut whole: the closing quote is past the 2047
// UTF-16 units, so nothing more is taken off, where wchar_t holds whole characters too.
TEST(IniReader, AQuotedValuePastTheLimitIsCutInUtf16Units) {
  std::string value = "\"";
  std::wstring kept;
  for (int i = 0; i < 1100; ++i) value += "\xF0\x9F\x98\x80";
  for (int i = 0; i < 1023; ++i) kept += L"\U0001F600";
  value += "\"";
  const package::IniReader reader(L"Setup.exe", "[Main]\r\nProgName=" + value + "\r\n",
                                  package::TextEncoding::kUtf8);
  EXPECT_EQ(reader.ReadString(L"Main", L"ProgName", L""), kept);
}

TEST(IniReader, Utf8PartReadsWhateverTheCodePageAndCutsBeforeAPair) {
  // 2046 units, then a pair that would end past the limit.
  const std::string longValue = std::string(2046, 'x') + "\xF0\x9F\x98\x80" + "tail";
  const std::string bytes =
      "[Main]\r\nProgName=\xE6\x97\xA5\xE6\x9C\xAC \xCE\xA9\r\nDefaultPath=" + longValue + "\r\n";
  const package::IniReader reader(L"Setup.exe", bytes, TextEncoding::kUtf8);
  EXPECT_EQ(reader.ReadString(L"Main", L"ProgName", L""), L"日本 Ω");
  EXPECT_EQ(reader.ReadString(L"Main", L"DefaultPath", L""), std::wstring(2046, L'x'));
  // The folder package's reading stays that of the code page.
  EXPECT_EQ(package::IniReader(L"Setup.exe", "[Main]\r\nProgName=\xC0\r\n")
                .ReadString(L"Main", L"ProgName", L""),
            package::FromAnsi("\xC0"));
}

}  // namespace
