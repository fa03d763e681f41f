// The native parcelo-build, from its start to its end with its output thrown away as a build
// server may keep it, on a project of 20,000 files of 4 KiB that opens by repeating the
// folder's scan: the folder kind and the one-file kind, each in turns with `tar -cf` of the
// same tree. That is the least a build does: walk the tree, measure each file, read it and
// write everything into one real file (to /dev/null GNU tar skips the reads). With makensis on
// the PATH, its build of the same tree is printed beside, for information.
//
//   bench_build_native PARCELO_BUILD [WINE_CONSOLE_SECONDS WINE_BASELINE_SECONDS]
//
// The figures of the Wine console from the same run of scripts/bench are printed beside.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/Turns.h"
#include "builder/FileList.h"
#include "builder/ProjectFile.h"
#include "platform/Error.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

extern char** environ;

namespace {

constexpr int kFiles = 20000;
constexpr int64_t kFileSize = 4096;
// The goals of the two kinds against tar.
constexpr double kFolderGoal = 1.10;
constexpr double kOneFileGoal = 1.15;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// 1000 files to a sub-folder, made once and kept between runs.
void MakeSources(const std::wstring& folder) {
  if (platform::FileExists(folder + L".complete")) return;
  const std::string bytes(kFileSize, 'x');
  for (int i = 0; i < kFiles; ++i) {
    wchar_t name[64];
    std::swprintf(name, 64, L"/d%03d/f%05d.bin", i / 1000, i);
    const std::wstring path = folder + name;
    if (i % 1000 == 0) platform::ForceDirectories(path.substr(0, path.rfind(L'/')));
    auto file = platform::FileStream::Create(path);
    file.WriteBuffer(bytes.data(), bytes.size());
  }
  platform::TryCreateEmptyFile(folder + L".complete");
}

// Whether a program of that name is on the PATH.
bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The seconds a program takes from its start to its end, found on the PATH, its output thrown
// away; a failure throws.
double RunSeconds(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const double start = Now();
  pid_t child = 0;
  const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (started == 0) waitpid(child, &status, 0);
  const double seconds = Now() - start;
  if (started != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw platform::Error(std::wstring(arguments[0].begin(), arguments[0].end()) + L" failed");
  return seconds;
}

// Each side writes new files, as a release job does: those of the round before are removed
// outside the clock.
double RunAndRemove(const std::vector<std::string>& arguments,
                    const std::vector<std::wstring>& written) {
  const double seconds = RunSeconds(arguments);
  for (const std::wstring& file : written) platform::RemoveFile(file);
  return seconds;
}

// makensis's script of the same tree, as an author writes one for plain files: no compression,
// and no optimiser of the data block, with which makensis grows quadratic on many files.
std::string NsisScript(const std::string& sources, const std::string& out) {
  std::string script =
      "Unicode true\n"
      "SetCompress off\n"
      "SetDatablockOptimize off\n"
      "Name \"Bench\"\n"
      "InstallDir \"$PROGRAMFILES\\Bench\"\n"
      "RequestExecutionLevel user\n";
  script += "OutFile \"" + out + "\"\n";
  script += "Section\n  SetOutPath \"$INSTDIR\"\n  File /r \"" + sources + "/*\"\nSectionEnd\n";
  return script;
}

void PrintLine(const char* name, const bench::Turns& turns, const std::string& more) {
  std::printf(
      "%s case=20k files=%d seconds=%.3f baseline_seconds=%.3f ratio=%.2f %s baseline=tar%s\n",
      name, kFiles, turns.measured.Median(), turns.baseline.Median(), turns.Ratio(),
      bench::SpreadFields(turns).c_str(), more.c_str());
  std::fflush(stdout);
}

std::string GoalField(const bench::Turns& turns, double goal) {
  char text[48];
  std::snprintf(text, sizeof text, " goal=%.2f%s", goal, turns.Ratio() <= goal ? "" : " MISSED");
  return text;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: bench_build_native PARCELO_BUILD [WINE_SECONDS WINE_BASELINE]\n");
    return 64;
  }
  try {
    const std::wstring here = platform::CurrentDirectory();
    const std::wstring sources = here + L"/sources-native-20k";
    MakeSources(sources);
    builder::FileList list;
    builder::AddReport report;
    list.AddFolder(sources, report, [] {});
    if (list.EntryCount() != kFiles)
      throw platform::Error(L"the scan listed another number of files");
    builder::ProjectFile project;
    project.productName = L"Bench";
    project.companyName = L"Parcelo";
    project.defaultPath = L"C:\\Program Files\\Bench";
    project.outputFolder = here + L"/package-native-20k";
    project.files = list.Record();
    const std::wstring folderProject = here + L"/package-native-20k.parcelo";
    builder::SaveProjectFile(folderProject, project);
    project.oneFile = true;
    project.outputFolder = here + L"/onefile-native-20k";
    const std::wstring oneFileProject = here + L"/onefile-native-20k.parcelo";
    builder::SaveProjectFile(oneFileProject, project);

    const std::wstring tarFile = here + L"/baseline-native-20k.tar";
    const auto tar = [&] {
      return RunAndRemove({"tar", "-cf", platform::ToUtf8(tarFile), "-C", platform::ToUtf8(here),
                           "sources-native-20k"},
                          {tarFile});
    };
    const auto build = [&](const std::wstring& projectFile, std::vector<std::wstring> written) {
      return [&, projectFile, written] {
        return RunAndRemove({argv[1], platform::ToUtf8(projectFile)}, written);
      };
    };
    const std::wstring folderPackage = here + L"/package-native-20k/";
    const bench::Turns folder = bench::TakeTurns(
        tar, build(folderProject, {folderPackage + L"data.dat", folderPackage + L"setup.ini",
                                   folderPackage + L"Setup.exe"}));
    std::string wine;
    if (argc == 4) {
      const double seconds = std::atof(argv[2]), baseline = std::atof(argv[3]);
      char text[128];
      std::snprintf(text, sizeof text,
                    " wine_console_seconds=%.3f wine_baseline_seconds=%.3f wine_ratio=%.2f",
                    seconds, baseline, seconds / baseline);
      wine = text;
    }
    PrintLine("build-console-native", folder, GoalField(folder, kFolderGoal) + wine);
    const bench::Turns oneFile =
        bench::TakeTurns(tar, build(oneFileProject, {here + L"/onefile-native-20k/Setup.exe"}));
    PrintLine("build-console-native-onefile", oneFile, GoalField(oneFile, kOneFileGoal));

    if (OnPath("makensis")) {
      const std::wstring script = here + L"/makensis-native-20k.nsi";
      const std::wstring out = here + L"/makensis-native-20k.exe";
      platform::ReplaceFileContent(script,
                                   NsisScript(platform::ToUtf8(sources), platform::ToUtf8(out)));
      const bench::Turns nsis = bench::TakeTurns(tar, [&] {
        return RunAndRemove({"makensis", "-V1", platform::ToUtf8(script)}, {out});
      });
      char versus[64];
      std::snprintf(versus, sizeof versus, " information=1 folder_build_ratio=%.1f",
                    nsis.measured.Median() / folder.measured.Median());
      PrintLine("makensis-native", nsis, versus);
    } else {
      std::printf("makensis-native case=20k skipped=1 (no makensis on the PATH)\n");
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_build_native: %s\n", error.what());
    return 1;
  }
}
