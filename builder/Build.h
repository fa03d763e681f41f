#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "builder/DialogService.h"
#include "builder/Drives.h"
#include "builder/ProgressDisplay.h"
#include "builder/Project.h"
#include "platform/Error.h"

namespace builder {

// What the archiver step needs to wrap a written package into one self-extracting file.
struct ArchiverJob {
  std::wstring outputPrefix;      // full path of the output folder, ending in "\"
  std::wstring launcherCopyName;  // "_" + setup file name
  std::wstring setupFileName;
  std::wstring productName;
  std::wstring companyName;
  bool useReadMe = false;
  bool useLicense = false;
  std::wstring archiverPath;
  std::wstring startDirectory;
};

// Runs the archiver and returns once the archive is made and its working files are gone:
// the archive's name in the output folder, which WinRAR may have given ".exe".
using ArchiverStep = std::function<std::wstring(const ArchiverJob& job, ProgressDisplay& progress)>;

// The build's ways out to the screen and the machine.
struct BuildHost {
  ProgressDisplay& progress;
  DialogService& dialogs;
  // Closes the builder window, which ends the builder.
  std::function<void()> closeBuilder = nullptr;
  // Called in archiver mode when given.
  ArchiverStep runArchiver = nullptr;
  const DriveQueries& drives = SystemDrives();
};

// A source file whose length is no longer the size it had when it was added to the list.
class SourceChangedError : public platform::Error {
 public:
  SourceChangedError(std::wstring_view path, int64_t listedSize, int64_t actualSize);
};

// The name the launcher copy is written under: "_" in front in archiver mode.
std::wstring LauncherCopyName(const Project& project);

// The output folder with one "\" at its end. A relative folder is taken against the start
// directory, so that it names the same place whatever the current directory is meanwhile;
// a folder typed in full stays as typed, and a bare drive ("C:") is its root.
std::wstring OutputPrefix(const std::wstring& outputFolder, const std::wstring& startDirectory);

// How a build ended that threw nothing.
enum class BuildOutcome {
  kBuilt,    // announced, and the builder closed
  kRefused,  // a check of the project failed: an error box, nothing written
  kNoRoom,   // no drive has room for the payload: a notice, nothing written
};

// The "OK" of the builder: checks the project, then writes the package into its output
// folder with progress on `host.progress`, announces it and closes the builder. A refused
// project ends with a message box and nothing written. File errors are thrown and leave
// whatever was written so far, with the progress display as it last stood; the one-file kind
// (project.oneFile) writes only its setup file, which a thrown error leaves as it was.
BuildOutcome BuildPackage(Project project, BuildHost& host);

}  // namespace builder
