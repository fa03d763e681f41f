#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/FileEntry.h"
#include "package/SetupIni.h"
#include "package/TextFile.h"

namespace builder {

// The information or licence text of a package, with the font the launcher shows it in.
struct TextPage {
  package::Lines lines;
  package::TextFont font;
};

// The inputs of one build, as the builder window holds them when "OK" is pressed. Texts are
// used exactly as typed: nothing is trimmed.
struct Project {
  std::wstring productName;
  std::wstring companyName;
  std::wstring defaultPath;
  std::wstring setupFileName;
  std::wstring outputFolder;
  bool useReadMe = false;
  bool useLicense = false;
  TextPage readMe;
  TextPage license;
  bool archiverMode = false;
  std::wstring archiverPath;  // WinRAR.exe
  // The launcher and the package in the setup file, docs/one-file.md; not with archiverMode.
  bool oneFile = false;
  std::vector<package::FileEntry> entries;
  std::wstring startDirectory;  // holds the launcher template Parcelo.dat
};

// The sum of the entries' size texts, each a signed 32-bit integer, in 64 bits.
int64_t TotalSize(std::span<const package::FileEntry> entries);

// The texts of a project that a package file holds in the ANSI code page.
enum class AnsiField {
  ProductName,
  CompanyName,
  DefaultPath,
  ReadMeFontName,
  LicenseFontName,
  FileName,  // the relative name of a row of the list
  ReadMeText,
  LicenseText,
};

// Why the text cannot stand in that field of a package, as the build names it: it has no
// form in the ANSI code page. Nothing when it has one.
std::optional<std::wstring> AnsiProblem(AnsiField field, std::wstring_view text);

// The first text of the project with no form in the ANSI code page, which a package file
// must hold, as the build names it; nothing when every such text has one.
std::optional<std::wstring> AnsiProblem(const Project& project);

}  // namespace builder
