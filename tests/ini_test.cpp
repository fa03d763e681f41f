/*
 * Holds the setup.ini reader against the Windows profile functions, and the setup.ini composer and
 * writer against exact bytes and against the same functions. The reader is put to a table of
 * awkward file contents; for each section, key and default its answer has to equal what
 * GetPrivateProfileStringW gives for the same file. Further cases cover what the reader keeps
 * between two refreshes, what the composer makes of blanks, quotes and Cyrillic text, and how the
 * writer reports text or paths it cannot write.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "package/IniReader.h"
#include "package/IniWriter.h"
#include "package/SetupIni.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

namespace {

using package::IniReader;
using testsupport::TempDir;

// What the launcher gets from the system: GetPrivateProfileStringW with 2048 characters.
std::wstring SystemRead(const std::wstring& path, const std::wstring& section,
                        const std::wstring& key, const std::wstring& def) {
  // The call cuts a value to 2047 characters to keep room for the terminating zero, and the length
  // it returns leaves that zero out.
  std::vector<wchar_t> buffer(2048, L'\0');
  DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), def.c_str(), buffer.data(),
                                          static_cast<DWORD>(buffer.size()), path.c_str());
  return std::wstring(buffer.data(), length);
}

// Builds UTF-16 little-endian text behind its byte-order mark, low byte first: П, U+041F, becomes
// 1F 04.
std::string Utf16File(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// Swaps each pair of bytes, the byte-order mark included, so FF FE becomes FE FF. The condition i
// + 1 < size leaves the last byte of an odd length in place instead of reaching past the end.
std::string BigEndian(const std::string& littleEndian) {
  std::string bytes = littleEndian;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

std::string Repeat(char c, size_t n) {
  return std::string(n, c);
}

// One file content to compare. `what` names it in a failure trace and, as "missing", tells the
// comparison to write no file. The bytes are a std::string because UTF-16 text contains zero
// bytes.
struct TrickyFile {
  const char* what;
  std::string bytes;
};

// The long values stand around the 2047 characters that SystemRead can return: 2046 and 2047 fit,
// 2048 and 5000 are cut. The quoted values of 2045, 2046 and 2047 characters are two longer with
// their quotes, so the result shows whether the cut or the removal of the quotes comes first.
std::vector<TrickyFile> TrickyFiles() {
  return {
      {"plain", "[Main]\r\nA=1\r\nB=two words\r\n"},
      {"letter case", "[mAiN]\r\nb=lower\r\nA=upper\r\n"},
      {"blanks", "  [Main]  \r\n  A   =   spaced value   \r\n\t B\t=\tv\t\r\n C = \r\n"},
      {"blank lines", "\r\n\r\n[Main]\r\n\r\n\r\nA=a\r\n\r\nB=b"},
      {"quotes",
       "[Main]\r\nA=\"quoted\"\r\nB='single'\r\nC=\"open\r\nD=\"\r\nE=\"\"\r\nF='\"'\r\n"
       "G=\"a\"b\"\r\nK= \"spaced\" \r\n"},
      {"duplicate keys", "[Main]\r\nA=1\r\nA=2\r\na=3\r\nB=x\r\n"},
      {"duplicate sections",
       "[Main]\r\nA=1\r\n[Data]\r\nB=2\r\n[main]\r\nA=3\r\nC=4\r\n[Data]\r\nC=5\r\n"},
      {"no equals", "[Main]\r\nA\r\nB=\r\n=C\r\nC==x\r\n"},
      {"key before any section", "A=early\r\n[Main]\r\nB=2\r\n"},
      {"odd headers",
       "[Main] tail\r\nA=1\r\n[Ma]in]\r\nB=2\r\n[Data\r\nC=3\r\n[]\r\nD=4\r\n[ Data ]\r\nE=5\r\n"},
      {"comments", ";A=0\r\n[Main]\r\n;A=2\r\nA=3\r\n# B=4\r\n"},
      {"control blanks", "[Main]\r\nA=\x1a v \x1a\r\nB=\x0b w\x0c\r\nC=\xA0nbsp\xA0\r\n"},
      {"CR only", "[Main]\rA=1\rB=2\r"},
      {"LF only", "[Main]\nA=1\nB=2\n"},
      {"mixed ends", "[Main]\n\rA=1\n\r\r\nB=2\r\r\n"},
      {"cyrillic", "[Main]\r\nA=\xCF\xF0\xE8\xE2\xE5\xF2\r\n[\xC4\xE0\xED\xED\xFB\xE5]\r\nB=x\r\n"},
      {"UTF-16", Utf16File(L"[Main]\r\nA=Привет\r\n[Data]\r\nB= \"q\" \r\n")},
      {"UTF-16 big-endian", BigEndian(Utf16File(L"[Main]\r\nA=Привет\r\nB=2\r\n"))},
      {"UTF-16 of odd length", Utf16File(L"[Main]\r\nA=1\r\nB=2") + "\n"},
      {"byte-order mark alone", "\xFF\xFE"},
      {"half a byte-order mark", "\xFF"},

      {"empty", ""},
      {"long values", "[Main]\r\nA=" + Repeat('a', 2046) + "\r\nB=" + Repeat('b', 2047) +
                          "\r\nC=" + Repeat('c', 2048) + "\r\nD=" + Repeat('d', 5000) + "\r\n"},
      {"long quoted values", "[Main]\r\nA=\"" + Repeat('a', 2045) + "\"\r\nB=\"" +
                                 Repeat('b', 2046) + "\"\r\nC=\"" + Repeat('c', 2047) +
                                 "\"\r\nD='" + Repeat('d', 3000) + "'\r\n"},
  };
}

// Asks the system and the reader the same 448 questions about each file, 8 sections by 14 keys by
// 4 defaults, and accepts only equal answers.
TEST(IniReader, AnswersAsTheSystemDoes) {
  TempDir dir;
  // Names beyond ASCII only as written: Wine's profile functions tell "ДАННЫЕ" from "Данные",
  // which the reader, folding as CharLowerBuffW, joins. setup.ini's names are ASCII.
  const std::wstring sections[] = {L"Main",  L"main",   L" Main ", L"Data",
                                   L"Ma]in", L"Данные", L"",       L"Missing"};
  const std::wstring keys[] = {L"A", L"a", L" A ", L"B",  L"C",   L"D", L"E",
                               L"F", L"G", L"K",   L";A", L"# B", L"Z", L"[Data"};
  const std::wstring defaults[] = {L"def", L"", L"  d  ", L"\"q\""};
  auto files = TrickyFiles();
  files.push_back({"missing", {}});
  int compared = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].what);
    // A file name of its own for each case: the system caches what it parsed.
    std::wstring path = dir / (L"case" + std::to_wstring(i) + L".ini");
    // std::string makes this a comparison of text; two const char pointers would compare
    // addresses.
    if (std::string(files[i].what) != "missing") testsupport::WriteFile(path, files[i].bytes);
    IniReader reader(path);
    for (const auto& section : sections)
      for (const auto& key : keys)
        for (const auto& def : defaults) {
          std::wstring expected = SystemRead(path, section, key, def);
          std::wstring actual = reader.ReadString(section, key, def);
          ++compared;
          // A mismatch is recorded and the loops go on, so one run lists the differences together.
          // Values can have thousands of characters, so only the first 60 are shown, with the full
          // length.
          if (actual != expected) {
            ADD_FAILURE() << "section [" << testing::PrintToString(section) << "] key "
                          << testing::PrintToString(key) << " default "
                          << testing::PrintToString(def) << ": system "
                          << testing::PrintToString(expected.substr(0, 60)) << " ("
                          << expected.size() << "), reader "
                          << testing::PrintToString(actual.substr(0, 60)) << " (" << actual.size()
                          << ")";
          }
        }
  }
  // 25 files of 448 questions make 11,200 comparisons. The low bound catches lists that have
  // become nearly empty, with which the test would pass without comparing much.
  EXPECT_GT(compared, 1000);
}

// Left out of the comparison: Wine reads a file with a UTF-8 byte-order mark as UTF-8, while
// Windows' profile functions have no UTF-8 mode and take those bytes as ANSI text, so the
// first line is no section header.
TEST(IniReader, Utf8ByteOrderMarkIsAnsiText) {
  TempDir dir;
  // The bytes EF BB BF stand in front of "[Main]", so A=1 belongs to no section and the default
  // comes back. The [Data] line begins with its bracket and opens its section as usual.
  testsupport::WriteFile(dir / L"setup.ini", "\xEF\xBB\xBF[Main]\r\nA=1\r\n[Data]\r\nB=2\r\n");
  IniReader reader(dir / L"setup.ini");
  EXPECT_EQ(reader.ReadString(L"Main", L"A", L"def"), L"def");
  EXPECT_EQ(reader.ReadString(L"Data", L"B", L"def"), L"2");
}

TEST(IniReader, RefreshReparsesOnlyAChangedFile) {
  TempDir dir;
  std::wstring path = dir / L"setup.ini";
  // The reader is made before the file exists: it answers with the default, and a refresh that
  // still finds no file reports no change.
  IniReader reader(path);
  EXPECT_EQ(reader.ReadString(L"Data", L"FileSize", L"1"), L"1");
  EXPECT_FALSE(reader.Refresh());
  testsupport::WriteFile(path, "[Data]\r\nFileSize=100\r\n");
  EXPECT_EQ(reader.ReadString(L"Data", L"FileSize", L"1"), L"1") << "read once until refreshed";
  EXPECT_TRUE(reader.Refresh());
  EXPECT_EQ(reader.ReadString(L"Data", L"FileSize", L"1"), L"100");
  EXPECT_FALSE(reader.Refresh());
  // This text is two bytes longer than the one before, so the files differ in size even if both
  // writes get the same time stamp.
  testsupport::WriteFile(path, "[Data]\r\nFileSize=12345\r\n");
  EXPECT_TRUE(reader.Refresh());
  EXPECT_EQ(reader.ReadString(L"Data", L"FileSize", L"1"), L"12345");
}

package::PackageDescription Description(const std::vector<package::FileEntry>& entries) {
  package::PackageDescription d;
  // The product name has blanks at both ends and the company name is enclosed in quotes, which the
  // profile functions take off on reading. licenseFont keeps its defaults. The total lies above
  // 2,147,483,647, the limit of a signed 32-bit number, and is not the sum of the entries.
  d.productName = L"  Игра \"Лабиринт\" ";
  d.companyName = L"'Morvane'";
  d.defaultPath = L"C:\\Program Files\\Лабиринт";
  d.useReadMe = false;
  d.useLicense = true;
  d.entries = entries;
  d.totalSize = 3000000000;
  d.readMeFont = {L"Times New Roman", 14, 255};
  return d;
}

TEST(SetupIni, ExactKeysOrderAndValueForms) {
  std::vector<package::FileEntry> entries = {{L"a.txt", L"C:\\x\\", L"10"},
                                             {L"sub\\b.txt", L"C:\\x", L"0"}};
  auto d = Description(entries);
  std::vector<int32_t> reported;
  auto writer = package::ComposeSetupIni(d, [&](int32_t n) { reported.push_back(n); });
  EXPECT_EQ(reported, (std::vector<int32_t>{1, 2}));
  // The comparison is of raw bytes: Cyrillic in the ANSI code page, true as -1 and false as 0, a
  // blank line between sections and none after the last. Of an entry only the relative name and
  // the size text appear, not its source folder.
  EXPECT_EQ(
      writer.Bytes(),
      "[Main]\r\nProgName=  \xC8\xE3\xF0\xE0 \"\xCB\xE0\xE1\xE8\xF0\xE8\xED\xF2\" \r\n"
      "CompanyName='Morvane'\r\nDefaultPath=C:\\Program Files\\\xCB\xE0\xE1\xE8\xF0\xE8\xED\xF2\r\n"
      "UseReadMe=0\r\nUseLicense=-1\r\n\r\n"
      "[Data]\r\nFileCount=2\r\nFileSize=3000000000\r\n\r\n"
      "[ReadMe]\r\nFontName=Times New Roman\r\nSize=14\r\nColor=255\r\n\r\n"
      "[License]\r\nFontName=MS Sans Serif\r\nSize=8\r\nColor=-16777208\r\n\r\n"
      "[Files]\r\nFileName1=a.txt\r\nFileSize1=10\r\nFileName2=sub\\b.txt\r\nFileSize2=0\r\n");
}

TEST(SetupIni, ReadsBackAsKeyByKeyProfileWrites) {
  TempDir dir;
  std::vector<package::FileEntry> entries;
  // Eleven entries give the keys FileName1, FileName10 and FileName11, so a lookup that compared
  // only the beginning of a key could take the wrong one.
  for (int i = 1; i <= 11; ++i)
    entries.push_back({L"dir\\file " + std::to_wstring(i) + L".txt", L"C:\\src", L"10"});
  entries[3].relativeName = L"\"quoted\".txt";
  entries[4].relativeName = L" spaced.txt ";
  auto d = Description(entries);
  std::wstring composed = dir / L"composed.ini";
  std::wstring reference = dir / L"reference.ini";
  package::ComposeSetupIni(d, nullptr).SaveTo(composed);

  // The same keys, one profile call each.
  std::vector<std::pair<std::wstring, std::wstring>> keys;
  // ASSERT_TRUE leaves only this lambda: a key whose write failed is not added to `keys`, and the
  // test goes on with the others.
  auto put = [&](const wchar_t* section, const std::wstring& key, const std::wstring& value) {
    ASSERT_TRUE(WritePrivateProfileStringW(section, key.c_str(), value.c_str(), reference.c_str()));
    keys.emplace_back(section, key);
  };
  put(L"Main", L"ProgName", d.productName);
  put(L"Main", L"CompanyName", d.companyName);
  put(L"Main", L"DefaultPath", d.defaultPath);
  put(L"Main", L"UseReadMe", L"0");
  put(L"Main", L"UseLicense", L"-1");
  put(L"Data", L"FileCount", L"11");
  put(L"Data", L"FileSize", L"3000000000");
  for (const wchar_t* section : {L"ReadMe", L"License"}) {
    const auto& font = std::wstring(section) == L"ReadMe" ? d.readMeFont : d.licenseFont;
    put(section, L"FontName", font.name);
    put(section, L"Size", std::to_wstring(font.size));
    put(section, L"Color", std::to_wstring(font.color));
  }
  for (int n = 1; n <= 11; ++n) {
    put(L"Files", L"FileName" + std::to_wstring(n), entries[n - 1].relativeName);
    put(L"Files", L"FileSize" + std::to_wstring(n), entries[n - 1].sizeText);
  }
  // Neither file holds this key, so both reads have to fall back to "?".
  keys.emplace_back(L"Files", L"FileName12");
  for (const auto& [section, key] : keys) {
    EXPECT_EQ(SystemRead(composed, section, key, L"?"), SystemRead(reference, section, key, L"?"))
        << testing::PrintToString(section) << " " << testing::PrintToString(key);
  }
  IniReader reader(composed);
  EXPECT_EQ(reader.ReadString(L"Files", L"FileName10", L""), L"dir\\file 10.txt");
  // The quotes stay because the value ends in .txt; only a pair that encloses the whole value is
  // taken off.
  EXPECT_EQ(reader.ReadString(L"Files", L"FileName4", L""), L"\"quoted\".txt");
}

TEST(SetupIni, FailedWriteNamesTheFile) {
  TempDir dir;
  std::wstring path = dir / L"setup.ini";
  platform::ForceDirectories(path);  // a folder where the file should go
  try {
    package::IniWriter writer;
    writer.WriteString(L"Main", L"ProgName", L"x");
    writer.SaveTo(path);
    FAIL() << "no error";
  } catch (const platform::IniWriteError& e) {
    EXPECT_EQ(e.Message(), L"Unable to write to " + path);
  }
}

TEST(SetupIni, UnmappableTextIsRefused) {
  package::IniWriter writer;
  // The characters have no code in the ANSI code page used here, and WriteString itself refuses
  // them, before anything is saved.
  EXPECT_THROW(writer.WriteString(L"Main", L"ProgName", L"游戏"), platform::Error);
}

}  // namespace
