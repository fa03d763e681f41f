// The native parcelo-build, from its start to its end with its output thrown away as a build
// server may keep it, on a project of 20,000 files of 4 KiB that opens by repeating the
// folder's scan, against a plain block copy of the same files into one file in the same run.
//
//   bench_build_native PARCELO_BUILD [WINE_CONSOLE_SECONDS WINE_BASELINE_SECONDS]
//
// The figures of the Wine console from the same run of scripts/bench are printed beside.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "builder/FileList.h"
#include "builder/ProjectFile.h"
#include "package/BlockCopy.h"
#include "platform/Error.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace {

constexpr int kRounds = 3;  // the fastest of each side counts
constexpr int kFiles = 20000;
constexpr int64_t kFileSize = 4096;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// 1000 files to a sub-folder, made once and kept between runs.
std::vector<std::wstring> MakeSources(const std::wstring& folder) {
  const bool present = platform::FileExists(folder + L".complete");
  const std::string bytes(kFileSize, 'x');
  std::vector<std::wstring> paths;
  for (int i = 0; i < kFiles; ++i) {
    wchar_t name[64];
    std::swprintf(name, 64, L"/d%03d/f%05d.bin", i / 1000, i);
    paths.push_back(folder + name);
    if (present) continue;
    if (i % 1000 == 0) platform::ForceDirectories(paths.back().substr(0, paths.back().rfind(L'/')));
    auto file = platform::FileStream::Create(paths.back());
    file.WriteBuffer(bytes.data(), bytes.size());
  }
  if (!present) platform::TryCreateEmptyFile(folder + L".complete");
  return paths;
}

// What a plain copy in C does: each file opened by its UTF-8 path, measured, read and written
// whole in one piece, closed; the paths are made before the clock starts, as a listing gives
// them, so that no conversion of ours is on the baseline's side.
double BaselineSeconds(const std::vector<std::string>& paths, const std::string& target) {
  std::vector<char> block(package::kCopyBlockSize);
  const double start = Now();
  const int dest = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (dest < 0) throw platform::Error(L"the baseline's data file cannot be made");
  for (const std::string& path : paths) {
    const int source = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (source < 0 || fstat(source, &status) != 0)
      throw platform::Error(L"the baseline cannot open a source file");
    for (off_t left = status.st_size; left > 0;) {
      const auto piece = static_cast<size_t>(std::min<off_t>(left, std::ssize(block)));
      if (read(source, block.data(), piece) != static_cast<ssize_t>(piece) ||
          write(dest, block.data(), piece) != static_cast<ssize_t>(piece))
        throw platform::Error(L"the baseline's copy failed");
      left -= static_cast<off_t>(piece);
    }
    close(source);
  }
  close(dest);
  const double seconds = Now() - start;
  unlink(target.c_str());
  return seconds;
}

double ConsoleSeconds(const std::string& program, const std::string& project) {
  const double start = Now();
  const pid_t child = fork();
  if (child == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execl(program.c_str(), program.c_str(), project.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = Now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw platform::Error(L"parcelo-build did not build the project");
  return seconds;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: bench_build_native PARCELO_BUILD [WINE_SECONDS WINE_BASELINE]\n");
    return 64;
  }
  try {
    const std::wstring here = platform::CurrentDirectory();
    const std::vector<std::wstring> paths = MakeSources(here + L"/sources-native-20k");
    builder::FileList list;
    builder::AddReport report;
    list.AddFolder(here + L"/sources-native-20k", report, [] {});
    if (list.EntryCount() != kFiles)
      throw platform::Error(L"the scan listed another number of files");
    builder::ProjectFile project;
    project.productName = L"Bench";
    project.companyName = L"Parcelo";
    project.defaultPath = L"C:\\Program Files\\Bench";
    project.outputFolder = here + L"/package-native-20k";
    project.files = list.Record();
    const std::wstring projectPath = here + L"/package-native-20k.parcelo";
    builder::SaveProjectFile(projectPath, project);

    std::vector<std::string> utf8Paths;
    for (const std::wstring& path : paths) utf8Paths.push_back(platform::ToUtf8(path));
    const std::string baselineTarget = platform::ToUtf8(here + L"/baseline-native-20k.dat");
    double baseline = 1e30, console = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      baseline = std::min(baseline, BaselineSeconds(utf8Paths, baselineTarget));
      console = std::min(console, ConsoleSeconds(argv[1], platform::ToUtf8(projectPath)));
      // As the baseline's copy, the package's data goes before the next round.
      platform::RemoveFile(project.outputFolder + L"/data.dat");
    }
    std::printf(
        "build-console-native case=20k files=%d seconds=%.3f baseline_seconds=%.3f "
        "ratio=%.2f",
        kFiles, console, baseline, console / baseline);
    if (argc == 4) {
      const double wine = std::atof(argv[2]), wineBaseline = std::atof(argv[3]);
      std::printf(" wine_console_seconds=%.3f wine_baseline_seconds=%.3f wine_ratio=%.2f", wine,
                  wineBaseline, wine / wineBaseline);
    }
    std::printf("\n");
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_build_native: %s\n", error.what());
    return 1;
  }
}
