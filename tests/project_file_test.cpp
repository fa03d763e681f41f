/*
 * Checks how a project is written to its UTF-8 text file and read back. The fixture gives one path
 * in a temporary folder: RoundTrip saves and loads there, Saved shows the text that the last save
 * left, and Refusal loads a given text and returns the error message. The folder matters, because
 * relative paths in a file are resolved against the place of the project. Further tests move a
 * project, load hand-written forms, lay command-line settings over the lines of [Project], and
 * make a save fail to see that the earlier file survives.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "builder/ProjectFile.h"
#include "builder/ReopenList.h"
#include "package/AnsiText.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDrives.h"

namespace {

using builder::AddKind;
using builder::ArchiverFolder;
using builder::LoadProjectFile;
using builder::ProjectFile;
using builder::ProjectFileError;
using builder::SaveProjectFile;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

using platform::ToUtf8;

// Every value away from its initial one.
ProjectFile FullProject(const std::wstring& folder) {
  // `oneFile` is the exception to the values set here: the loader refuses it together with
  // `archiverMode`, so a test that wants it has to clear the other first.
  ProjectFile project;
  project.productName = L"Atlas";
  project.companyName = L"North & Co";
  project.defaultPath = L"C:\\Program Files\\Atlas";
  project.setupFileName = L"AtlasSetup.exe";
  project.outputFolder = folder + L"\\Release\\";
  // The indented line and the two empty ones at the end must survive: a loader that trims its
  // lines, or drops empty ones at the end, would fail the comparison.
  project.readMe = {.used = true,
                    .lines = {L"Atlas 2.0", L"", L"    indented", L"", L""},
                    .font = {.name = L"Arial",
                             .size = 14,
                             .color = 0x00123456,
                             .bold = true,
                             .italic = true,
                             .underline = true,
                             .strikeOut = true,
                             .charset = ANSI_CHARSET}};
  // Switched off, yet with a text and a font of its own: both are still saved, so that turning the
  // text off does not lose it.
  project.license = {.used = false, .lines = {L""}, .font = {.name = L"Courier New", .size = 9}};
  project.archiverMode = true;
  project.archiverFolder = ArchiverFolder::Other;
  project.archiverPath = L"D:\\Tools\\WinRAR\\WinRAR.exe";
  // Occurrences of a removed name count from 0. `Maps\a.map` with 1 is therefore the second row of
  // that name, which is why the first can still stand among the rows below.
  project.files.adds = {
      {AddKind::Folder, folder + L"\\bin", {{L"debug.log", 0}, {L"Maps\\a.map", 1}}},
      {AddKind::File, L"D:\\Docs\\readme.txt", {}},
      {AddKind::Folder, L"E:\\", {}},
  };
  // The leading number is the index in `adds` of the entry that brought the row, so the order of
  // both lists belongs together. A folder's rows hold the folder without a closing "\", a single
  // file's rows hold it with one, and a drive root keeps its own. 2147483647 is the largest size a
  // row may have; one more is refused on loading.
  project.files.rows = {
      {0, {L"app.exe", folder + L"\\bin", L"1024"}},
      {0, {L"Maps\\a.map", folder + L"\\bin", L"0"}},
      {1, {L"readme.txt", L"D:\\Docs\\", L"2147483647"}},
      {2, {L"setup.log", L"E:\\", L"7"}},
  };
  return project;
}

// Holds a temporary folder and the project's path in it. Each test gets a new fixture, so no file
// carries over from one test to another.
class ProjectFileTest : public ::testing::Test {
 protected:
  // Saves and loads at the same path, so that paths written relative to the project's folder come
  // back as the same full paths. The file stays for Saved to look at.
  ProjectFile RoundTrip(const ProjectFile& project) {
    SaveProjectFile(path, project);
    return LoadProjectFile(path);
  }
  // Gives the file as UTF-16, so that a test can search it for Russian text. The first call only
  // measures and the second fills the buffer. With flags 0, bad bytes are replaced and not
  // reported, so this does not prove the file to be valid UTF-8; loading it does that.
  std::wstring Saved() const {
    const std::string bytes = ReadFile(path);
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        size);
    return text;
  }
  // The refusal of a file of this text, or "" when it loads.
  std::wstring Refusal(std::wstring_view text) {
    WriteFile(path, ToUtf8(text));
    // Only a ProjectFileError becomes text. Another exception leaves the function and fails the
    // test, so it cannot pass for a file that loaded.
    try {
      LoadProjectFile(path);
    } catch (const ProjectFileError& error) {
      return error.Message();
    }
    return L"";
  }

  // Declared before `path`, which is built from it: members are initialised in this order, and
  // destroyed in reverse.
  TempDir temp;
  const std::wstring path = temp / L"Atlas.parcelo";
};

TEST_F(ProjectFileTest, EveryValueComesBack) {
  const ProjectFile project = FullProject(temp.Path());
  EXPECT_EQ(RoundTrip(project), project);
  // And a new project, with the window's initial values.
  EXPECT_EQ(RoundTrip(ProjectFile{}), ProjectFile{});
}

// OneFile stands in the file only when set: older versions open every other project and
// refuse this one by its unknown key.
TEST_F(ProjectFileTest, OneFileIsWrittenOnlyWhenSetAndComesBack) {
  ProjectFile project = FullProject(temp.Path());
  SaveProjectFile(path, project);
  EXPECT_EQ(Saved().find(L"OneFile"), std::wstring::npos);
  // Archiver mode has to go first. The loader refuses a file with both OneFile = 1 and SfxArchive
  // = 1, so the round trip would throw.
  project.archiverMode = false;
  project.oneFile = true;
  EXPECT_EQ(RoundTrip(project), project);
  EXPECT_NE(Saved().find(L"ArchiverPath = D:\\Tools\\WinRAR\\WinRAR.exe\r\nOneFile = 1\r\n"),
            std::wstring::npos)
      << testing::PrintToString(Saved());
  EXPECT_TRUE(builder::ProjectOf(project, {}, {}).oneFile);
  // Only two values of 1 clash. OneFile = 0 may be written out beside SfxArchive = 1, and the file
  // loads.
  EXPECT_EQ(Refusal(L"[Project]\nFormat = 1\nOneFile = 0\nSfxArchive = 1\n"), L"");
}

TEST_F(ProjectFileTest, ValuesComeBackExactly) {
  const std::wstring values[] = {
      L"",
      L" ",
      L"  two blanks before",
      L"after  ",
      L"\tTab\tinside\t",
      L"a = b",
      L"=",
      L"; not a comment",
      L"[Project]",
      L"[Files]",
      L"Format = 2",
      L"Line = x",
      L"\"quoted\"",
      L"\"",
      L"back\\slash\\",
      L"\\u0041 stays",
      L"pipe | inside",
      L"line\r\nbreaks\rand\nalone",
      L"\x01\x1F\x7F",
      L"Кириллица ёЁ",
      L"\U0001F600 outside the BMP",
      std::wstring(1, wchar_t(0xD800)) + L" lone surrogate",
  };
  for (const std::wstring& value : values) {
    // Whether a package can hold the texts is the build's question, not the file's.
    ProjectFile project;
    project.setupFileName = value;
    // The same value twice in a row: a value that ran on into the next line, or ended its section
    // early, would change the second one.
    project.license.lines = {value, value};
    project.productName = value;
    // `defaultPath` comes back as written and can hold any text. `outputFolder` and `archiverPath`
    // stay out of this test, because a relative value there is made a full path on loading and
    // would no longer be equal.
    project.defaultPath = value;
    project.readMe = {.used = true, .lines = {value, value}, .font = {.name = value}};
    EXPECT_EQ(RoundTrip(project), project) << testing::PrintToString(Saved());
  }
}

TEST_F(ProjectFileTest, EveryOccurrenceOfARemovedRowComesBack) {
  ProjectFile project;
  // The program counts occurrences from 0 and the file from 1. INT32_MAX is thus written as
  // 2147483648, which no longer fits a 32-bit int, so both directions need a wider type for the
  // step of one.
  const std::vector<builder::RemovedRow> removed{
      {L"a.txt", 0}, {L"a.txt", 1}, {L"a.txt", INT32_MAX - 1}, {L"a.txt", INT32_MAX}};
  project.files.adds = {{AddKind::Folder, temp / L"bin", removed}};
  EXPECT_EQ(RoundTrip(project), project) << testing::PrintToString(Saved());
  EXPECT_NE(Saved().find(L"\r\nRemoved = 2147483648 | a.txt\r\n"), std::wstring::npos)
      << testing::PrintToString(Saved());
}

TEST_F(ProjectFileTest, PathsBelowItsFolderMoveWithTheProject) {
  const std::wstring old = temp / L"old";
  WriteFile(old + L"\\bin\\app.exe", "app");
  WriteFile(old + L"\\notes.txt", "notes");
  WriteFile(old + L"\\tools\\WinRAR.exe", "rar");
  // Beside the project's folder, not below it. Such a path is written in full and not with "..",
  // so it still points to the same file after the move.
  const std::wstring outside = temp / L"outside.txt";
  WriteFile(outside, "out");
  builder::FileList list;
  builder::AddReport report;
  // The order of these four calls gives the indexes 0 to 3 that the checks of `adds` rely on after
  // loading.
  list.AddFolder(old + L"\\bin", report, [] {});
  list.AddFolder(old, report, [] {});  // the project's folder itself
  list.AddFile(old + L"\\notes.txt", report);
  list.AddFile(outside, report);
  ProjectFile project;
  project.defaultPath = old;  // the end user's machine: never made relative
  project.outputFolder = old + L"\\";
  project.archiverPath = old + L"\\tools\\WinRAR.exe";
  project.files = list.Record();
  // Saved after `Record()`, and into a folder that the list has already scanned. The project file
  // itself is therefore the one new row found on reopening.
  SaveProjectFile(old + L"\\p.parcelo", project);

  const std::string text = ReadFile(old + L"\\p.parcelo");
  // The search includes the line's end, so a longer value cannot pass for the expected one:
  // "Folder = ." is found only where nothing follows the dot. Entries that already bring their
  // line break do not get a second.
  for (const std::string& line : {"DefaultPath = " + ToUtf8(old), std::string("OutputFolder = .\\"),
                                  std::string("ArchiverPath = tools\\WinRAR.exe"),
                                  std::string("Folder = bin\r\n"), std::string("Folder = .\r\n"),
                                  std::string("File = notes.txt"), "File = " + ToUtf8(outside)})
    EXPECT_NE(text.find(line + (line.ends_with("\n") ? "" : "\r\n")), std::string::npos)
        << line << " in\n"
        << text;

  const std::wstring moved = temp / L"moved";
  // The old folder is gone after this, so a path that was not taken from the project's new place
  // would lead to nothing, and reopening would report the file as missing.
  ASSERT_TRUE(MoveFileW(old.c_str(), moved.c_str()));
  const ProjectFile opened = LoadProjectFile(moved + L"\\p.parcelo");
  EXPECT_EQ(opened.defaultPath, old);
  EXPECT_EQ(opened.outputFolder, moved + L"\\");
  EXPECT_EQ(opened.archiverPath, moved + L"\\tools\\WinRAR.exe");
  ASSERT_EQ(opened.files.adds.size(), 4u);
  EXPECT_EQ(opened.files.adds[0].path, moved + L"\\bin");
  EXPECT_EQ(opened.files.adds[1].path, moved);
  EXPECT_EQ(opened.files.adds[2].path, moved + L"\\notes.txt");
  EXPECT_EQ(opened.files.adds[3].path, outside);
  // The rows keep the list's forms: a picked file's folder with its "\", a scan root without.
  EXPECT_EQ(opened.files.rows.front().entry.sourceFolder, moved + L"\\bin");
  EXPECT_EQ(opened.files.rows.back().entry.sourceFolder, temp.Path() + L"\\");

  // `list` still holds the rows from before the move and is filled anew from the saved record. No
  // missing and no resized files means that each saved row was found again at the new place.
  const builder::ReopenResult reopened = builder::ReopenFileList(list, opened.files, [] {});
  EXPECT_TRUE(reopened.report.Empty());
  EXPECT_TRUE(reopened.changes.goneFiles.empty());
  EXPECT_EQ(reopened.changes.resizedRows, 0);
  EXPECT_EQ(reopened.changes.newRows, 1) << "the project file, saved into a folder of the list";
  EXPECT_EQ(list.Entry(0).sourceFolder, moved + L"\\bin");
}

TEST_F(ProjectFileTest, NewerAndMalformedFilesAreRefusedNamingTheLine) {
  const std::wstring start = L"[Project]\nFormat = 1\n";
  // The file's text, the line named, what the message says about it.
  const std::tuple<std::wstring, int, std::wstring> cases[] = {
      {L"; Проект Parcelo\n[Project]\nFormat = 2\nProductName = Atlas\n", 3,
       L"проект записан в формате 2 более новой версией Parcelo; эта версия понимает формат 1"},
      {L"", 1, L"это не проект Parcelo"},
      {L"[Main]\nProgName=Atlas\n", 1, L"это не проект Parcelo"},
      {L"[Project]\nProductName = Atlas\n", 2, L"это не проект Parcelo"},
      {L"[Project]\nFormat = one\n", 2, L"Format: ожидается номер формата"},
      {start + L"ProductName Atlas\n", 3, L"ожидается [раздел] или ключ = значение"},
      {start + L"[Files\n", 3, L"раздел пишется в квадратных скобках"},
      {start + L"[Pages]\n", 3, L"неизвестный раздел [Pages]"},
      {start + L"Product = Atlas\n", 3, L"неизвестный ключ Product в разделе [Project]"},
      {start + L"ProductName = A\r\nproductname = B\n", 4, L"ключ ProductName уже был в строке 3"},
      {start + L"[Files]\n[files]\n", 4, L"раздел [Files] уже был в строке 3"},
      {start + L"format = 1\n", 3, L"ключ Format уже был в строке 2"},
      {start + L"= Atlas\n", 3, L"перед \"=\" нет имени ключа"},
      {start + L"ProductName = \"Atlas\n", 3, L"ProductName: значение в кавычках не закрыто"},
      {start + L"ProductName = \"At\"las\"\n", 3, L"кавычка внутри значения"},
      {start + L"ProductName = \"\\q\"\n", 3, L"после \\ ожидается одно из"},
      {start + L"ProductName = \"\\u12\"\n", 3, L"после \\u ожидаются четыре"},
      {start + L"SfxArchive = yes\n", 3, L"SfxArchive: ожидается 0 или 1"},
      {start + L"ArchiverFolder = Mine\n", 3, L"ArchiverFolder: ожидается Standard или Other"},
      {start + L"OneFile = yes\n", 3, L"OneFile: ожидается 0 или 1"},
      {start + L"OneFile = 1\nSfxArchive = 0\nsfxarchive = 1\n", 5, L"ключ SfxArchive уже был"},
      {start + L"OneFile = 1\nProductName = A\nSfxArchive = 1\n", 5,
       L"OneFile = 1 и SfxArchive = 1 вместе: один файл установки делается без архиватора"},
      {start + L"SfxArchive = 1\nOneFile = 1\n", 4, L"OneFile = 1 и SfxArchive = 1 вместе"},
      {start + L"[License]\nFontSize = 0\n", 4, L"FontSize: ожидается целое число от 1 до 32767"},
      {start + L"[License]\nFontSize = -0\n", 4, L"FontSize: ожидается целое число"},
      {start + L"[License]\nFontSize = +8\n", 4, L"FontSize: ожидается целое число"},
      {start + L"[License]\nFontSize = 1000000000000\n", 4, L"FontSize: ожидается целое число"},
      {start + L"[License]\nUse = 01\n", 4, L"Use: ожидается 0 или 1"},
      {start + L"[License]\nFontCharset = 256\n", 4, L"FontCharset: ожидается целое число"},
      {start + L"[License]\nFontColor = 4294967295\n", 4, L"FontColor: ожидается целое число"},
      {start + L"[License]\nFontStyle = Bold Heavy\n", 4, L"FontStyle: ожидаются слова"},
      {start + L"[Files]\nRow = 5 | a.txt\n", 4, L"Row: перед ним должна стоять строка File"},
      {start + L"[Files]\nFolder = bin\nRow = a.txt\n", 5, L"Row: ожидается размер файла"},
      {start + L"[Files]\nFolder = bin\nRow = 2147483648 | a.txt\n", 5, L"Row: ожидается"},
      {start + L"[Files]\nFolder = bin\nRemoved = 0 | a.txt\n", 5, L"номер повторения"},
      {start + L"[Files]\nFolder = bin\nRemoved = 2147483649 | a.txt\n", 5,
       L"Removed: номер повторения ожидается от 1 до 2147483648"},
      {start + L"[Files]\nFolder = bin\nRow = 5 |\n", 5, L"Row: нет относительного имени"},
      {start + L"[Files]\nFolder = bin\nRemoved = \"\"\n", 5, L"Removed: нет относительного"},
      {start + L"[Files]\nFile =\n", 4, L"File: нет пути"},
  };
  for (const auto& [text, line, problem] : cases) {
    const std::wstring refusal = Refusal(text);
    EXPECT_EQ(
        refusal.rfind(
            L"Проект \"" + path + L"\" не открыт: строка " + std::to_wstring(line) + L": ", 0),
        0u)
        << testing::PrintToString(text) << "\n"
        << testing::PrintToString(refusal);
    // The cases give only a piece of the explanation, so it may stand anywhere in the message.
    EXPECT_NE(refusal.find(problem), std::wstring::npos) << testing::PrintToString(refusal);
  }
  // Not UTF-8: a file saved in the ANSI code page.
  WriteFile(path, "[Project]\r\nFormat = 1\r\nProductName = \xC0\xF2\xEB\xE0\xF1\r\n");
  EXPECT_THROW(
      try { LoadProjectFile(path); } catch (const ProjectFileError& error) {
        EXPECT_EQ(error.Message(), L"Проект \"" + path +
                                       L"\" не открыт: строка 3: текст строки не "
                                       L"в кодировке UTF-8");
        throw;
      },
      ProjectFileError);
}

TEST_F(ProjectFileTest, HandWrittenFormsAreRead) {
  // What a person may write by hand: a byte-order mark, blanks around names and inside the
  // brackets, any letter case, and mixed line ends. A ";" opens a comment only at the start of a
  // line; after a value it belongs to the value.
  const std::string text =
      "\xEF\xBB\xBF; written by hand\n"
      "  [ project ]  \n"
      "FORMAT=1\n"
      "productname=Atlas ; and this too\n"
      "\tCompanyName\t=\t  North  \n"
      "\r"
      "[information]\r\n"
      "use=1\n"
      "fontstyle = italic  BOLD\n"
      "line=\n"
      "[Files]\n"
      "Folder = bin\\\n"
      "Removed = a.txt\n";
  WriteFile(path, text);
  const ProjectFile project = LoadProjectFile(path);
  EXPECT_EQ(project.productName, L"Atlas ; and this too");
  EXPECT_EQ(project.companyName, L"North");
  // The file has no SetupFileName line, so the initial value of a new project stays.
  EXPECT_EQ(project.setupFileName, L"Setup.exe");
  EXPECT_TRUE(project.readMe.used);
  EXPECT_TRUE(project.readMe.font.bold && project.readMe.font.italic);
  // `line=` with nothing after it is one empty line of text, which is not the same as having no
  // lines.
  EXPECT_EQ(project.readMe.lines, package::Lines{L""});
  ASSERT_EQ(project.files.adds.size(), 1u);
  EXPECT_EQ(project.files.adds[0].path, temp / L"bin") << "a scan root keeps no \"\\\"";
  // Without a number, Removed means the first occurrence, which is 0 in memory.
  const std::vector<builder::RemovedRow> removed{{L"a.txt", 0}};
  EXPECT_EQ(project.files.adds[0].removed, removed);
}

TEST_F(ProjectFileTest, NumbersWordsAndPathsOfHandWrittenFiles) {
  // Numbers may have leading zeros, and -0 counts as 0 where the range includes 0. FontSize starts
  // at 1, so the same -0 is refused there. Switches such as Use are stricter and take just the one
  // character 0 or 1.
  WriteFile(path, ToUtf8(L"[Project]\nFormat = 001\n"
                         L"ArchiverFolder = other\n"
                         L"ArchiverPath = /tools/WinRAR.exe\n"
                         L"OutputFolder = \\Setups\n"
                         L"[License]\n"
                         L"FontSize = 0000000000000010\n"
                         L"FontColor = -0\n"
                         L"FontCharset = -0\n"
                         L"FontStyle = bold STRIKEOUT\n"
                         L"[Files]\n"
                         L"Folder = bin/\n"
                         L"Row = 007 | a.txt\n"
                         L"Removed = 01 | b.txt\n"
                         L"Removed = 0002 | b.txt\n"
                         L"Folder = D:\\\n"
                         L"Folder = \\data\\\n"
                         L"Folder = /a/\n"
                         L"Folder = \\\\server\\share\\\n"));
  const ProjectFile project = LoadProjectFile(path);
  EXPECT_EQ(project.archiverFolder, ArchiverFolder::Other);
  // A leading "\" or "/" makes a full path: it stays as written.
  EXPECT_EQ(project.archiverPath, L"/tools/WinRAR.exe");
  EXPECT_EQ(project.outputFolder, L"\\Setups");
  EXPECT_EQ(project.license.font.size, 10);
  EXPECT_EQ(project.license.font.color, 0);
  EXPECT_EQ(project.license.font.charset, 0);
  EXPECT_TRUE(project.license.font.bold && project.license.font.strikeOut);
  EXPECT_FALSE(project.license.font.italic || project.license.font.underline);
  std::vector<std::wstring> folders;
  for (const builder::ListAdd& add : project.files.adds) folders.push_back(add.path);
  // The closing separator goes, except at a drive root: "D:" without it would mean the current
  // folder of that drive. Only `bin/` is relative and gets the project's folder in front.
  EXPECT_EQ(folders, (std::vector<std::wstring>{temp / L"bin", L"D:\\", L"\\data", L"/a",
                                                L"\\\\server\\share"}));
  ASSERT_EQ(project.files.rows.size(), 1u);
  // Sizes are kept as text, but in their normal form: 007 becomes 7, so the same size cannot look
  // different because of its zeros.
  EXPECT_EQ(project.files.rows[0].entry.sizeText, L"7");
  const std::vector<builder::RemovedRow> removed{{L"b.txt", 0}, {L"b.txt", 1}};
  EXPECT_EQ(project.files.adds[0].removed, removed);

  // Saving settles the spelling: names of sections and keys as the program writes them, no leading
  // zeros, and no number for a first occurrence. The searched texts begin and end with a line
  // break, so each must be a whole line.
  SaveProjectFile(path, project);
  for (const wchar_t* line : {L"\r\nFormat = 1\r\n", L"\r\nArchiverFolder = Other\r\n",
                              L"\r\nFontStyle = Bold StrikeOut\r\n", L"\r\nRow = 7 | a.txt\r\n",
                              L"\r\nRemoved = b.txt\r\nRemoved = 2 | b.txt\r\n"})
    EXPECT_NE(Saved().find(line), std::wstring::npos) << testing::PrintToString(line);
}

// Texts outside the code page open with their project, whatever its kind: one file holds
// them, and the folder build refuses them at "OK"; a project the window saved opens again.
TEST_F(ProjectFileTest, TextsOutsideTheCodePageOpen) {
  const std::wstring japanese = L"\u65E5\u672C";
  WriteFile(path, ToUtf8(L"[Project]\nFormat = 1\nProductName = " + japanese +
                         L"\nCompanyName = Ωμέγα\nDefaultPath = C:\\" + japanese +
                         L"\n[Information]\nUse = 1\nFontName = " + japanese + L"\nLine = " +
                         japanese + L"\n[Files]\nFolder = bin\nRow = 7 | " + japanese + L".txt\n"));
  const ProjectFile project = LoadProjectFile(path);
  // Compared as UTF-16. A detour through a code page without these characters would leave
  // substitutes such as "?" and show here and below.
  EXPECT_EQ(project.productName, japanese);
  EXPECT_EQ(project.companyName, L"Ωμέγα");
  EXPECT_EQ(project.readMe.font.name, japanese);
  EXPECT_EQ(project.readMe.lines, std::vector<std::wstring>{japanese});
  ASSERT_EQ(project.files.rows.size(), 1u);
  EXPECT_EQ(project.files.rows[0].entry.relativeName, japanese + L".txt");
}

// A setting as the command line gives one, named by `source`; its value already checked.
builder::ProjectSetting Setting(std::wstring_view text, std::wstring source = L"") {
  // With no source given, the setting is named by its own text in brackets, so a refusal still has
  // something to point at. A text that cannot be read fails the test with the reason, and an empty
  // setting is returned in place of reading an optional without a value.
  std::wstring problem;
  std::optional<builder::ProjectSetting> setting = builder::ReadProjectSetting(
      text, source.empty() ? L"[" + std::wstring(text) + L"]" : source, problem);
  EXPECT_TRUE(setting) << testing::PrintToString(problem);
  return setting.value_or(builder::ProjectSetting{});
}

// A setting acts as the file's line of its key would: in its place, or after the file's lines
// of [Project]; the last one of a key counts.
TEST_F(ProjectFileTest, SettingsStandInPlaceOfTheirLines) {
  WriteFile(path, ToUtf8(L"[Project]\nFormat = 1\nProductName = Atlas\nSfxArchive = maybe\n"
                         L"OutputFolder = out\n[Files]\nFolder = bin\n"));
  // ProductName comes twice, and the second counts; its quotes keep the blank at the end. In the
  // quoted ArchiverPath the text holds two backslashes that stand for one, while the unquoted
  // OutputFolder takes each as it is. CodePage has no line in the file and is added.
  const builder::ProjectSetting settings[] = {
      Setting(L"productname=Atlas 1.0"),
      Setting(L"  ProductName =  \"Atlas 2.0 \"  "),
      Setting(L"SFXARCHIVE=0"),
      Setting(L"SetupFileName=Atlas-2.0.exe"),
      Setting(L"OutputFolder=Release\\2.0\\"),
      Setting(L"ArchiverPath=\"tools\\\\WinRAR.exe\""),
      Setting(L"ArchiverFolder=other"),
      Setting(L"CodePage=01250"),
      Setting(L"DefaultPath="),
  };
  const ProjectFile project = LoadProjectFile(path, settings);
  EXPECT_EQ(project.productName, L"Atlas 2.0 ");
  // `maybe` would be refused as a switch if it were read. The setting takes the place of the line
  // before its value is looked at.
  EXPECT_FALSE(project.archiverMode) << "the file's own value is not read";
  EXPECT_EQ(project.setupFileName, L"Atlas-2.0.exe");
  // Relative paths in a setting start from the project's folder, as those in the file do, and not
  // from the current directory of the process.
  EXPECT_EQ(project.outputFolder, temp / L"Release\\2.0\\");
  EXPECT_EQ(project.archiverPath, temp / L"tools\\WinRAR.exe");
  EXPECT_EQ(project.archiverFolder, ArchiverFolder::Other);
  EXPECT_EQ(project.codePage, 1250u);
  EXPECT_EQ(project.defaultPath, L"");
  EXPECT_EQ(project.files.adds.at(0).path, temp / L"bin");
}

// A refusal between keys that a setting causes names the setting where it would name a line;
// one that the file alone causes still names the line.
TEST_F(ProjectFileTest, RefusalsThatASettingCausesNameIt) {
  const std::wstring japanese = L"\u65E5\u672C";
  const std::wstring start = L"[Project]\nFormat = 1\n";
  const struct {
    std::wstring file;
    std::vector<std::wstring> settings;  // each named "parameter N" by its index
    std::wstring refusal;                // after the file's name; empty: the file opens
  } cases[] = {
      {start + L"SfxArchive = 1\n",
       {L"OneFile=1"},
       L"параметр 0: OneFile = 1 и SfxArchive = 1 вместе"},
      {start + L"OneFile = 0\nSfxArchive = 1\n",
       {L"OneFile=1"},
       L"параметр 0: OneFile = 1 и SfxArchive = 1 вместе"},
      {start + L"OneFile = 1\n",
       {L"SfxArchive=1"},
       L"параметр 0: OneFile = 1 и SfxArchive = 1 вместе"},
      {start + L"OneFile = 1\nSfxArchive = 1\n", {L"SfxArchive=0"}, L""},
      {start + L"OneFile = 1\nSfxArchive = 1\n",
       {L"ProductName=A"},
       L"строка 4: OneFile = 1 и SfxArchive = 1 вместе"},
      {start + L"SfxArchive = 1\n", {L"OneFile=1", L"OneFile=0"}, L""},
      // The texts are the build's to judge: neither a setting nor the code page it gives
      // refuses one here.
      {start + L"[Files]\n", {L"ProductName=" + japanese}, L""},
      {start + L"CompanyName = " + japanese + L"\n", {L"CompanyName=North"}, L""},
      {start + L"ProductName = Атлас\n", {L"CodePage=1252"}, L""},
  };
  for (const auto& c : cases) {
    WriteFile(path, ToUtf8(c.file));
    std::vector<builder::ProjectSetting> settings;
    // The size is read before the element goes in, so the first setting is number 0, the second
    // number 1.
    for (const std::wstring& text : c.settings)
      settings.push_back(Setting(text, L"параметр " + std::to_wstring(settings.size())));
    std::wstring refusal;
    try {
      LoadProjectFile(path, settings);
    } catch (const ProjectFileError& error) {
      refusal = error.Message();
    }
    const std::wstring expected =
        c.refusal.empty() ? L"" : L"Проект \"" + path + L"\" не открыт: " + c.refusal;
    EXPECT_EQ(refusal.substr(0, expected.size()), expected)
        << testing::PrintToString(c.file) << testing::PrintToString(c.settings);
  }
  // One made otherwise than by ReadProjectSetting is still refused for its unknown key.
  WriteFile(path, ToUtf8(start));
  // Made directly, without ReadProjectSetting and its check of the key. Loading has to look at the
  // key again.
  const builder::ProjectSetting unknown{L"Product", L"A", L"параметр 7"};
  EXPECT_THROW(
      try {
        // The pointer and the count 1 pass the single object as a list of one setting.
        LoadProjectFile(path, {&unknown, 1});
      } catch (const ProjectFileError& error) {
        EXPECT_EQ(error.Message(), L"Проект \"" + path +
                                       L"\" не открыт: параметр 7: неизвестный ключ Product в "
                                       L"разделе [Project]");
        throw;
      },
      ProjectFileError);
}

// KEY=VALUE as a line of [Project] would hold it: what the key alone refuses is refused
// before any file is read.
TEST_F(ProjectFileTest, SettingsThatALineCouldNotHoldAreRefused) {
  // Format is a known key but describes the file itself, so it gets its own message; Line belongs
  // to other sections and is unknown here. Messages repeat the key as it was typed, so
  // `productname` stays in lower case. A raw line break would split the line in two and is
  // accepted only as an escape inside quotes. An empty OneFile is not taken for 0.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"ProductName", L"ожидается КЛЮЧ=ЗНАЧЕНИЕ"},
      {L" = Atlas", L"перед \"=\" нет имени ключа"},
      {L"Product=Atlas", L"неизвестный ключ Product в разделе [Project]"},
      {L"Format=1", L"Format - номер формата самого файла проекта"},
      {L"Line=x", L"неизвестный ключ Line"},
      {L"ProductName=\"Atlas", L"ProductName: значение в кавычках не закрыто"},
      {L"productname=\"\\q\"", L"productname: после \\ ожидается одно из"},
      {L"ProductName=a\nb", L"ProductName: перевод строки в значении пишется в кавычках"},
      {L"SetupFileName=a\rb", L"SetupFileName: перевод строки"},
      {L"SfxArchive=yes", L"SfxArchive: ожидается 0 или 1"},
      {L"OneFile=", L"OneFile: ожидается 0 или 1"},
      {L"ArchiverFolder=Mine", L"ArchiverFolder: ожидается Standard или Other"},
      {L"CodePage=65001", L"CodePage: ожидается 874 или число от 1250 до 1258"},
      {L"CodePage=+1251", L"CodePage: ожидается 874"},
  };
  for (const auto& [text, problem] : cases) {
    std::wstring refusal;
    // The source is empty, and the message starts with the problem itself: naming the parameter is
    // left to whoever reports it.
    EXPECT_FALSE(builder::ReadProjectSetting(text, L"", refusal)) << testing::PrintToString(text);
    EXPECT_EQ(refusal.substr(0, problem.size()), problem) << testing::PrintToString(refusal);
  }
  // Its key and value as the line has them: blanks around both do not count, escapes count.
  std::wstring problem;
  const std::optional<builder::ProjectSetting> setting =
      builder::ReadProjectSetting(L" \tOneFile = 1 ", L"параметр 2", problem);
  ASSERT_TRUE(setting) << testing::PrintToString(problem);
  // The key keeps the spelling it was given and the value is still text; turning it into a switch
  // is left to the loading.
  EXPECT_EQ(setting->key, L"OneFile");
  EXPECT_EQ(setting->value, L"1");
  EXPECT_EQ(setting->source, L"параметр 2");
}

TEST_F(ProjectFileTest, AFailedSaveLeavesTheEarlierFile) {
  ProjectFile project = FullProject(temp.Path());
  SaveProjectFile(path, project);
  const std::string earlier = ReadFile(path);
  project.productName = L"Atlas 2";

  // The read-only attribute makes replacing the file fail, although the folder around it can still
  // be written to.
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  try {
    SaveProjectFile(path, project);
    ADD_FAILURE() << "a read-only project was replaced";
  } catch (const platform::FileWriteError& error) {
    EXPECT_EQ(error.Message().rfind(L"Cannot write file \"" + path + L"\". ", 0), 0u)
        << testing::PrintToString(error.Message());
  }
  // The bytes are the earlier ones, and the folder listing below shows that no half-made file
  // stays behind.
  EXPECT_EQ(ReadFile(path), earlier);
  EXPECT_EQ(testsupport::FilesIn(temp.Path()), std::vector<std::wstring>{L"Atlas.parcelo"});

  // The attribute has to go before the next save can succeed, and Windows would not delete the
  // file with it either.
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  SaveProjectFile(path, project);
  EXPECT_EQ(LoadProjectFile(path).productName, L"Atlas 2");
}

TEST_F(ProjectFileTest, ASaveThatFillsTheDiskLeavesTheEarlierFile) {
  const std::optional<std::wstring> disk = testsupport::FullDiskRoot();
  // The test needs a small drive that can be filled. Where none is set up it is skipped, and does
  // not count as failed.
  if (!disk) GTEST_SKIP() << testsupport::kNoFullDisk;
  TempDir onFullDisk(*disk);
  const std::wstring onDisk = onFullDisk / L"Atlas.parcelo";
  ProjectFile project = FullProject(onFullDisk.Path());
  // The first save has to fit on the drive: it makes the earlier file that the failing one must
  // leave alone.
  SaveProjectFile(onDisk, project);
  const std::string earlier = ReadFile(onDisk);

  // 20000 lines of 100 letters are 2,000,000 bytes in UTF-8, before any keys and line breaks, so
  // writing has to stop partway.
  project.license.lines.assign(20000, std::wstring(100, L'x'));  // 2 MB on a 1 MB drive
  EXPECT_THROW(SaveProjectFile(onDisk, project), platform::FileWriteError);
  EXPECT_EQ(ReadFile(onDisk), earlier);
  EXPECT_EQ(testsupport::FilesIn(onFullDisk.Path()), std::vector<std::wstring>{L"Atlas.parcelo"});
}

// The full example of docs/project-file.md, which the build copies beside this test.
TEST_F(ProjectFileTest, TheDocumentedExampleOpens) {
  const std::wstring exe = platform::ExecutablePath();
  const std::string doc = ReadFile(exe.substr(0, exe.find_last_of(L'\\') + 1) + L"project-file.md");
  // The heading is found first and the fence only after it, so another ini block earlier in the
  // document is not taken for the example.
  const size_t example = doc.find("## Example");
  ASSERT_NE(example, std::string::npos);
  const size_t start = doc.find("```ini\n", example);
  ASSERT_NE(start, std::string::npos);
  // The opening fence with its line feed is 7 characters long, so the example begins at `start` +
  // 7, and the search for the closing fence must start there to pass over the opening one.
  const size_t end = doc.find("```", start + 7);
  WriteFile(path, doc.substr(start + 7, end - start - 7));

  const ProjectFile project = LoadProjectFile(path);
  EXPECT_EQ(project.productName, L"Atlas");
  // The example gives relative paths; written to the fixture's `path`, they resolve against its
  // temporary folder.
  EXPECT_EQ(project.outputFolder, temp / L"Release\\");
  EXPECT_EQ(project.archiverPath, temp / L"tools\\WinRAR.exe");
  EXPECT_TRUE(project.archiverMode);
  EXPECT_EQ(project.archiverFolder, ArchiverFolder::Other);
  EXPECT_FALSE(project.readMe.used);
  EXPECT_TRUE(project.license.used);
  EXPECT_TRUE(project.license.font.bold);
  EXPECT_EQ(project.license.font.color, 128);
  ASSERT_EQ(project.license.lines.size(), 5u);
  EXPECT_EQ(project.license.lines[2], L"    1. Программа поставляется как есть.");
  // As the value of a text line, something that looks like a section or a key is not read as one.
  EXPECT_EQ(project.license.lines[3], L"[Разделы] и ключи = значения здесь просто текст.");
  EXPECT_EQ(project.license.lines[4], L"");
  ASSERT_EQ(project.files.adds.size(), 2u);
  EXPECT_EQ(project.files.adds[0].path, temp / L"bin");
  EXPECT_EQ(project.files.adds[1].path, L"D:\\Docs\\readme.txt");
  EXPECT_EQ(project.files.rows.size(), 3u);
  // What Parcelo writes of it reads back the same.
  EXPECT_EQ(RoundTrip(project), project);
}

}  // namespace
