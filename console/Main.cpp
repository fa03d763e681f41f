// parcelo-build: the console build of a saved project.
#include <string>
#include <vector>

#include "console/Arguments.h"
#include "console/ConsoleBuild.h"
#include "console/ConsoleOutput.h"
#include "platform/ProgramMain.h"

// Help that was asked for goes to standard output with code 0; wrong usage goes to standard error
// with code 64, so scripts can tell them apart.
int ProgramMain(const std::vector<std::wstring>& arguments) {
  // Declared first so that it outlives the build and ends a leftover progress line on return.
  console::ConsoleOutput output;
  const console::Command command = console::ParseArguments(arguments);
  switch (command.kind) {
    case console::Command::kHelp:
      output.Out(console::kHelpText);
      return console::kExitBuilt;
    case console::Command::kWrongUsage:
      output.Err(L"parcelo-build: " + command.problem);
      output.Err(console::kUsageLine);
      return console::kExitUsage;
    case console::Command::kBuild:
      break;
  }
  return console::RunBuild(command.build, output);
}
