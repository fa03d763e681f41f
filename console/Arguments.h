#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "builder/ProjectFile.h"

namespace console {

// The kind of package that the command line sets in place of the project's.
enum class PackageKind {
  kOneFile,  // --one-file: the launcher and the package in the setup file
  kFolder,   // --folder: the files of the package in the output folder, no archiver
};

// parcelo-build PROJECT [--output FOLDER] [--allow-missing] [--one-file | --folder]
//               [--code-page N] [--set KEY=VALUE]...
struct BuildArguments {
  std::wstring project;
  std::optional<std::wstring> outputFolder;       // in place of the project's own
  bool allowMissing = false;                      // build although listed files are gone
  std::optional<PackageKind> kind;                // nothing: the project's
  unsigned codePage = 0;                          // in place of the project's own; 0 for none
  std::vector<builder::ProjectSetting> settings;  // --set, in their order
};

// What the command line asks for.
struct Command {
  enum Kind { kBuild, kHelp, kWrongUsage };
  Kind kind = kWrongUsage;
  BuildArguments build;
  std::wstring problem;  // what is wrong with the usage
};

// The arguments after the program's own name.
Command ParseArguments(std::span<const std::wstring> arguments);

// The one line of usage, and the whole help.
extern const wchar_t kUsageLine[];
extern const wchar_t kHelpText[];

}  // namespace console
