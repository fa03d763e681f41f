#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "builder/ProjectFile.h"
#include "package/AnsiText.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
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

// Every value away from its initial one.
ProjectFile FullProject(const std::wstring& folder) {
  ProjectFile project;
  project.productName = L"Atlas";
  project.companyName = L"North & Co";
  project.defaultPath = L"C:\\Program Files\\Atlas";
  project.setupFileName = L"AtlasSetup.exe";
  project.outputFolder = folder + L"\\Release\\";
  project.readMe = {.used = true,
                    .lines = {L"Atlas 2.0", L"", L"    indented", L"", L""},
                    .font = {.name = L"Arial", .size = 14, .color = 0x00123456, .bold = true,
                             .italic = true, .underline = true, .strikeOut = true,
                             .charset = ANSI_CHARSET}};
  project.license = {.used = false, .lines = {L""}, .font = {.name = L"Courier New", .size = 9}};
  project.archiverMode = true;
  project.archiverFolder = ArchiverFolder::Other;
  project.archiverPath = L"D:\\Tools\\WinRAR\\WinRAR.exe";
  project.files.adds = {
      {AddKind::Folder, folder + L"\\bin", {{L"debug.log", 0}, {L"Maps\\a.map", 1}}},
      {AddKind::File, L"D:\\Docs\\readme.txt", {}},
      {AddKind::Folder, L"E:\\", {}},
  };
  project.files.rows = {
      {0, {L"app.exe", folder + L"\\bin", L"1024"}},
      {0, {L"Maps\\a.map", folder + L"\\bin", L"0"}},
      {1, {L"readme.txt", L"D:\\Docs\\", L"2147483647"}},
      {2, {L"setup.log", L"E:\\", L"7"}},
  };
  return project;
}

class ProjectFileTest : public ::testing::Test {
 protected:
  ProjectFile RoundTrip(const ProjectFile& project) {
    SaveProjectFile(path, project);
    return LoadProjectFile(path);
  }
  std::wstring Saved() const {
    const std::string bytes = ReadFile(path);
    const int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                         nullptr, 0);
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        size);
    return text;
  }

  TempDir temp;
  const std::wstring path = temp / L"Atlas.parcelo";
};

TEST_F(ProjectFileTest, EveryValueComesBack) {
  const ProjectFile project = FullProject(temp.Path());
  EXPECT_EQ(RoundTrip(project), project);
  // And a new project, with the window's initial values.
  EXPECT_EQ(RoundTrip(ProjectFile{}), ProjectFile{});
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
    // A text that a package file holds must have an ANSI form; the others may hold anything.
    const bool ansi = package::HasAnsiForm(value);
    ProjectFile project;
    project.setupFileName = value;
    project.license.lines = {value, value};
    if (ansi) {
      project.productName = value;
      project.defaultPath = value;
      project.readMe = {.used = true, .lines = {value, value}, .font = {.name = value}};
    }
    EXPECT_EQ(RoundTrip(project), project) << testing::PrintToString(Saved());
  }
}

}  // namespace
