#pragma once

#include "builder/Archiver.h"
#include "builder/Drives.h"
#include "builder/Project.h"
#include "console/Arguments.h"
#include "console/ConsoleOutput.h"

namespace console {

enum ExitCode : int {
  kExitBuilt = 0,
  kExitRefused = 1,  // the project: its file, a listed file gone, a failed check
  kExitFailed = 2,   // the files, the room on the drives or WinRAR
  kExitUsage = 64,
};

// Opens the project as the builder window would, prints what differs from its saved list
// and builds it as "OK" would, with the launcher template and the icon from beside this
// program. `registry` answers where WinRAR is for a project that wants its standard folder.
ExitCode RunBuild(const BuildArguments& arguments, ConsoleOutput& output,
                  const builder::ArchiverRegistry& registry = builder::SystemArchiverRegistry());

// The build of "OK" itself, its messages as text; the project's start directory is where
// this program lies.
ExitCode BuildProject(builder::Project project, ConsoleOutput& output,
                      const builder::DriveQueries& drives = builder::SystemDrives());

}  // namespace console
