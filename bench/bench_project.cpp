// A project of 50,000 files saved, opened and its list made again on the same disk, against
// the plain "Добавить папку" of the same folder.
#include <algorithm>
#include <cstdio>

#include "bench/BenchSupport.h"
#include "builder/FileList.h"
#include "builder/ProjectFile.h"
#include "builder/ReopenList.h"
#include "platform/Error.h"

namespace {

// The smallest time of these rounds is printed for each step, so a round slowed by other work on
// the machine does not count.
constexpr int kRounds = 3;

}  // namespace

int main() {
  try {
    const std::wstring here = platform::CurrentDirectory();
    const bench::Case& c = bench::kCases[2];  // 50,000 files
    const bench::Sources sources = bench::MakeSources(here, c);
    const std::wstring path = here + L"\\bench.parcelo";

    // 1e30 is above any time measured here, so the first round's std::min replaces it.
    double add = 1e30, save = 1e30, load = 1e30, reopen = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      builder::FileList list;
      builder::AddReport report;
      bench::Stopwatch addClock;
      list.AddFolder(sources.folder, report, [] {});
      add = std::min(add, addClock.Seconds());
      // The count is checked after the clock has been read, so the check costs nothing in the
      // figure, and an incomplete add cannot pass as a fast one.
      if (list.EntryCount() != c.files) throw platform::Error(L"the add listed another number");

      builder::ProjectFile project;
      // The record is made before the clock starts: the save figure covers only SaveProjectFile.
      project.files = list.Record();
      bench::Stopwatch saveClock;
      builder::SaveProjectFile(path, project);
      save = std::min(save, saveClock.Seconds());

      bench::Stopwatch loadClock;
      const builder::ProjectFile opened = builder::LoadProjectFile(path);
      load = std::min(load, loadClock.Seconds());

      // A second, empty list is filled from the record read back from disk, so its count shows
      // that the entries survived the save and the load.
      builder::FileList again;
      bench::Stopwatch reopenClock;
      const builder::ReopenResult result = builder::ReopenFileList(again, opened.files, [] {});
      reopen = std::min(reopen, reopenClock.Seconds());
      if (again.EntryCount() != c.files || !result.Empty())
        throw platform::Error(L"the list made again differs");
    }
    const int64_t bytes = platform::FileStream::OpenRead(path).Size();
    // The ratio is reopening over adding: 0.5 s against 1.0 s prints 0.50, and above 1 reopening
    // is the slower one.
    std::printf(
        "project files=%d reopen_seconds=%.3f baseline_seconds=%.3f ratio=%.2f save_seconds=%.3f "
        "load_seconds=%.3f file_kb=%lld peak_mb=%.1f\n",
        c.files, reopen, add, reopen / add, save, load, static_cast<long long>(bytes / 1024),
        bench::PeakWorkingSetMb());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_project: %s\n", error.what());
    return 1;
  }
}
