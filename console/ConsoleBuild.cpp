#include "console/ConsoleBuild.h"

#include <utility>

#include "builder/Build.h"
#include "builder/FileList.h"
#include "builder/ProjectFile.h"
#include "builder/ReopenList.h"
#include "console/ConsoleDialogs.h"
#include "console/ConsoleProgress.h"
#include "console/ErrorText.h"
#include "package/AnsiText.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Shell.h"
#include "platform/Text.h"

namespace console {
namespace {

using platform::DecimalText;

constexpr wchar_t kWarningCaption[] = L"Внимание!";
constexpr wchar_t kGoneRefused[] =
    L"Проект не собран: файлов из его списка больше нет. Чтобы создать установку без них, "
    L"укажите --allow-missing";
constexpr wchar_t kNoArchiverHere[] =
    L"Проект не собран: SFX - RAR архив делает WinRAR, программа для Windows, а на этой "
    L"системе её не запустить. Соберите проект без SFX - RAR архива: одним файлом (--one-file) "
    L"или папкой (--folder)";
// A console line costs more than a row of a scan.
constexpr int kRowsPerCount = 100;

std::wstring CountText(int rows) {
  return L"Всего файлов: " + DecimalText(rows);
}

// The list made again by the project's adds, counted on the console meanwhile as the
// window's label counts them; then its totals, in the texts of the window's labels.
builder::ReopenResult Reopen(builder::FileList& list, const builder::FileListRecord& record,
                             ConsoleOutput& output) {
  int rows = 0;
  builder::ReopenResult result = builder::ReopenFileList(list, record, [&] {
    if (++rows % kRowsPerCount == 0) output.SetStatus(CountText(rows));
  });
  output.EndStatus(CountText(list.EntryCount()));
  output.Out(L"Общий размер: " + DecimalText(list.TotalSize()) + L" байт");
  return result;
}

// The archiver path "OK" would use: for "Стандартная папка" the one the registry names now;
// where it names none, the window warns and goes on with the stored path.
std::wstring ArchiverPath(const builder::ProjectFile& project,
                          const builder::ArchiverRegistry& registry,
                          builder::DialogService& dialogs) {
  if (!project.archiverMode || project.archiverFolder != builder::ArchiverFolder::Standard)
    return project.archiverPath;
  const builder::ArchiverLocation archiver = builder::FindArchiver(registry);
  if (archiver.found) return archiver.path;
  builder::WarnArchiverNotFound(dialogs);
  return project.archiverPath;
}

// The shell that starts WinRAR may hand the start to extensions over COM. Only this step
// needs COM and the shell, so their DLLs are loaded here rather than at the program's start.
std::wstring ArchiverStep(const builder::ArchiverJob& job, builder::ProgressDisplay& progress) {
  platform::PrepareShellStart();
  return builder::RunArchiver(job, progress);
}

// --output, --one-file, --folder and --code-page win over a --set of the keys they stand for.
std::vector<builder::ProjectSetting> SettingsThatCount(const BuildArguments& arguments) {
  std::vector<builder::ProjectSetting> settings;
  for (const builder::ProjectSetting& setting : arguments.settings) {
    const auto is = [&](std::wstring_view key) { return platform::SameText(setting.key, key); };
    if ((arguments.outputFolder && is(L"OutputFolder")) ||
        (arguments.kind && (is(L"OneFile") || is(L"SfxArchive"))) ||
        (arguments.codePage != 0 && is(L"CodePage")))
      continue;
    settings.push_back(setting);
  }
  return settings;
}

}  // namespace

ExitCode RunBuild(const BuildArguments& arguments, ConsoleOutput& output,
                  const builder::ArchiverRegistry& registry) {
  builder::ProjectFile project;
  try {
    project = builder::LoadProjectFile(platform::FullPath(arguments.project),
                                       SettingsThatCount(arguments));
  } catch (const platform::Error& error) {
    output.Err(ErrorText(error));
    return kExitRefused;
  }
  if (arguments.kind) {
    project.oneFile = *arguments.kind == PackageKind::kOneFile;
    project.archiverMode = false;
  }
  // The folder and WinRAR kinds' texts; one file holds UTF-8, whatever the code page.
  package::UseCodePage(arguments.codePage != 0 ? arguments.codePage : project.codePage);
  if (project.archiverMode && !platform::StartsWindowsPrograms()) {
    output.Err(kNoArchiverHere);
    return kExitRefused;
  }
  // A folder given here is taken as the console takes paths: against the current folder.
  if (arguments.outputFolder) {
    project.outputFolder = platform::FullPath(*arguments.outputFolder);
  } else if (!project.outputFolderRefusal.empty()) {
    output.Err(project.outputFolderRefusal);
    return kExitRefused;
  }
  // The window's initial folder, where the project names none.
  if (!platform::HasDrives() && platform::IsWindowsFullPath(project.outputFolder)) {
    output.Err(L"Папка для установочной программы \"" + project.outputFolder +
               L"\" - путь Windows, на этой системе его не открыть. Укажите в проекте другую "
               L"папку (OutputFolder) или --output ПАПКА");
    return kExitRefused;
  }
  // In the order the window opens a project: its fields, then its file list.
  ConsoleDialogs dialogs(output);
  builder::FileList list;
  try {
    project.archiverPath = ArchiverPath(project, registry, dialogs);
    const builder::ReopenResult reopened = Reopen(list, project.files, output);
    if (!reopened.Empty())
      dialogs.ShowMessageBox(reopened.Message(), kWarningCaption,
                             builder::kBoxOk | builder::kBoxIconWarning);
    if (!reopened.changes.goneFiles.empty() && !arguments.allowMissing) {
      output.Err(kGoneRefused);
      return kExitRefused;
    }
  } catch (const platform::Error& error) {
    output.Err(ErrorText(error));
    return kExitFailed;
  }
  return BuildProject(builder::ProjectOf(project, std::move(list).Entries(), {}), output,
                      builder::SystemDrivesFor(project.outputFolder));
}

ExitCode BuildProject(builder::Project project, ConsoleOutput& output,
                      const builder::DriveQueries& drives) {
  project.startDirectory = platform::ProgramDataFolder(L"parcelo", L"Parcelo.dat");
  ConsoleProgress progress(output);
  ConsoleDialogs dialogs(output);
  builder::BuildHost host{
      .progress = progress, .dialogs = dialogs, .runArchiver = ArchiverStep, .drives = drives};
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
    output.Err(ErrorText(error));
  }
  return kExitFailed;
}

}  // namespace console
