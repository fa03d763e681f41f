// setup.ini of 5,000 and 50,000 entries, written and read through the real writer and reader.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "package/Convert.h"
#include "package/IniReader.h"
#include "package/SetupIni.h"

namespace {

struct Timing {
  double write = 0, read = 0;
};

// Composes a setup.ini of `entries` made-up files, saves it in the current folder, reads it back
// key by key and deletes it. The source files are never opened, so they need not exist.
Timing Run(int entries) {
  std::vector<package::FileEntry> files;
  files.reserve(entries);
  for (int i = 1; i <= entries; ++i)
    files.push_back(
        {L"folder\\sub\\file" + std::to_wstring(i) + L".bin", L"C:\\src", std::to_wstring(i * 37)});
  package::PackageDescription description;
  description.productName = L"Бенчмарк";
  description.entries = files;
  std::wstring path = platform::FullPath(L"bench-setup.ini");

  Timing timing;
  bench::Stopwatch write;
  // Keeps the last number the callback was given, which must equal `entries` once the file is
  // composed.
  int32_t reported = 0;
  package::ComposeSetupIni(description, [&](int32_t n) { reported = n; }).SaveTo(path);
  timing.write = write.Seconds();

  // Started before the reader is constructed, so that whatever the constructor does with the file
  // counts as reading.
  bench::Stopwatch read;
  package::IniReader reader(path);
  size_t total = 0;
  const int32_t count =
      package::StrToInt(reader.ReadString(package::ini::kData, package::ini::kFileCount, L"0"));
  // Keys are numbered from 1, so the last one is `count` itself.
  for (int32_t n = 1; n <= count; ++n) {
    total += reader.ReadString(package::ini::kFiles, package::ini::FileNameKey(n), L"").size();
    total += reader.ReadString(package::ini::kFiles, package::ini::FileSizeKey(n), L"0").size();
  }
  timing.read = read.Seconds();
  // A mismatch only prints a line; the timing is still returned and enters the figures.
  if (reported != entries || count != entries || total == 0)
    std::printf("ini-error entries=%d\n", entries);
  platform::RemoveFile(path);
  return timing;
}

}  // namespace

int main() {
  const int sizes[] = {5000, 50000};
  Timing timings[2];
  // Best of three, so that one slow moment of the machine does not decide the figure.
  for (int i = 0; i < 2; ++i) {
    timings[i] = Run(sizes[i]);
    // Starts at 1 because the run above is the first of the three. The write and read minimums are
    // taken separately and may come from different runs.
    for (int repeat = 1; repeat < 3; ++repeat) {
      Timing again = Run(sizes[i]);
      timings[i].write = std::min(timings[i].write, again.write);
      timings[i].read = std::min(timings[i].read, again.read);
    }
  }
  for (int i = 0; i < 2; ++i) {
    int n = sizes[i];
    // Seconds per entry in microseconds: 0.05 s for 5000 entries prints 10.00.
    std::printf("ini-write entries=%d seconds=%.3f per_entry_us=%.2f\n", n, timings[i].write,
                timings[i].write / n * 1e6);
    std::printf("ini-read entries=%d seconds=%.3f per_entry_us=%.2f\n", n, timings[i].read,
                timings[i].read / n * 1e6);
  }
  // Ten times the entries should take about ten times as long.
  std::printf("ini-scaling write_ratio=%.2f read_ratio=%.2f\n", timings[1].write / timings[0].write,
              timings[1].read / timings[0].read);
  return 0;
}
