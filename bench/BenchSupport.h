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

#include "bench/Turns.h"
#include "package/FileEntry.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"

// Shared by the benchmarks under Wine: a clock, the turns of bench/Turns.h, the peak working
// set, and the source files of the build and installation cases, made once in the current
// folder and kept between runs.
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
