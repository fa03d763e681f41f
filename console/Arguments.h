#pragma once

#include <optional>
#include <span>
#include <string>

namespace console {

// parcelo-build PROJECT [--output FOLDER] [--allow-missing] [--code-page N]
struct BuildArguments {
  std::wstring project;
  std::optional<std::wstring> outputFolder;  // in place of the project's own
  bool allowMissing = false;                 // build although listed files are gone
  unsigned codePage = 0;                     // in place of the project's own; 0 for none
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
