/*
 * Checks the platform layer against the running system: exclusive file streams, folder and drive
 * calls, case folding and trimming, error texts, and the path form handed to Windows. Tests that
 * touch files work below a TempDir, except the case-table test, which writes beside the executable
 * and so needs that folder writable. MessageOf turns an expected exception into its text, so that
 * a test can compare the fixed start and leave the system's own reason open. Long paths are
 * checked twice, first as a plain conversion and then through the paths a recorder catches while
 * file calls run.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "platform/win32/SystemPath.h"
#include "tests/support/SystemPathRecorder.h"
#include "tests/support/TempDir.h"

using platform::FileStream;
using testsupport::TempDir;

// The upper case of the file system's name comparisons (CompareStringOrdinal).
extern "C" WCHAR NTAPI RtlUpcaseUnicodeChar(WCHAR c);

namespace {

// Runs `f` and gives the message of the `Error` it throws. Another exception type is not caught
// here and ends the test. When nothing is thrown the failure is recorded but the test goes on with
// an empty text, so a prefix check that follows fails too.
template <typename Error, typename F>
std::wstring MessageOf(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.Message();
  }
  ADD_FAILURE() << "no error raised";
  return {};
}

// Searching backwards from position 0 can match only at index 0, so the rest of the text is never
// scanned. A text shorter than the prefix gives npos, hence false.
bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.rfind(prefix, 0) == 0;
}

TEST(FileStream, OpenModesAreExclusive) {
  TempDir dir;
  std::wstring path = dir / L"a.bin";
  testsupport::WriteFile(path, "abc");

  // This stream has to stay open over the next two calls: its handle is what makes both the second
  // open and the create fail.
  auto held = FileStream::OpenRead(path);
  std::wstring open = MessageOf<platform::FileOpenError>([&] { FileStream::OpenRead(path); });
  EXPECT_TRUE(StartsWith(open, L"Cannot open file \"" + path + L"\". ")) << open.c_str();
  // The prefix already ends in ". ", so a longer message proves that something follows it. The
  // reason's wording depends on the system's language and is not compared.
  EXPECT_GT(open.size(), (L"Cannot open file \"" + path + L"\". ").size())
      << "the system's reason follows";
  std::wstring create = MessageOf<platform::FileCreateError>([&] { FileStream::Create(path); });
  EXPECT_TRUE(StartsWith(create, L"Cannot create file \"" + path + L"\". ")) << create.c_str();
  // Closed by hand, since the stream would otherwise live to the end of the test and the
  // read-write open below would be refused as well.
  held.Close();

  // The variable is needed though nothing reads it: a temporary would close at once, and the open
  // below would then succeed.
  auto readWrite = FileStream::OpenReadWrite(path);
  EXPECT_THROW(FileStream::OpenRead(path), platform::FileOpenError);
}

TEST(FileStream, CreateReplacesAndTransfersFullCounts) {
  TempDir dir;
  std::wstring path = dir / L"a.bin";
  testsupport::WriteFile(path, "old content that is longer");
  {
    // The inner block ends the stream's life before the file is opened again; still open, it would
    // block that reading.
    auto file = FileStream::Create(path);
    file.WriteBuffer("new", 3);
    EXPECT_EQ(file.Position(), 3);
    // Three bytes, although the earlier content was longer: Create empties an existing file
    // instead of writing over its start.
    EXPECT_EQ(file.Size(), 3);
  }
  auto file = FileStream::OpenRead(path);
  char buffer[8] = {};
  file.ReadBuffer(buffer, 2);
  EXPECT_EQ(std::string(buffer, 2), "ne");
  EXPECT_EQ(file.Position(), 2);
  // One of the three bytes is left and two are asked for. A short read raises an error; it does
  // not hand back the one byte.
  std::wstring message = MessageOf<platform::FileReadError>([&] { file.ReadBuffer(buffer, 2); });
  EXPECT_TRUE(StartsWith(message, L"Cannot read file \"" + path + L"\". ")) << message.c_str();
}

TEST(FileStream, MissingFileAndFolder) {
  TempDir dir;
  EXPECT_THROW(FileStream::OpenRead(dir / L"none.bin"), platform::FileOpenError);
  // Create makes the file but not the folders above it.
  EXPECT_THROW(FileStream::Create(dir / L"no\\such\\folder.bin"), platform::FileCreateError);
  // A folder in the file's place cannot be replaced.
  platform::ForceDirectories(dir / L"taken");
  EXPECT_THROW(FileStream::Create(dir / L"taken"), platform::FileCreateError);
}

TEST(FileSystem, ForceDirectoriesCreatesEveryMissingLevel) {
  TempDir dir;
  // The "\" at the end adds no level with an empty name; three folders come from this one call.
  EXPECT_TRUE(platform::ForceDirectories(dir / L"New\\Sub\\Deep\\"));
  EXPECT_TRUE(platform::DirectoryExists(dir / L"New\\Sub\\Deep"));
  EXPECT_TRUE(platform::ForceDirectories(dir / L"New\\Sub")) << "an existing folder is fine";
  EXPECT_TRUE(platform::ForceDirectories(dir / L"New/Slash/Too"));
  EXPECT_TRUE(platform::DirectoryExists(dir / L"New\\Slash\\Too"));

  testsupport::WriteFile(dir / L"file", "x");
  // A file in the way gives false and no exception, both as the last level and as a parent. The
  // checks below show that the file survives, and that FileExists and DirectoryExists each deny
  // the other's kind.
  EXPECT_FALSE(platform::ForceDirectories(dir / L"file"));
  EXPECT_FALSE(platform::ForceDirectories(dir / L"file\\below"));
  EXPECT_TRUE(platform::FileExists(dir / L"file"));
  EXPECT_FALSE(platform::FileExists(dir / L"New"));
  EXPECT_FALSE(platform::DirectoryExists(dir / L"file"));
  EXPECT_TRUE(platform::RemoveFile(dir / L"file"));
  EXPECT_FALSE(platform::FileExists(dir / L"file"));
}

TEST(FileSystem, CurrentDirectoryAndFullPath) {
  TempDir dir;
  // The current directory belongs to the whole process, so it is put back at the end. That happens
  // before `dir` is destroyed, because Windows does not remove a folder that is some process's
  // current one.
  std::wstring before = platform::CurrentDirectory();
  ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
  // The path is worked out from the text and the current directory alone: no Prog folder exists
  // here.
  EXPECT_EQ(platform::FullPath(L"Prog\\x.dat"), dir / L"Prog\\x.dat");
  EXPECT_EQ(platform::CurrentDirectory(), dir.Path());
  platform::ChangeDirectory(before);
}

TEST(FileSystem, DiskFree) {
  // Drives count from 1 for A:, so 3 is C:. The numbers 0 and 27 lie just outside 1 to 26 and must
  // give -1, which stays distinct from a full drive's 0.
  EXPECT_GT(platform::DiskFree(3), 0) << "C: exists in every prefix";
  EXPECT_EQ(platform::DiskFree(0), -1);
  EXPECT_EQ(platform::DiskFree(27), -1);
  EXPECT_TRUE(platform::DriveRootExists(3));
  EXPECT_FALSE(platform::DriveRootExists(27));
  // Find a letter that no drive uses.
  for (int drive = 26; drive >= 4; --drive) {
    // Drive 26 gives L'A' + 25, so the walk starts at "Z:\" and ends at "D:\". The first free
    // letter is enough; with every letter taken the test ends without a check.
    wchar_t root[] = {static_cast<wchar_t>(L'A' + drive - 1), L':', L'\\', 0};
    if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) {
      EXPECT_EQ(platform::DiskFree(drive), -1);
      EXPECT_FALSE(platform::DriveRootExists(drive));
      return;
    }
  }
}

TEST(FileSystem, IncludeTrailingBackslash) {
  EXPECT_EQ(platform::IncludeTrailingBackslash(L"C:\\MySetups"), L"C:\\MySetups\\");
  EXPECT_EQ(platform::IncludeTrailingBackslash(L"C:\\MySetups\\"), L"C:\\MySetups\\");
  // An empty text gets its "\" like any other, and then names the root of the current drive, no
  // longer the current folder.
  EXPECT_EQ(platform::IncludeTrailingBackslash(L""), L"\\");
}

TEST(Text, UpperCasedFoldsAsTheFileSystemCompares) {
  for (const wchar_t* text : {L"", L"readme.txt", L"Ёлка и ёж.DOC", L"straße", L"ǅ 1_-"}) {
    const std::wstring upper = platform::UpperCased(text);
    // One UTF-16 unit gives one unit, so an offset found in the folded text also fits the
    // original.
    EXPECT_EQ(upper.size(), std::wstring_view(text).size());
    EXPECT_TRUE(platform::SameText(upper, text)) << testing::PrintToString(upper);
  }
  EXPECT_EQ(platform::UpperCased(L"Ёлка и ёж.doc"), L"ЁЛКА И ЁЖ.DOC");
  EXPECT_EQ(platform::UpperCased(L"straße"), L"STRAßE") << "one letter stays one letter";
  EXPECT_EQ(platform::UpperCased(L"i"), L"I") << "no language's dotted capital";
  // A low surrogate on its own is not valid UTF-16, yet Windows allows it in file names. It must
  // pass through unchanged while the letter beside it is folded.
  const std::wstring lone = std::wstring(L"a") + wchar_t(0xDC00);
  EXPECT_EQ(platform::UpperCased(lone), std::wstring(L"A") + wchar_t(0xDC00));
  // Names that SameText tells apart stay apart.
  for (const auto& [a, b] : {std::pair{L"a.txt", L"b.txt"}, std::pair{L"i", L"\u0130"}}) {
    // Both functions have to draw the line at the same place: a folding that joined two names
    // which SameText keeps apart would make two files look like one.
    EXPECT_FALSE(platform::SameText(a, b));
    EXPECT_NE(platform::UpperCased(a), platform::UpperCased(b)) << testing::PrintToString(b);
  }
}

// Windows' own case tables, of which the native build carries a copy: every UTF-16 unit that
// changes, as "upper XXXX YYYY" and "lower XXXX YYYY" lines. The test writes them beside itself
// and expects the kept tests/native/windows-case.txt, from which tools/case-tables.py makes the
// native source. The functions that fold alike here must agree on every unit.
TEST(Text, CaseTablesAreTheKeptOnes) {
  std::string table;
  // For the letter `a` the line is "upper 0061 0041" and a line feed, 16 characters, so the 32 of
  // `line` are never filled.
  auto add = [&](const char* name, unsigned from, unsigned to) {
    char line[32];
    std::snprintf(line, sizeof line, "%s %04X %04X\n", name, from, to);
    table += line;
  };
  int disagreeing = 0;  // units where the functions differ
  for (const bool upper : {true, false}) {
    // The counter is wider than the 16-bit wchar_t: a counter of that width would wrap from FFFF
    // to 0 and the loop would not end.
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
      const auto c = static_cast<wchar_t>(unit);
      wchar_t mapped = 0;
      // The invariant locale keeps the user's language out of the table; Turkish rules, for one,
      // map `i` elsewhere. `mapped` starts at 0, so a call that stores nothing shows up below as a
      // difference.
      LCMapStringW(LOCALE_INVARIANT, upper ? LCMAP_UPPERCASE : LCMAP_LOWERCASE, &c, 1, &mapped, 1);
      wchar_t other = c;
      if (upper) {
        other = RtlUpcaseUnicodeChar(c);
      } else {
        CharLowerBuffW(&other, 1);
      }
      // Built by count, so that unit 0 also makes a string of one character; from a C string it
      // would be empty.
      const std::wstring one(1, c);
      const wchar_t ours = (upper ? platform::UpperCased(one) : platform::LowerCased(one))[0];
      if (other != mapped || ours != mapped) {
        // Each difference is counted but only the first ten are printed, as a broken mapping could
        // otherwise report thousands of units.
        if (++disagreeing <= 10)
          ADD_FAILURE() << (upper ? "upper " : "lower ") << std::hex << unit << ": "
                        << unsigned(mapped) << " " << unsigned(other) << " " << unsigned(ours);
      }
      // A unit missing from the table maps to itself. The order, all of upper and then all of
      // lower by rising unit, is part of the comparison below, which takes the table as one text.
      if (mapped != c) add(upper ? "upper" : "lower", unit, mapped);
    }
  }
  EXPECT_EQ(disagreeing, 0);
  const std::wstring here = platform::FolderOf(platform::ExecutablePath());
  // Written before the comparison, so the new table is there to copy when the test fails. The kept
  // one has another name in the same folder and is not overwritten.
  testsupport::WriteFile(here + L"windows-case.txt", table);
  // EXPECT_TRUE on the comparison keeps a mismatch from printing both tables in full, as EXPECT_EQ
  // would.
  EXPECT_TRUE(table == testsupport::ReadFile(here + L"windows-case-kept.txt"))
      << "Windows' tables differ from tests/native/windows-case.txt: copy the one written beside "
         "the test there and run tools/case-tables.py";
}

TEST(Text, DecimalText) {
  EXPECT_EQ(platform::DecimalText(0), L"0");
  EXPECT_EQ(platform::DecimalText(7), L"7");
  EXPECT_EQ(platform::DecimalText(-1), L"-1");
  EXPECT_EQ(platform::DecimalText(2147483647), L"2147483647");
  EXPECT_EQ(platform::DecimalText(INT64_MAX), L"9223372036854775807");
  // The magnitude of INT64_MIN is one more than INT64_MAX, so a conversion that simply negates the
  // number first would overflow here.
  EXPECT_EQ(platform::DecimalText(INT64_MIN), L"-9223372036854775808");
}

TEST(Text, TrimmedKeepsItsPlaceInTheText) {
  // The front is trimmed first: " \t " gives an empty view at offset 3, the text's end, not at 0.
  // A vertical tab is not among kBlanks and stops the trimming.
  const struct {
    std::wstring_view text;
    std::wstring_view blanks;
    std::wstring_view trimmed;
    size_t start;  // where the trimmed view begins in the text
  } cases[] = {
      {L" \ta b\t ", platform::kBlanks, L"a b", 2},
      {L"ab", platform::kBlanks, L"ab", 0},
      {L"\v a \v", platform::kBlanks, L"\v a \v", 0},
      {L" \t ", platform::kBlanks, L"", 3},
      {L"", platform::kBlanks, L"", 0},
      {L"\x1a\r x\n", L"\r\n\x1a ", L"x", 3},
  };
  for (const auto& c : cases) {
    const std::wstring_view trimmed = platform::Trimmed(c.text, c.blanks);
    EXPECT_EQ(trimmed, c.trimmed) << testing::PrintToString(std::wstring(c.text));
    // Callers take offsets into the text from the view, also from an empty one.
    EXPECT_EQ(trimmed.data(), c.text.data() + c.start)
        << testing::PrintToString(std::wstring(c.text));
  }
}

TEST(Error, ConversionMessages) {
  EXPECT_EQ(platform::ConvertError::Integer(L"12a").Message(),
            L"'12a' is not a valid integer value");
  EXPECT_EQ(platform::ConvertError::Boolean(L"").Message(), L"'' is not a valid boolean value");
  EXPECT_EQ(platform::IniWriteError(L"C:\\x\\setup.ini").Message(),
            L"Unable to write to C:\\x\\setup.ini");
  std::wstring reason = platform::SystemMessage(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(reason.empty());
  // System messages commonly end in a full stop and a line break. Both must be gone, so that a
  // sentence built around the reason can set its own.
  EXPECT_NE(reason.back(), L'.');
  EXPECT_NE(reason.back(), L'\n');
}

// Past MAX_PATH - 12 characters, the form that Windows takes without long-path support.
TEST(SystemPath, LongPathsGetTheLiteralForm) {
  const std::wstring deep = testsupport::LongPathBelow(L"C:\\Программы", 300);
  const std::wstring share = testsupport::LongPathBelow(L"\\\\server\\share", 300);
  std::wstring slashed = deep;
  std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
  // "C:\" and 260 - 12 - 3 = 245 letters make 248 characters, the first length that gets the
  // prefix; `belowLimit` with 247 stays plain. Windows takes 12 off MAX_PATH for folders to leave
  // room for an 8.3 file name.
  const std::wstring atLimit = L"C:\\" + std::wstring(MAX_PATH - 12 - 3, L'a');
  const std::wstring belowLimit = atLimit.substr(0, atLimit.size() - 1);
  // For a share, `substr(2)` drops the leading "\\", since the literal form puts "\\?\UNC\" in its
  // place. A path already in literal form must not get a second prefix, and a short relative path
  // is not resolved at all.
  struct Case {
    std::wstring path, expected;
  } cases[] = {
      {L"C:\\Программы\\a.txt", L"C:\\Программы\\a.txt"},
      {L"relative\\..\\a.txt", L"relative\\..\\a.txt"},
      {belowLimit, belowLimit},
      {atLimit, L"\\\\?\\" + atLimit},
      {deep, L"\\\\?\\" + deep},
      // Normalised first: the literal form would take "/", "." and ".." as names.
      {slashed, L"\\\\?\\" + deep},
      {deep + L"\\.\\x\\..\\a.txt", L"\\\\?\\" + deep + L"\\a.txt"},
      {share, L"\\\\?\\UNC\\" + share.substr(2)},
      {L"\\\\?\\" + deep, L"\\\\?\\" + deep},
      {L"\\\\?\\UNC\\" + share.substr(2), L"\\\\?\\UNC\\" + share.substr(2)},
      // Long only until its ".." is resolved: the plain full form.
      {L"C:\\a" + std::wstring(300, L'b') + L"\\..\\c.txt", L"C:\\c.txt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::SystemPath(c.path), c.expected) << testing::PrintToString(c.path);
}

// Wine takes long paths in any form, so what shows the difference is the form of the paths
// that the file calls hand to the system.
TEST(SystemPath, FileCallsHandLongPathsInTheLiteralForm) {
  TempDir dir;
  for (size_t length : {300, 1000}) {
    SCOPED_TRACE(length);
    const std::wstring folder = testsupport::LongPathBelow(dir.Path(), length);
    const std::wstring file = folder + L"\\файл.txt";
    const std::wstring project = folder + L"\\проект.parcelo";
    std::vector<std::wstring> handed;
    {
      testsupport::SystemPathRecorder recorder;
      ASSERT_TRUE(platform::ForceDirectories(folder + L"\\"));
      EXPECT_TRUE(platform::DirectoryExists(folder));
      {
        auto stream = FileStream::Create(file);
        stream.WriteBuffer("long", 4);
        stream.Commit();
      }
      EXPECT_TRUE(platform::FileExists(file));
      auto stream = FileStream::OpenRead(file, platform::Sharing::ShareRead);
      char bytes[4];
      stream.ReadBuffer(bytes, 4);
      EXPECT_EQ(std::string(bytes, 4), "long");
      stream.Close();
      // Once with no file there and once over an existing one, so that both ways of replacing pass
      // the recorder.
      platform::ReplaceFileContent(project, "first");
      platform::ReplaceFileContent(project, "second");
      EXPECT_TRUE(platform::TryCreateEmptyFile(folder + L"\\пустой"));
      EXPECT_TRUE(platform::RemoveFile(folder + L"\\пустой"));
      platform::DeleteFileIfExists(file);
      EXPECT_FALSE(platform::FileExists(file));
      // Copied out before the test's own look at the results, so the helper calls below cannot add
      // to the list.
      handed = recorder.Paths();
    }
    EXPECT_EQ(testsupport::ReadFile(project), "second");
    EXPECT_EQ(testsupport::FilesIn(folder), std::vector<std::wstring>{L"проект.parcelo"})
        << "no temporary file stays";
    // Counts the literal paths below the test folder. Without a minimum, a recorder that caught
    // nothing would leave the loop empty and the test passing.
    size_t literal = 0;
    for (const std::wstring& path : handed) {
      EXPECT_TRUE(path.size() < MAX_PATH - 12 || path.starts_with(L"\\\\?\\"))
          << testing::PrintToString(path);
      literal += path.starts_with(L"\\\\?\\" + dir.Path()) ? 1 : 0;
    }
    EXPECT_GE(literal, 10u);
  }
}

TEST(Error, ReportTextEndsInAFullStop) {
  // The rows fit one rule: a stop is added when the last character sorts after "." (2E). So "0"
  // (30) and "?" (3F) get one, while "!" (21) and ")" (29) do not, and an empty text stays empty.
  const struct {
    const wchar_t* message;
    const wchar_t* text;
  } cases[] = {
      {L"Cannot open file \"a.txt\". Access is denied",
       L"Cannot open file \"a.txt\". Access is denied."},
      {L"Готово.", L"Готово."},
      {L"Что?", L"Что?."},  // "?" sorts after "." too
      {L"Сбой!", L"Сбой!"},
      {L"'x' is not a valid integer value", L"'x' is not a valid integer value."},
      {L"100", L"100."},
      {L"(a)", L"(a)"},
      {L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ErrorReportText(c.message), c.text) << c.message;
  }
}

}  // namespace
