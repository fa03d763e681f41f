// parcelo-build.exe: the console build of a saved project.
#include <windows.h>

#include <string>
#include <vector>

#include "console/Arguments.h"
#include "console/ConsoleBuild.h"
#include "console/ConsoleOutput.h"

int wmain(int argc, wchar_t* argv[]) {
  console::ConsoleOutput output;
  const std::vector<std::wstring> arguments(argv + 1, argv + argc);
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
