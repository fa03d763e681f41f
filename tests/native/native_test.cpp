// The part that runs on Linux too, on Linux: the platform layer's POSIX side, the scan's order,
// links and names, and the shipped parcelo-build started as a build script starts it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "builder/FileList.h"
#include "builder/ProjectFile.h"
#include "package/AnsiText.h"
#include "package/IniReader.h"
#include "package/SetupIni.h"
#include "package/Utf8.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/FolderScan.h"
#include "platform/Text.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder on disk and deletes it, with everything inside, when the object
// goes out of scope. Declare it first in a test: locals declared later, such as open streams, are
// then destroyed before the folder is removed.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "parcelo-XXXXXX").string();
    // mkdtemp replaces the six X characters in the buffer itself, so the pattern has to be a
    // writable string; the returned pointer refers to that same buffer and is copied into path_
    // before the string dies.
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Missing parent folders are made on the way, so a test can write "root/b/inner.txt" straight
// away. An existing file is truncated, which lets loops reuse one name such as bad.parcelo. The
// temporary stream is closed at the end of the statement, so the bytes are there for whatever runs
// next.
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A literal's bytes, its zeros among them.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// A file that cannot be opened reads as an empty string and raises nothing. A comparison with
// expected text then fails in the ordinary way, but two missing files would compare equal.
std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Bridges the two path types: std::filesystem on the test's side, wide strings on the platform
// layer's side. The path's bytes have to be UTF-8.
std::wstring Wide(const fs::path& path) {
  std::wstring text;
  platform::FromUtf8(path.string(), text);
  return text;
}

// Keeps the names in the order ListFolder reports them and does no sorting of its own, so the
// order itself can be tested. The listing must also end with code 0.
std::vector<std::wstring> Listed(const fs::path& folder) {
  std::vector<std::wstring> names;
  EXPECT_EQ(
      platform::ListFolder(
          Wide(folder), [&](const platform::FolderEntry& entry) { names.push_back(entry.name); }),
      0u);
  return names;
}

TEST(NativeText, UpperCaseOrdinalOrderAsNtfsListsNames) {
  TempFolder temp;
  // Made in a scrambled order: the listing gives them in upper-case ordinal order.
  const std::vector<std::string> made = {"Яблоко", "beta",   "_under", "a~b",   "10", "Ёлка",
                                         "ab",     "Banana", "a.b",    "zeta",  "9",  "ёж",
                                         "apple",  "Middle", "a",      "Alpha", "b"};
  for (const std::string& name : made) Write(temp / name, "x");
  // Ordering by upper-case form puts "_" (5F) after "Z" (5A), so "_under" follows "zeta"; by
  // lower-case form it would come before "a" (61). In the same way "a~b" follows "apple", because
  // "~" is 7E and "P" is 50. "Ё" is U+0401 and "Я" U+042F, hence the order of the last three
  // names.
  EXPECT_EQ(Listed(temp.Path()),
            (std::vector<std::wstring>{L"10", L"9", L"a", L"a.b", L"ab", L"Alpha", L"apple", L"a~b",
                                       L"b", L"Banana", L"beta", L"Middle", L"zeta", L"_under",
                                       L"ёж", L"Ёлка", L"Яблоко"}));
}

TEST(NativeText, CaseFoldingAndComparison) {
  // "ß" has no single-character upper case in this mapping and stays as it is, so the text keeps
  // its length; a character beyond 16 bits passes through unchanged.
  EXPECT_EQ(platform::UpperCased(L"abc ёлка ß \U0001F600"), L"ABC ЁЛКА ß \U0001F600");
  EXPECT_TRUE(platform::SameText(L"Ёлка.TXT", L"ёлка.txt"));
  EXPECT_FALSE(platform::SameText(L"a", L"ab"));
  // A character beyond 16 bits sorts among the surrogates, below U+E000, as in UTF-16.
  EXPECT_LT(platform::CompareText(L"\U0001F600", L"\uE000"), 0);
  // The first UTF-16 unit of U+1F600 is D83D, which lies above 30A2 and below E000. Together with
  // the check before, this pins the character's place from both sides.
  EXPECT_GT(platform::CompareText(L"\U0001F600", L"\u30A2"), 0);
}

TEST(NativeText, Utf8BothWays) {
  std::wstring text;
  ASSERT_TRUE(platform::FromUtf8("Ёж \xF0\x9F\x98\x80", text));
  EXPECT_EQ(text, L"Ёж \U0001F600");
  EXPECT_EQ(platform::ToUtf8(text), "Ёж \xF0\x9F\x98\x80");
  // A surrogate pair, as an escape in a project gives it, is one character.
  EXPECT_EQ(platform::ToUtf8(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80");
  // Half a pair has no UTF-8 form of its own and becomes U+FFFD, whose bytes are EF BF BD.
  EXPECT_EQ(platform::ToUtf8(std::wstring{wchar_t(0xD83D)}), "\xEF\xBF\xBD");
  // In turn: an overlong form of zero, an encoded surrogate (U+D800), a value past U+10FFFF (F4 90
  // 80 80 would be U+110000), a three-byte sequence cut after two, and a continuation byte with no
  // lead.
  for (const char* wrong : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE0\x80", "\x80"})
    EXPECT_FALSE(platform::FromUtf8(wrong, text)) << wrong;
}

TEST(NativeCodePage, Cp1251IsTheDefaultAndRefusesWhatItCannotHold) {
  EXPECT_EQ(package::CodePageNumber(), 1251u);
  // The expected literal is split before "1" because a hexadecimal escape takes every hex digit
  // that follows: "\xB91" would be read as one escape, too large for a char.
  EXPECT_EQ(package::ToAnsi(L"Привет, Ёж №1"),
            "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \xB9"
            "1");
  EXPECT_EQ(package::FromAnsi("\xCF\xF0\xE8\xE2\xE5\xF2"), L"Привет");
  EXPECT_FALSE(package::HasAnsiForm(L"Ελλάδα"));
  EXPECT_THROW(package::ToAnsi(L"日本"), package::TextEncodingError);
  // Every byte reads as one character and writes back as itself.
  std::string all;
  // Byte 0 is included, so the text holds a null character and has to travel by its length, not as
  // a null-terminated string.
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  for (unsigned page : {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u}) {
    const std::wstring text = platform::FromCodePage(page, all);
    ASSERT_EQ(text.size(), 256u) << page;
    std::string back;
    ASSERT_TRUE(platform::AppendInCodePage(page, text, back)) << page;
    EXPECT_EQ(back, all) << page;
  }
}

TEST(NativeFiles, StreamsFoldersAndAtomicReplace) {
  TempFolder temp;
  // Two levels are missing at once, the separators are backslashes and the names are not ASCII:
  // ForceDirectories has to handle all three on a POSIX file system.
  const std::wstring folder = Wide(temp.Path()) + L"\\а\\б";
  ASSERT_TRUE(platform::ForceDirectories(folder));
  EXPECT_TRUE(platform::DirectoryExists(folder));
  const std::wstring file = folder + L"\\файл.bin";
  {
    // The inner scope closes the writing stream before the file is looked up and opened again.
    auto stream = platform::FileStream::Create(file);
    stream.WriteBuffer("12345", 5);
    stream.Commit();
  }
  EXPECT_TRUE(platform::FileExists(file));
  auto stream = platform::FileStream::OpenRead(file);
  EXPECT_EQ(stream.Size(), 5);
  char bytes[6] = {};
  // Asking for 6 bytes of a 5-byte file has to throw; a short read must not pass for a full one.
  EXPECT_THROW(stream.ReadBuffer(bytes, 6), platform::FileReadError);
  EXPECT_THROW(platform::FileStream::OpenRead(folder), platform::FileOpenError) << "a folder";
  try {
    platform::FileStream::OpenRead(folder + L"\\нет.txt");
    ADD_FAILURE();
  } catch (const platform::FileOpenError& error) {
    // The raw code belongs to the system, so the test compares the cause that CauseOf derives from
    // it.
    EXPECT_EQ(platform::CauseOf(error.Code()), platform::Cause::FileNotFound);
  }
  platform::ReplaceFileContent(file, "new");
  EXPECT_EQ(Read(temp / "а/б/файл.bin"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(temp / "а/б"), {}), 1) << "no file left over";
  // "." is dropped, "y" is cancelled by "..", backslashes come out as "/", and the closing
  // separator is kept.
  EXPECT_EQ(platform::FullPath(L"/x/./y\\..\\z\\"), L"/x/z/");
}

// The opener keeps the folder of the file before: files of other folders in turn still open
// as themselves, and what cannot be opened is refused as OpenRead refuses it.
TEST(NativeFiles, AnOpenerOpensFilesInTurnAsOpenReadDoes) {
  TempFolder temp;
  Write(temp / "a/1.txt", "a1");
  Write(temp / "a/2.txt", "a2");
  Write(temp / "b/1.txt", "b1");
  fs::create_directories(temp / "a/sub");
  const std::wstring root = Wide(temp.Path());
  platform::FileOpener opener;
  // The order matters: the same folder twice, then another, then the first again. "1.txt" exists
  // in both folders, so an opener still holding the previous folder would return the wrong file's
  // content.
  for (const char* name : {"a\\1.txt", "a/2.txt", "b\\1.txt", "a\\1.txt"}) {
    std::wstring path;
    platform::FromUtf8(name, path);
    auto stream = opener.OpenRead(root + L"\\" + path);
    std::string bytes(2, '\0');
    ASSERT_EQ(stream.Size(), 2) << name;
    stream.ReadBuffer(bytes.data(), 2);
    // Each file holds its folder's letter and its own digit, so the expected text comes from the
    // name: "b\1.txt" has "b" at 0 and "1" at 2, giving "b1".
    EXPECT_EQ(bytes, std::string(1, name[0]) + name[2]) << name;
  }
  // A missing file, a file of a missing folder, a folder.
  for (const wchar_t* name : {L"\\a\\none.txt", L"\\none\\1.txt", L"\\a\\sub"}) {
    const std::wstring path = root + name;
    // Holds the code FileStream::OpenRead fails with, as the reference for the opener. It stays 0
    // if that call does not throw, which the last check of the loop catches.
    platform::ErrorCode plain = 0;
    try {
      platform::FileStream::OpenRead(path);
    } catch (const platform::FileOpenError& error) {
      plain = error.Code();
    }
    try {
      opener.OpenRead(path);
      ADD_FAILURE() << platform::ToUtf8(path);
    } catch (const platform::FileOpenError& error) {
      EXPECT_EQ(error.Subject(), path);
      EXPECT_EQ(error.Code(), plain) << platform::ToUtf8(path);
      EXPECT_NE(plain, 0u);
    }
  }
}

// The temporary file of a replace is written through the descriptor it was made with: a
// name put in its place meanwhile, here a link to another file, takes nothing.
TEST(NativeFiles, AReplaceWritesTheFileItMade) {
  TempFolder temp;
  Write(temp / "target.txt", "old");
  Write(temp / "elsewhere.txt", "keep");
  auto file = platform::CreateFileBeside(Wide(temp / "target.txt"));
  const std::string made = platform::ToUtf8(file.Path());
  fs::remove(made);
  fs::create_symlink(temp / "elsewhere.txt", made);
  file.WriteBuffer("new", 3);
  file.Commit();
  fs::remove(made);
  EXPECT_EQ(Read(temp / "elsewhere.txt"), "keep");
  EXPECT_EQ(Read(temp / "target.txt"), "old");
}

// Each code page has a slot of its own: one that has none (1249) is read as the system's and
// takes no other's, here 874's, whose tables are made after it.
TEST(NativeCodePage, APageWithoutATableTakesNoOthersSlot) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::wstring unknown = platform::FromCodePage(1249, "\xC0");
        const std::wstring thai = platform::FromCodePage(874, "\xA1");
        std::exit(unknown == L"\u0410" && thai == L"\u0E01" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// C: stands for every mounted file system: a large mount beside a small root gives its room.
// What the launcher's reader of setup.ini takes from the platform on POSIX: the file's bytes in
// either UTF-16 order or the code page, its stamp, and a missing file told from one that
// cannot be read (every key then gives the bare default, unquoted only for a missing file).
TEST(NativeIniReader, ReadsRefreshesAndTellsMissingFromUnreadable) {
  TempFolder temp;
  const auto read = [&](const std::string& name) {
    return package::IniReader(Wide(temp / name)).ReadString(L"Main", L"A", L"'def'");
  };
  Write(temp / "ansi.ini", "[main]\r\na = \xCF\xF0\xE8\xE2\xE5\xF2\r\n");
  Write(temp / "le.ini", Bytes("\xFF\xFE[\0M\0]\0\n\0A\0=\0\x16\x04"));
  Write(temp / "be.ini", Bytes("\xFE\xFF\0[\0M\0]\0\n\0A\0=\x04\x16"));
  Write(temp / "pair.ini", Bytes("\xFF\xFE[\0M\0]\0\n\0A\0=\0\x3D\xD8\x00\xDE"));
  mkdir((temp / "folder.ini").c_str(), 0755);
  ASSERT_EQ(mkfifo((temp / "pipe.ini").c_str(), 0644), 0);
  EXPECT_EQ(read("ansi.ini"), L"Привет");
  EXPECT_EQ(package::IniReader(Wide(temp / "le.ini")).ReadString(L"m", L"a", L""), L"Ж");
  EXPECT_EQ(package::IniReader(Wide(temp / "be.ini")).ReadString(L"m", L"a", L""), L"Ж");
  EXPECT_EQ(package::IniReader(Wide(temp / "pair.ini")).ReadString(L"m", L"a", L""), L"\U0001F600");
  EXPECT_EQ(read("missing.ini"), L"def");
  EXPECT_EQ(read("no folder/setup.ini"), L"'def'");
  EXPECT_EQ(read("folder.ini"), L"'def'");
  EXPECT_EQ(read("pipe.ini"), L"'def'") << "never waits for a writer";

  const std::wstring path = Wide(temp / "setup.ini");
  package::IniReader reader(path);
  EXPECT_FALSE(reader.Refresh());
  Write(temp / "setup.ini", "[Main]\r\nA=1\r\n");
  EXPECT_EQ(reader.ReadString(L"Main", L"A", L"0"), L"0") << "read once until refreshed";
  EXPECT_TRUE(reader.Refresh());
  EXPECT_EQ(reader.ReadString(L"Main", L"A", L"0"), L"1");
  EXPECT_FALSE(reader.Refresh());
  Write(temp / "setup.ini", "[Main]\r\nA=2\r\n");  // the same size, another time
  struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
  utimensat(AT_FDCWD, (temp / "setup.ini").c_str(), times, 0);
  EXPECT_TRUE(reader.Refresh());
  EXPECT_EQ(reader.ReadString(L"Main", L"A", L"0"), L"2");
}

// C: stands for every mounted file system: a large mount beside a small root gives its room.
TEST(NativeFiles, FreeSpaceIsTheRoomOfTheLargestMount) {
  TempFolder temp;
  // 2^50 bytes is only the limit given to tmpfs, which takes memory as files are written, so the
  // mount costs next to nothing.
  const int64_t large = int64_t{1} << 50;
  const std::string options = "size=" + std::to_string(large);
  if (mount("tmpfs", temp.Path().c_str(), "tmpfs", 0, options.c_str()) != 0)
    GTEST_SKIP() << "no right to mount a file system here";
  struct statvfs root;
  ASSERT_EQ(statvfs("/", &root), 0);
  // The test proves something only if the root has less room than the mount; otherwise the root's
  // own figure could satisfy the final comparison.
  ASSERT_LT(static_cast<int64_t>(root.f_bavail) * static_cast<int64_t>(root.f_frsize), large);
  const int64_t free = platform::DiskFree(3);
  // The figure is taken while the mount is in place, and the mount is detached before the checks
  // so that TempFolder can remove its folder.
  umount2(temp.Path().c_str(), MNT_DETACH);
  EXPECT_GE(free, large);
  // Drives count from A: as 1, so 3 is C: and 4 is D:, which does not exist here: its free space
  // is -1, not 0.
  EXPECT_EQ(platform::DiskFree(4), -1);
  EXPECT_FALSE(platform::DriveRootExists(4));
}

// A FUSE mount whose server never answers, as one whose server is gone: asking it for its
// room would wait for ever, so the check of free room passes over it.
TEST(NativeFiles, FreeSpaceAsksNoMountOfFuse) {
  TempFolder temp;
  const int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fuse < 0) GTEST_SKIP() << "no /dev/fuse";
  const std::string options = "fd=" + std::to_string(fuse) + ",rootmode=40000,user_id=0,group_id=0";
  if (mount("parcelo", temp.Path().c_str(), "fuse.parcelo", 0, options.c_str()) != 0) {
    close(fuse);
    GTEST_SKIP() << "no right to mount a file system here";
  }
  const pid_t child = fork();
  if (child == 0) {
    // The server's end stays with the test alone, whose close lets a waiting call fail.
    close(fuse);
    _exit(platform::DiskFree(3) > 0 ? 0 : 1);
  }
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) usleep(50000);
  }
  // Without its server the mount's waiting calls fail, and the child ends.
  umount2(temp.Path().c_str(), MNT_DETACH);
  close(fuse);
  if (!ended) waitpid(child, &status, 0);
  EXPECT_TRUE(ended) << "the check of free room waited for the FUSE mount";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(NativeScan, FollowsLinksMeasuresTargetsAndStopsAtLoops) {
  TempFolder temp;
  Write(temp / "root/b/inner.txt", std::string(7, 'b'));
  Write(temp / "root/a.txt", "aa");
  Write(temp / "target.bin", std::string(300000, 't'));
  fs::create_symlink(temp / "target.bin", temp / "root/link.bin");
  // "back" points to the folder being scanned, so following it without a check for loops would
  // never end by itself.
  fs::create_directory_symlink(temp / "root", temp / "root/b/back");
  fs::create_symlink(temp / "missing", temp / "root/broken");
  builder::FileList list;
  builder::AddReport report;
  const std::wstring root = Wide(temp / "root");
  list.AddFolder(root, report, [] {});
  std::vector<std::wstring> rows;
  for (const package::FileEntry& entry : list.Entries())
    rows.push_back(entry.relativeName + L"=" + entry.sizeText);
  // target.bin lies outside root and is listed only through the link, under the link's name and
  // with the target's size of 300000. Names inside the list use backslashes.
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"a.txt=2", L"b\\inner.txt=7", L"link.bin=300000"}));
  // The two reports are the loop and the link whose target is missing; neither stops the rest of
  // the scan.
  ASSERT_EQ(report.Count(), 2u) << platform::ToUtf8(report.Message());
  const std::string message = platform::ToUtf8(report.Message());
  EXPECT_NE(message.find("root/b/back - "), std::string::npos) << message;
  EXPECT_NE(message.find("ссылка по кругу"), std::string::npos) << message;
  EXPECT_NE(message.find("broken"), std::string::npos) << message;
}

TEST(NativeScan, NamesThatAreNotUtf8AreLeftOutAndNamed) {
  TempFolder temp;
  Write(temp / "root/ok.txt", "1");
  // The byte FF occurs nowhere in valid UTF-8, so this name has no exact wide form; the report
  // shows U+FFFD in its place.
  Write(temp / "root/bad\xFF.txt", "2");
  builder::FileList list;
  builder::AddReport report;
  list.AddFolder(Wide(temp / "root"), report, [] {});
  ASSERT_EQ(list.EntryCount(), 1);
  EXPECT_EQ(list.Entry(0).relativeName, L"ok.txt");
  ASSERT_EQ(report.Count(), 1u);
  EXPECT_NE(report.Message().find(L"bad\xFFFD.txt"), std::wstring::npos);
  EXPECT_NE(report.Message().find(L"UTF-8"), std::wstring::npos);
}

TEST(NativeScan, NamesWindowsCannotHoldAndCaseTwinsAreLeftOutAndNamed) {
  TempFolder temp;
  // On Linux each of these is an ordinary name, and "back\slash" is a single file. Device names
  // count with an extension too, as in "aux.txt".
  for (const char* name :
       {"ok.txt", "a:b", "star*", "quote\"", "back\\slash", "pipe|", "ends.", "ends ", "aux.txt",
        "CON", "com1.log", "tab\tname", "Twin.txt", "twin.TXT", "sub/Dir/x", "sub/dir/y"})
    Write(temp / "root" / name, "1");
  builder::FileList list;
  builder::AddReport report;
  list.AddFolder(Wide(temp / "root"), report, [] {});
  ASSERT_EQ(list.EntryCount(), 1);
  EXPECT_EQ(list.Entry(0).relativeName, L"ok.txt");
  // Of the 16 paths one is accepted. The 15 reports are five forbidden signs, two endings, three
  // device names, one tab, two twin files and two twin folders; a refused folder is reported
  // itself, not by the files in it.
  EXPECT_EQ(report.Count(), 15u);
  const std::wstring message = report.Message();
  for (const wchar_t* named :
       {L"a:b - в имени есть один из знаков", L"ends. - имя кончается",
        L"aux.txt - в Windows это имя устройства", L"Twin.txt - в папке есть ещё одно такое имя",
        L"twin.TXT - в папке есть ещё одно такое имя", L"dir - в папке есть ещё одно"})
    EXPECT_NE(message.find(named), std::wstring::npos) << platform::ToUtf8(named);
}

// The native programs bring their own arc4random, which libstdc++'s random_device draws from,
// so that they need no glibc after 2.35 (glibc_tests): it must give the kernel's numbers.
TEST(NativeProgram, RandomDeviceDrawsFromOurArc4random) {
  std::random_device device("arc4random");
  std::set<unsigned> drawn;
  for (int i = 0; i < 64; ++i) drawn.insert(device());
  EXPECT_GT(drawn.size(), 60u);
}

// The shipped program, as a build script starts it: its exit code, its two outputs.
struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A program that hangs is ended, and its run fails.
ProgramRun RunProgram(const fs::path& program, const std::string& arguments,
                      const fs::path& folder) {
  const std::string command = "cd '" + folder.string() + "' && timeout -s KILL 60 '" +
                              program.string() + "' " + arguments + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  ProgramRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = Read(folder / "out.txt");
  run.err = Read(folder / "err.txt");
  return run;
}

ProgramRun RunBuild(const std::string& arguments, const fs::path& folder) {
  const char* program = std::getenv("PARCELO_NATIVE_BUILD");
  if (program == nullptr) return {};
  return RunProgram(program, arguments, folder);
}

TEST(NativeConsole, BuildsAPackageBesideWhichItFindsTheLauncher) {
  if (std::getenv("PARCELO_NATIVE_BUILD") == nullptr) GTEST_SKIP() << "PARCELO_NATIVE_BUILD";
  const fs::path program = std::getenv("PARCELO_NATIVE_BUILD");
  if (!fs::exists(program.parent_path() / "Parcelo.dat")) GTEST_SKIP() << "no Parcelo.dat";
  TempFolder temp;
  Write(temp / "bin/app.exe", std::string(200000, 'a'));
  Write(temp / "bin/Данные/readme.txt", "read me");
  Write(temp / "Atlas.parcelo",
        "[Project]\r\nFormat = 1\r\nProductName = Атлас\r\nCompanyName = North\r\n"
        "DefaultPath = C:\\Program Files\\Atlas\r\nOutputFolder = out\\\r\n"
        "[License]\r\nUse = 1\r\nLine = Лицензия\r\nLine =\r\n"
        "[Files]\r\nFolder = bin\r\n");
  const ProgramRun run = RunBuild("Atlas.parcelo", temp.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Установочная программа создана"), std::string::npos) << run.out;
  EXPECT_EQ(Read(temp / "out/Setup.exe"), Read(program.parent_path() / "Parcelo.dat"));
  EXPECT_EQ(Read(temp / "out/data.dat"), std::string(200000, 'a') + "read me");
  EXPECT_EQ(Read(temp / "out/License.txt"), "\xCB\xE8\xF6\xE5\xED\xE7\xE8\xFF\r\n");
  const std::string ini = Read(temp / "out/setup.ini");
  EXPECT_NE(ini.find("FileName1=app.exe\r\nFileSize1=200000\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("FileName2=\xC4\xE0\xED\xED\xFB\xE5\\readme.txt\r\n"), std::string::npos)
      << ini;
  // Read back as the launcher reads it, the names' letter case aside.
  namespace keys = package::ini;
  const package::IniReader reader(Wide(temp / "out/setup.ini"));
  EXPECT_EQ(reader.ReadString(L"MAIN", keys::kProgName, L""), L"Атлас");
  EXPECT_EQ(reader.ReadString(keys::kMain, keys::kDefaultPath, L""), L"C:\\Program Files\\Atlas");
  EXPECT_EQ(reader.ReadString(keys::kMain, keys::kUseLicense, keys::kDefaultFlag), L"-1");
  EXPECT_EQ(reader.ReadString(keys::kData, keys::kFileCount, keys::kDefaultFileCount), L"2");
  EXPECT_EQ(reader.ReadString(keys::kFiles, L"filename2", L""), L"Данные\\readme.txt");
  EXPECT_EQ(reader.ReadString(keys::kFiles, keys::FileNameKey(3), L"none"), L"none");
}

TEST(NativeConsole, WindowsPathsOfAProjectAsWindowsFindsThem) {
  if (std::getenv("PARCELO_NATIVE_BUILD") == nullptr) GTEST_SKIP() << "PARCELO_NATIVE_BUILD";
  TempFolder temp;
  Write(temp / "Bin/Sub/a.txt", "aaa");
  Write(temp / "picked/P.dat", "pp");
  Write(temp / "twins/Dir/x", "x");
  Write(temp / "twins/dir/y", "y");
  std::string root = temp.Path().string();
  std::replace(root.begin(), root.end(), '/', '\\');
  const std::string head =
      "[Project]\r\nFormat = 1\r\nProductName = A\r\nCompanyName = B\r\nDefaultPath = C:\\A\r\n";
  // "\" between levels, another letter case, a path from the root written with "\".
  Write(temp / "ok.parcelo", head +
                                 "OutputFolder = out\r\n[Files]\r\nFolder = bin\\sub\r\n"
                                 "File = " +
                                 root + "\\PICKED\\p.dat\r\n");
  ProgramRun run = RunBuild("ok.parcelo", temp.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Read(temp / "out/data.dat"), "aaapp");
  const struct {
    const char* project;
    std::string text;
  } refused[] = {
      {"[Files]\r\nFile = D:\\Setups\\a.txt\r\n",
       "строка 8: File: \"D:\\Setups\\a.txt\" - полный путь Windows"},
      {"[Files]\r\nFolder = \\\\server\\share\r\n",
       "строка 8: Folder: \"\\\\server\\share\" - полный путь"},
      {"[Files]\r\nFolder = twins\\DIR\r\n",
       "строка 8: Folder: на диске несколько имён, которые отличаются от \"" +
           temp.Path().string() + "/twins/DIR\" только регистром букв"},
      {"[Files]\r\nFolder = bin\r\n",
       "Папка для установочной программы \"C:\\MySetups\\\" - путь Windows"},
      {"OutputFolder = E:\\Setups\\\r\n[Files]\r\nFolder = bin\r\n",
       "не открыт: строка 7: OutputFolder: \"E:\\Setups\\\" - путь Windows"},
  };
  for (const auto& c : refused) {
    Write(temp / "bad.parcelo", head + "SetupFileName = Setup.exe\r\n" + c.project);
    run = RunBuild("bad.parcelo", temp.Path());
    EXPECT_EQ(run.exitCode, 1) << c.project;
    EXPECT_NE(run.err.find(c.text), std::string::npos) << c.project << "\n" << run.err;
  }
  // A folder of the command line takes the place of the drive's.
  run = RunBuild("bad.parcelo --output out2", temp.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Read(temp / "out2/data.dat"), "aaa");
}

TEST(NativeConsole, TheProjectsCodePageOrTheCommandLinesHoldsTheTexts) {
  if (std::getenv("PARCELO_NATIVE_BUILD") == nullptr) GTEST_SKIP() << "PARCELO_NATIVE_BUILD";
  TempFolder temp;
  Write(temp / "bin/Mé.txt", "x");
  const std::string files = "OutputFolder = out\r\n[Files]\r\nFolder = bin\r\n";
  // The key after the text it holds, as a hand-written file may have it.
  Write(temp / "western.parcelo",
        "[Project]\r\nFormat = 1\r\nProductName = Café\r\nCompanyName = B\r\n"
        "DefaultPath = C:\\A\r\nCodePage = 1252\r\n" +
            files);
  ProgramRun run = RunBuild("western.parcelo", temp.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(Read(temp / "out/setup.ini").find("ProgName=Caf\xE9\r\n"), std::string::npos);
  EXPECT_NE(Read(temp / "out/setup.ini").find("FileName1=M\xE9.txt\r\n"), std::string::npos);

  // The build judges the texts, before it writes anything.
  std::filesystem::remove_all(temp / "out");
  run = RunBuild("western.parcelo --code-page 1251", temp.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("В названии продукта \"Café\" есть знаки, которых нет в "
                         "кодовой странице Windows 1251"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(temp / "out"));
  // One file holds UTF-8: the code page is taken and changes nothing.
  run = RunBuild("western.parcelo --one-file --code-page 1251", temp.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string withCodePage = Read(temp / "out/Setup.exe");
  run = RunBuild("western.parcelo --one-file", temp.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Read(temp / "out/Setup.exe"), withCodePage);
  EXPECT_NE(withCodePage.find("ProgName=Caf\xC3\xA9\r\n"), std::string::npos);
  run = RunBuild("western.parcelo --code-page 1250", temp.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(Read(temp / "out/setup.ini").find("ProgName=Caf\xE9\r\n"), std::string::npos);

  for (const char* wrong : {"--code-page 65001", "--code-page", "--code-page=1200"}) {
    run = RunBuild(std::string("western.parcelo ") + wrong, temp.Path());
    EXPECT_EQ(run.exitCode, 64) << wrong;
    EXPECT_NE(run.err.find("874 или число от 1250 до 1258"), std::string::npos) << run.err;
  }
  Write(temp / "utf8.parcelo", "[Project]\r\nFormat = 1\r\nCodePage = 65001\r\n");
  run = RunBuild("utf8.parcelo", temp.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("строка 3: CodePage: ожидается 874"), std::string::npos) << run.err;
}

// Here wchar_t holds a whole character: one past the BMP is one wchar_t, which the one file's
// UTF-8 and the 2047-unit limit of a value count as Windows does.
TEST(NativeUtf8, CharactersPastTheBmpCountAsTwoUnits) {
  const std::wstring text = L"é\U0001F600x";
  ASSERT_EQ(text.size(), 3u);
  std::string bytes;
  ASSERT_TRUE(package::AppendUtf8(bytes, text));
  EXPECT_EQ(bytes, "\xC3\xA9\xF0\x9F\x98\x80x");
  EXPECT_TRUE(package::IsUtf8(bytes));
  EXPECT_FALSE(package::IsUtf8("\xC0\xAE"));
  EXPECT_EQ(package::FromUtf8(bytes), text);
  EXPECT_EQ(package::Utf16Prefix(text, 2), 1u) << "stops before the pair";
  EXPECT_EQ(package::Utf16Prefix(text, 3), 2u);
  EXPECT_EQ(package::Utf16Prefix(text, 4), 3u);
  // A pair of units, as an escape gives them, is the same character; a lone one has no form.
  std::string pair;
  ASSERT_TRUE(package::AppendUtf8(pair, std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}));
  EXPECT_EQ(pair, "\xF0\x9F\x98\x80");
  EXPECT_FALSE(package::HasUtf8Form(std::wstring{wchar_t(0xDE00)}));
  EXPECT_FALSE(package::HasUtf8Form(std::wstring{wchar_t(0x110000)}));
}

// --set natively: a path read as Windows reads it below the project's folder, and the exit
// codes of Windows for what a key refuses (64) and what an override does to another key (1).
TEST(NativeConsole, SettingsTakeThePlaceOfTheProjectsLines) {
  if (std::getenv("PARCELO_NATIVE_BUILD") == nullptr) GTEST_SKIP() << "PARCELO_NATIVE_BUILD";
  TempFolder temp;
  Write(temp / "bin/a.txt", "aaa");
  Write(temp / "p.parcelo",
        "[Project]\r\nFormat = 1\r\nProductName = A\r\nCompanyName = B\r\nDefaultPath = C:\\A\r\n"
        "OutputFolder = C:\\Setups\r\nSfxArchive = 1\r\n[Files]\r\nFolder = bin\r\n");
  ProgramRun run = RunBuild(
      "p.parcelo --set SfxArchive=0 --set 'OutputFolder=Out\\2.0\\' --set 'ProductName=Атлас 2.0'",
      temp.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(Read(temp / "Out/2.0/setup.ini").find("ProgName=\xC0\xF2\xEB\xE0\xF1 2.0\r\n"),
            std::string::npos);
  const struct {
    const char* arguments;
    int exitCode;
    const char* text;
  } refused[] = {
      {"p.parcelo --set SfxArchive", 64,
       "parcelo-build: Параметр 3 \"SfxArchive\": ожидается КЛЮЧ=ЗНАЧЕНИЕ"},
      {"p.parcelo --set=CodePage=1200", 64,
       "parcelo-build: Параметр 2 \"--set=CodePage=1200\": CodePage: ожидается 874"},
      {"p.parcelo --set OutputFolder=out --set OneFile=1", 1,
       "не открыт: параметр 5 \"OneFile=1\": OneFile = 1 и SfxArchive = 1 вместе"},
      {"p.parcelo --set SfxArchive=0", 1,
       "не открыт: строка 6: OutputFolder: \"C:\\Setups\" - путь Windows"},
      {"p.parcelo --set SfxArchive=0 --set 'OutputFolder=E:\\x'", 1,
       "не открыт: параметр 5 \"OutputFolder=E:\\x\": OutputFolder: \"E:\\x\" - путь Windows"},
  };
  for (const auto& c : refused) {
    run = RunBuild(c.arguments, temp.Path());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_NE(run.err.find(c.text), std::string::npos) << c.arguments << "\n" << run.err;
  }
  EXPECT_FALSE(fs::exists(temp / "out"));
}

TEST(NativeProjectFile, AnEscapedSurrogatePairIsOneCharacterALoneOneHasNoCodePageForm) {
  TempFolder temp;
  Write(temp / "p.parcelo",
        "[Project]\r\nFormat = 1\r\nSetupFileName = \"\\uD83D\\uDE00\"\r\n[Information]\r\n"
        "Line = \"\\uD800x\"\r\n");
  // wchar_t has 32 bits on Linux, so the two escapes have to be joined into one element while
  // loading; the lone D800 stays an element of its own, followed by "x".
  const builder::ProjectFile project = builder::LoadProjectFile(Wide(temp / "p.parcelo"));
  EXPECT_EQ(project.setupFileName, L"\U0001F600");
  EXPECT_EQ(project.readMe.lines.at(0), (std::wstring{wchar_t(0xD800), L'x'}));
  EXPECT_FALSE(package::HasAnsiForm(project.readMe.lines[0]));
  // Saved again: the pair as its UTF-8, the lone half as its escape.
  builder::SaveProjectFile(Wide(temp / "again.parcelo"), project);
  const std::string saved = Read(temp / "again.parcelo");
  EXPECT_NE(saved.find("SetupFileName = \xF0\x9F\x98\x80\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Line = \"\\uD800x\"\r\n"), std::string::npos) << saved;
}

TEST(NativeProjectFile, TheCodePageIsWrittenWhenItIsNot1251) {
  TempFolder temp;
  const std::wstring path = Wide(temp / "p.parcelo");
  // 0 stands for no page named. Both 0 and 1251 are saved without the key and therefore load as 0,
  // so a project set to 1251 does not come back with that number; 1250 is written and returns as
  // itself.
  for (const unsigned page : {0u, 1251u, 1250u}) {
    builder::ProjectFile project;
    project.codePage = page;
    builder::SaveProjectFile(path, project);
    const bool named = Read(temp / "p.parcelo").find("CodePage = 1250\r\n") != std::string::npos;
    EXPECT_EQ(named, page == 1250) << page;
    EXPECT_EQ(builder::LoadProjectFile(path).codePage, page == 1250 ? 1250u : 0u);
  }
}

TEST(NativeConsole, RefusalsKeepTheExitCodesOfWindows) {
  if (std::getenv("PARCELO_NATIVE_BUILD") == nullptr) GTEST_SKIP() << "PARCELO_NATIVE_BUILD";
  TempFolder temp;
  Write(temp / "Rar.parcelo",
        "[Project]\r\nFormat = 1\r\nProductName = A\r\nCompanyName = B\r\nDefaultPath = C:\\A\r\n"
        "SfxArchive = 1\r\n[Files]\r\n");
  // 64 is for a command line that cannot be understood, 1 for a project that cannot be found or
  // built. The text searched for ties each code to its reason.
  const struct {
    const char* arguments;
    int exitCode;
    const char* text;
  } cases[] = {
      {"", 64, "Не указан файл проекта"},
      {"--bogus x", 64, "Неизвестный параметр"},
      {"missing.parcelo", 1, "файл не найден"},
      {"Rar.parcelo", 1, "WinRAR"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunBuild(c.arguments, temp.Path());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
    EXPECT_NE(run.err.find(c.text), std::string::npos) << c.arguments << "\n" << run.err;
  }
}

// A Unix socket bound at `path`, left in place when the test is done with it.
void MakeSocket(const fs::path& path) {
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(socket);
}

std::string Utf8(const std::wstring& text) {
  return platform::ToUtf8(text);
}

// A pipe, a socket, a device, each also behind a link, are left out unopened and named as
// what they are; a link that leads nowhere and links in a loop are named in Russian.
TEST(NativeScan, PipesSocketsDevicesAndBadLinksAreLeftOutAndNamed) {
  TempFolder temp;
  Write(temp / "root/a.txt", "aa");
  ASSERT_EQ(mkfifo((temp / "root/fifo").c_str(), 0644), 0);
  MakeSocket(temp / "root/sock");
  fs::create_symlink("/dev/null", temp / "root/null");
  fs::create_symlink(temp / "root/sock", temp / "root/sock.link");
  fs::create_symlink(temp / "gone", temp / "root/dangling");
  fs::create_symlink(temp / "root/loop2", temp / "root/loop1");
  fs::create_symlink(temp / "root/loop1", temp / "root/loop2");
  builder::FileList list;
  builder::AddReport report;
  list.AddFolder(Wide(temp / "root"), report, [] {});
  ASSERT_EQ(list.EntryCount(), 1);
  EXPECT_EQ(list.Entry(0).relativeName, L"a.txt");
  const std::string message = Utf8(report.Message());
  EXPECT_EQ(report.Count(), 7u) << message;
  for (const char* named :
       {"/fifo - это именованный канал, а не файл", "/sock - это сокет, а не файл",
        "/sock.link - это сокет, а не файл", "/null - это устройство, а не файл",
        "/dangling - ссылка ведёт к файлу или папке, которых нет",
        "/loop1 - не удаётся открыть: ссылки ведут по кругу",
        "/loop2 - не удаётся открыть: ссылки ведут по кругу"})
    EXPECT_NE(message.find(named), std::string::npos) << named << "\n" << message;
}

// What has become a pipe, a socket or a device since it was listed fails as a vanished file
// does, without waiting for a writer; a picked one is left out unopened.
TEST(NativeFiles, APipeASocketOrADeviceIsRefusedWithoutWaiting) {
  TempFolder temp;
  ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0644), 0);
  MakeSocket(temp / "sock");
  // Held open for writing too, so that an open that waited for a writer would not hang here.
  const int writer = open((temp / "fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const struct {
    std::wstring path;
    platform::Cause cause;
  } cases[] = {{Wide(temp / "fifo"), platform::Cause::NamedPipe},
               {Wide(temp / "sock"), platform::Cause::Socket},
               {L"/dev/null", platform::Cause::Device}};
  for (const auto& c : cases) {
    const std::string path = Utf8(c.path);
    const auto refused = [&](const std::function<void()>& open) {
      try {
        open();
        ADD_FAILURE() << path;
      } catch (const platform::FileOpenError& error) {
        EXPECT_EQ(platform::CauseOf(error.Code()), c.cause) << path;
        EXPECT_EQ(error.Subject(), c.path);
      }
    };
    platform::FileOpener opener;
    refused([&] { opener.OpenRead(c.path); });
    refused([&] { platform::FileStream::OpenRead(c.path); });
    int64_t size = 0;
    platform::ErrorCode error = 0;
    EXPECT_FALSE(platform::MeasureFile(c.path, size, error)) << path;
    EXPECT_EQ(platform::CauseOf(error), c.cause) << path;
    builder::FileList list;
    builder::AddReport report;
    list.AddFile(c.path, report);
    EXPECT_EQ(list.EntryCount(), 0) << path;
    EXPECT_EQ(Utf8(report.Message()).find("не удаётся открыть"), std::string::npos) << path;
  }
  close(writer);
}

// The shipped program on a tree with a pipe, one behind a link too: it builds the rest and
// names them, where it waited for ever.
TEST(NativeConsole, APipeInAnAddedFolderIsLeftOutAndNamed) {
  if (std::getenv("PARCELO_NATIVE_BUILD") == nullptr) GTEST_SKIP() << "PARCELO_NATIVE_BUILD";
  TempFolder temp;
  Write(temp / "app/a.txt", "aaa");
  ASSERT_EQ(mkfifo((temp / "app/fifo").c_str(), 0644), 0);
  fs::create_symlink(temp / "app/fifo", temp / "app/fifo.link");
  Write(temp / "p.parcelo",
        "[Project]\r\nFormat = 1\r\nProductName = A\r\nCompanyName = B\r\nDefaultPath = C:\\A\r\n"
        "OutputFolder = out\r\n[Files]\r\nFolder = app\r\n");
  const ProgramRun run = RunBuild("p.parcelo --folder --allow-missing", temp.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string told = run.out + run.err;
  EXPECT_NE(told.find("app/fifo - это именованный канал, а не файл"), std::string::npos) << told;
  EXPECT_NE(told.find("app/fifo.link - это именованный канал"), std::string::npos) << told;
  EXPECT_EQ(Read(temp / "out/data.dat"), "aaa");
}

// The system's refusals in words of ours, whatever the locale; any other cause in the
// system's text with its number.
TEST(NativeText, CausesOfTheSystemInRussian) {
  for (const int code : {ENOENT, ENOTDIR, EACCES, EPERM, ENOSPC, EDQUOT, EROFS, ELOOP, ENAMETOOLONG,
                         EISDIR, EBUSY, ETXTBSY, EIO, EMFILE, ENFILE, ENXIO}) {
    const std::wstring text = platform::CauseText(static_cast<platform::ErrorCode>(code));
    EXPECT_NE(platform::CauseOf(static_cast<platform::ErrorCode>(code)), platform::Cause::Other)
        << code;
    EXPECT_TRUE(
        std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < L'A' || c > L'z'; }))
        << code << " " << Utf8(text);
  }
  EXPECT_EQ(platform::CauseText(EXDEV), platform::SystemMessage(EXDEV) + L" (код ошибки 18)");
}

// A full output disk, under a locale that has no Russian texts of the system: the console's
// own words.
TEST(NativeConsole, AFullDiskIsToldInRussianUnderAnyLocale) {
  if (std::getenv("PARCELO_NATIVE_BUILD") == nullptr) GTEST_SKIP() << "PARCELO_NATIVE_BUILD";
  TempFolder temp;
  fs::create_directories(temp / "out");
  if (mount("tmpfs", (temp / "out").c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no right to mount a file system here";
  Write(temp / "app/big.bin", std::string(300000, 'b'));
  Write(temp / "p.parcelo",
        "[Project]\r\nFormat = 1\r\nProductName = A\r\nCompanyName = B\r\nDefaultPath = C:\\A\r\n"
        "OutputFolder = out\r\n[Files]\r\nFolder = app\r\n");
  const ProgramRun run = RunBuild("p.parcelo", temp.Path());
  umount2((temp / "out").c_str(), MNT_DETACH);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find("data.dat\": на диске нет места."), std::string::npos) << run.err;
}

// A path that is not UTF-8 is refused, naming it, before anything is read or written: an
// argument that would read as Latin-1, a current folder or a program path that would be cut
// at the wrong byte, each with a folder of the name they would turn into beside it.
TEST(NativeConsole, PathsThatAreNotUtf8AreRefusedNamingThem) {
  if (std::getenv("PARCELO_NATIVE_BUILD") == nullptr) GTEST_SKIP() << "PARCELO_NATIVE_BUILD";
  const fs::path program = std::getenv("PARCELO_NATIVE_BUILD");
  TempFolder temp;
  const std::string project =
      "[Project]\r\nFormat = 1\r\nProductName = A\r\nCompanyName = B\r\nDefaultPath = C:\\A\r\n"
      "OutputFolder = out\r\n[Files]\r\nFile = a.txt\r\n";
  for (const char* folder : {"proj", "proj\xE9"}) {
    Write(temp / folder / "a.txt", "a");
    Write(temp / folder / "p.parcelo", project);
    Write(temp / folder / "caf\xC3\xA9.parcelo", project);
  }
  for (const char* folder : {"bin", "bin\xE9"}) {
    fs::create_directories(temp / folder);
    fs::copy_file(program, temp / folder / "parcelo-build");
    if (fs::exists(program.parent_path() / "Parcelo.dat"))
      fs::copy_file(program.parent_path() / "Parcelo.dat", temp / folder / "Parcelo.dat");
  }
  const struct {
    fs::path program;
    const char* arguments;
    const char* folder;
    int exitCode;
    std::string text;
  } cases[] = {
      {program, "'caf\xE9.parcelo'", "proj", 64,
       "parcelo-build: параметр 1 \"caf\\xE9.parcelo\" записан не в UTF-8"},
      {program, "p.parcelo --output 'o\xE9\x1B'", "proj", 64,
       "parcelo-build: параметр 3 \"o\\xE9\\x1B\" записан не в UTF-8"},
      {program, "p.parcelo", "proj\xE9", 2,
       "путь текущей папки \"" + temp.Path().string() + "/proj\\xE9\" записан не в UTF-8"},
      {temp / "bin\xE9/parcelo-build", "p.parcelo", "proj", 2,
       "путь программы \"" + temp.Path().string() + "/bin\\xE9/parcelo-build\" записан не в UTF-8"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunProgram(c.program, c.arguments, temp / c.folder);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
    EXPECT_NE(run.err.find(c.text), std::string::npos) << c.arguments << "\n" << run.err;
    for (const char* folder : {"proj", "proj\xE9"}) {
      EXPECT_FALSE(fs::exists(temp / folder / "out")) << c.arguments;
      EXPECT_FALSE(fs::exists(temp / folder / "o\xE9\x1B")) << c.arguments;
    }
  }
}

// A current folder that was removed is refused too: the relative project path would otherwise
// be read from "/".
TEST(NativeConsole, ARemovedCurrentFolderIsRefused) {
  if (std::getenv("PARCELO_NATIVE_BUILD") == nullptr) GTEST_SKIP() << "PARCELO_NATIVE_BUILD";
  TempFolder temp;
  fs::create_directories(temp / "gone");
  const std::string command = "cd '" + (temp / "gone").string() + "' && rmdir ../gone && " +
                              "timeout -s KILL 60 '" + std::getenv("PARCELO_NATIVE_BUILD") +
                              "' p.parcelo --output '" + (temp / "out").string() + "' 2>'" +
                              (temp / "err.txt").string() + "'";
  const int status = std::system(command.c_str());
  const std::string err = Read(temp / "err.txt");
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << err;
  EXPECT_NE(err.find("текущей папки больше нет"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(temp / "out"));
}

// A picked file takes its bare name as the project writes it, as Windows gives it, whatever
// the disk's letter case; the rows of a folder's scan keep the disk's names.
TEST(NativeConsole, APickedFileIsNamedAsTheProjectWritesIt) {
  if (std::getenv("PARCELO_NATIVE_BUILD") == nullptr) GTEST_SKIP() << "PARCELO_NATIVE_BUILD";
  TempFolder temp;
  Write(temp / "tools/Tool.EXE", "tool");
  Write(temp / "App/Sub/Deep/x.txt", "x");
  Write(temp / "bin/MiXed.TXT", "m");
  Write(
      temp / "p.parcelo",
      "[Project]\r\nFormat = 1\r\nProductName = A\r\nCompanyName = B\r\nDefaultPath = C:\\A\r\n"
      "OutputFolder = out\r\n[Files]\r\nFile = TOOLS\\tool.exe\r\nFile = app\\sub\\deep\\X.txt\r\n"
      "Folder = BIN\r\n");
  const ProgramRun run = RunBuild("p.parcelo --folder", temp.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string ini = Read(temp / "out/setup.ini");
  for (const char* line :
       {"FileName1=tool.exe\r\n", "FileName2=X.txt\r\n", "FileName3=MiXed.TXT\r\n"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << ini;
  EXPECT_EQ(Read(temp / "out/data.dat"), "toolxm");
}
}  // namespace

// Each byte of each code page read by MultiByteToWideChar under Wine (Windows' own tables), one
// line per code page: its number, then 256 UTF-16 units in hexadecimal.
TEST(NativeCodePage, IconvReadsEveryByteAsWindows) {
  std::ifstream table(std::string(PARCELO_SOURCE_DIR) + "/tests/native/windows-code-pages.txt");
  ASSERT_TRUE(table) << "the table of Windows";
  unsigned page = 0;
  int pages = 0;
  while (table >> page) {
    ++pages;
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    const std::wstring native = platform::FromCodePage(page, all);
    for (int byte = 0; byte < 256; ++byte) {
      unsigned windows = 0;
      // The units are hexadecimal but the page number at the start of a line is decimal, so the
      // stream has to be switched back each time; otherwise the next "1250" would be read as
      // 0x1250, which is 4688.
      table >> std::hex >> windows >> std::dec;
      EXPECT_EQ(static_cast<unsigned>(native[byte]), windows) << page << " byte " << byte;
    }
  }
  // The loop ends quietly when a read fails, so an empty or shortened table would pass with few
  // checks or none; the count rules that out.
  EXPECT_EQ(pages, 10);
}

// Windows' upper and lower case of every UTF-16 unit that changes, as platform_tests wrote them
// under Wine ("upper 00E0 00C0"); every other unit stays.
TEST(NativeText, CaseOfEveryUnitAsWindows) {
  std::ifstream table(std::string(PARCELO_SOURCE_DIR) + "/tests/native/windows-case.txt");
  ASSERT_TRUE(table) << "the table of Windows";
  std::vector<unsigned> upper(0x10000), lower(0x10000);
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) upper[unit] = lower[unit] = unit;
  std::string name;
  unsigned unit = 0, mapped = 0;
  while (table >> name >> std::hex >> unit >> mapped >> std::dec)
    (name == "upper" ? upper : lower).at(unit) = mapped;
  int differing = 0;
  for (unit = 0; unit <= 0xFFFF; ++unit) {
    const std::wstring one(1, static_cast<wchar_t>(unit));
    const auto up = static_cast<unsigned>(platform::UpperCased(one)[0]);
    const auto down = static_cast<unsigned>(platform::LowerCased(one)[0]);
    if (up != upper[unit] || down != lower[unit]) {
      if (++differing <= 10)
        ADD_FAILURE() << std::hex << "U+" << unit << ": upper " << up << " for " << upper[unit]
                      << ", lower " << down << " for " << lower[unit];
    }
  }
  EXPECT_EQ(differing, 0);
  // The order of a listing follows: µ, which stays, sorts before à as under Wine.
  EXPECT_LT(platform::CompareText(L"\u00B5", L"\u00E0"), 0);
  EXPECT_TRUE(platform::SameText(L"\u03C2", L"\u03C2"));
  EXPECT_FALSE(platform::SameText(L"\u03C2", L"\u03A3")) << "the final sigma stays";
}
