#pragma once

#include <windows.h>

#include <psapi.h>  // after windows.h, which it needs

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "package/FileEntry.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"

// Shared by the benchmarks: a clock, the turns of a measured run with its baseline and their
// spread, the peak working set, and the source files of the build and installation cases,
// made once in the current folder and kept between runs.
namespace bench {

class Stopwatch {
 public:
  Stopwatch() { QueryPerformanceCounter(&start_); }
  double Seconds() const {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start_.QuadPart) /
           static_cast<double>(frequency.QuadPart);
  }

 private:
  LARGE_INTEGER start_;
};

// Seconds of repeated runs of one case.
class Spread {
 public:
  void Add(double seconds) { runs_.push_back(seconds); }
  int Count() const { return static_cast<int>(runs_.size()); }
  double Min() const { return *std::min_element(runs_.begin(), runs_.end()); }
  double Max() const { return *std::max_element(runs_.begin(), runs_.end()); }
  double Median() const {
    std::vector<double> sorted = runs_;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  }

 private:
  std::vector<double> runs_;
};

// Rounds of a measured run against its baseline; odd, so that each median is one run.
inline constexpr int kRounds = 5;

// A measured run and the baseline it is divided by, taken in turns (baseline first), so that
// a busy moment of the machine or a disk still writing back falls on both alike. Both are
// warmed up once first, as the launcher's starts are: the first run pays for what an earlier
// case left in the caches and on the disk.
struct Turns {
  Spread measured;
  Spread baseline;
  double Ratio() const { return measured.Median() / baseline.Median(); }
};

inline Turns TakeTurns(const std::function<double()>& baseline,
                       const std::function<double()>& measured, int rounds = kRounds) {
  baseline();
  measured();
  Turns turns;
  for (int round = 0; round < rounds; ++round) {
    turns.baseline.Add(baseline());
    turns.measured.Add(measured());
  }
  return turns;
}

// The fields of a case's line that the turns add after its own: the rounds and the spread of
// both sides; seconds= and baseline_seconds= of the line are the medians.
inline std::string SpreadFields(const Turns& turns) {
  char text[160];
  std::snprintf(text, sizeof text,
                "rounds=%d seconds_min=%.3f seconds_max=%.3f baseline_min=%.3f baseline_max=%.3f",
                turns.measured.Count(), turns.measured.Min(), turns.measured.Max(),
                turns.baseline.Min(), turns.baseline.Max());
  return text;
}

inline double PeakWorkingSetMb() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

struct Case {
  const char* name;
  int files;
  int64_t fileSize;
};

// One file of 1 GiB; 20,000 of 4 KiB; 50,000 of 1 KiB.
inline constexpr Case kCases[] = {
    {"1g", 1, int64_t{1} << 30}, {"20k", 20000, 4096}, {"50k", 50000, 1024}};

struct Sources {
  std::wstring folder;  // the source folder of every entry
  std::vector<package::FileEntry> entries;
  int64_t totalBytes = 0;
};

// The files of a case below `root`, 1000 to a sub-folder, so that an installation also
// creates folders. Made only when they are not there yet.
inline Sources MakeSources(const std::wstring& root, const Case& c) {
  Sources sources;
  sources.folder =
      platform::FullPath(root + L"\\sources-" + std::wstring(c.name, c.name + strlen(c.name)));
  std::wstring done = sources.folder + L".complete";
  bool present = platform::FileExists(done);
  std::vector<char> bytes(static_cast<size_t>(c.files == 1 ? (1 << 20) : c.fileSize));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + 7);
  for (int i = 0; i < c.files; ++i) {
    wchar_t name[64];
    swprintf(name, 64, L"d%03d\\f%05d.bin", i / 1000, i);
    sources.entries.push_back({name, sources.folder, std::to_wstring(c.fileSize)});
    sources.totalBytes += c.fileSize;
    if (present) continue;
    if (i % 1000 == 0)
      platform::ForceDirectories(sources.folder + L"\\" + std::wstring(name).substr(0, 4));
    auto file = platform::FileStream::Create(package::SourcePath(sources.entries.back()));
    for (int64_t left = c.fileSize; left > 0; left -= static_cast<int64_t>(bytes.size()))
      file.WriteBuffer(bytes.data(), static_cast<size_t>(std::min<int64_t>(left, bytes.size())));
  }
  if (!present) platform::TryCreateEmptyFile(done);
  return sources;
}

}  // namespace bench
