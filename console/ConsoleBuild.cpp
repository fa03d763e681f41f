#include "console/ConsoleBuild.h"

#include "builder/Build.h"
#include "console/ConsoleDialogs.h"
#include "console/ConsoleProgress.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "ui/Application.h"

namespace console {
namespace {

std::wstring FolderOf(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L"\\/"));
}

}  // namespace

ExitCode BuildProject(builder::Project project, ConsoleOutput& output) {
  project.startDirectory = FolderOf(platform::ExecutablePath());
  ConsoleProgress progress(output);
  ConsoleDialogs dialogs(output);
  builder::BuildHost host{
      .progress = progress, .dialogs = dialogs, .runArchiver = builder::RunArchiver};
  try {
    switch (builder::BuildPackage(std::move(project), host)) {
      case builder::BuildOutcome::kBuilt:
        output.Out(dialogs.Notice());
        return kExitBuilt;
      case builder::BuildOutcome::kRefused:
        return kExitRefused;
      case builder::BuildOutcome::kNoRoom:
        output.Err(dialogs.Notice());
        return kExitFailed;
    }
  } catch (const platform::Error& error) {
    output.Err(ui::ErrorReportText(error.Message()));
  }
  return kExitFailed;
}

}  // namespace console
