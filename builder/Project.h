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

// The texts of a project that a package file holds.
enum class TextField {
  ProductName,
  CompanyName,
  DefaultPath,
  ReadMeFontName,
  LicenseFontName,
  FileName,  // the relative name of a row of the list
  ReadMeText,
  LicenseText,
};

// Why the text cannot stand in that field of a package, as the build names it: in the
// folder and WinRAR kinds it has no form in the code page in use, in the one-file kind (UTF-8)
// it holds a lone surrogate. Nothing when it can.
std::optional<std::wstring> TextProblem(TextField field, std::wstring_view text, bool oneFile);

// The first text of the project that its kind's package files cannot hold, as the build
// names it; nothing when every one fits.
std::optional<std::wstring> TextProblem(const Project& project);

}  // namespace builder
