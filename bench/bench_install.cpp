// The installation of the build bench's packages through the real installation code, in turns
// with a bare loop that cuts the same data.dat (the cost of the work itself) and, for
// reference, CopyFileW of the source files once.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/InstallCases.h"
#include "package/BlockCopy.h"
#include "package/Crc32c.h"
#include "package/SetupIni.h"
#include "platform/Error.h"
#include "setup/Install.h"
#include "setup/WriterFactory.h"
#include "ui/MessageQueue.h"

namespace {

using bench::Baseline;
using bench::MakeFolderOf;
using bench::MakePackage;
using bench::TreeStats;
using bench::Walk;
using setup::Control;

// The window's part without a window: the controls are left alone, the message queue is
// serviced as the launcher does it.
class MessageLoopView : public setup::InstallView {
 public:
  void SetVisible(Control, bool) override {}
  void SetEnabled(Control, bool) override {}
  void SetText(Control control, const std::wstring&) override {
    if (control == Control::Label1) completed = true;
  }
  void SetPosition(Control, int) override {}
  void ProcessMessages() override { ui::ProcessMessages(); }
  void WaitFor(HANDLE event) override { ui::WaitFor(event); }

  bool completed = false;
};

double CopyFiles(const std::wstring& root, const bench::Sources& sources) {
  bench::Stopwatch clock;
  CreateDirectoryW(root.c_str(), nullptr);
  std::wstring lastFolder = root;
  for (const package::FileEntry& entry : sources.entries) {
    const std::wstring target = root + L"\\" + entry.relativeName;
    MakeFolderOf(target, lastFolder);
    CopyFileW(package::SourcePath(entry).c_str(), target.c_str(), FALSE);
  }
  return clock.Seconds();
}

struct Writers {
  int threads = 0;
  size_t peakBytes = 0;
};

// The launcher's part from the reading of setup.ini at window creation to the completion
// state, with the writers the launcher takes on this machine; throws what the installation
// throws.
double Install(const std::wstring& packageFolder, const std::wstring& root, Writers& used) {
  bench::Stopwatch clock;
  package::IniReader setupIni(packageFolder + L"\\" + package::kSetupIniName);
  MessageLoopView view;
  uint8_t page = 5;
  {
    const std::unique_ptr<setup::FileWriters> writers = setup::MakeFileWriters(view);
    setup::Install(packageFolder, setupIni, root, page, view, *writers);
    used = {writers->Threads(), std::max(used.peakBytes, writers->PeakBytes())};
  }
  double seconds = clock.Seconds();
  if (!view.completed) throw platform::Error(L"the installation did not complete");
  return seconds;
}

// The build bench's cases, those of many files cut to their first files: each round writes
// and deletes every file twice, one file costing about a millisecond under Wine, and five
// rounds of 20,000 and 50,000 files would take a quarter of an hour. The 1 GiB case last, as
// in the build bench.
struct InstallCase {
  const bench::Case& sources;
  const char* name;
  int files;
};
const InstallCase kInstallCases[] = {
    {bench::kCases[1], "5k", 5000}, {bench::kCases[2], "10k", 10000}, {bench::kCases[0], "1g", 1}};

bench::Sources FirstFiles(bench::Sources sources, int files) {
  sources.entries.resize(static_cast<size_t>(files));
  sources.totalBytes = 0;
  for (const package::FileEntry& entry : sources.entries)
    sources.totalBytes += std::stoll(entry.sizeText);
  return sources;
}

// CRC32C of 64 MiB in memory, by the processor's instruction and by the table: a one-file
// package checks every byte it installs so.
void PrintCrc32cSpeed() {
  std::vector<unsigned char> bytes(size_t{64} << 20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 31 + 7);
  for (bool instruction : {true, false}) {
    if (instruction && !package::Crc32cInstructionAvailable()) continue;
    package::UseCrc32cInstruction(instruction);
    double seconds = 1e9;
    uint32_t crc = 0;
    for (int round = 0; round < 3; ++round) {
      bench::Stopwatch clock;
      crc = package::Crc32c(0, bytes.data(), bytes.size());
      seconds = std::min(seconds, clock.Seconds());
    }
    std::printf("crc32c path=%s bytes=%zu seconds=%.4f gb_per_s=%.2f crc=%08x\n",
                instruction ? "instruction" : "table", bytes.size(), seconds,
                bytes.size() / seconds / 1e9, crc);
  }
  package::UseCrc32cInstruction(true);
  std::fflush(stdout);
}

}  // namespace

int main() {
  PrintCrc32cSpeed();
  const std::wstring work = platform::CurrentDirectory();
  for (const InstallCase& c : kInstallCases) {
    const std::wstring name(c.name, c.name + strlen(c.name));
    const bench::Sources sources = FirstFiles(bench::MakeSources(work, c.sources), c.files);
    // Not the build bench's output folder, which that bench empties again.
    const std::wstring packageFolder = work + L"\\install-package-" + name;
    MakePackage(packageFolder, sources);
    const std::wstring installRoot = work + L"\\install-" + name;
    const std::wstring baselineRoot = work + L"\\baseline-" + name;
    const std::wstring copyRoot = work + L"\\copy-" + name;

    // Each run starts with no output of an earlier one on disk, whose writing back would
    // slow it down.
    auto clear = [&] {
      for (const std::wstring* root : {&installRoot, &baselineRoot, &copyRoot}) Walk(*root, true);
    };
    bench::Turns turns;
    TreeStats installed;
    Writers writers;
    try {
      turns = bench::TakeTurns(
          [&] {
            clear();
            return Baseline(packageFolder + L"\\" + package::kDataName, baselineRoot, sources);
          },
          [&] {
            clear();
            const double seconds = Install(packageFolder, installRoot, writers);
            installed = Walk(installRoot, false);
            return seconds;
          });
    } catch (const platform::Error& e) {
      std::printf("install-error case=%s message=%s\n", c.name, e.what());
      return 1;
    }
    clear();
    double copySeconds = CopyFiles(copyRoot, sources);
    double peak = bench::PeakWorkingSetMb();
    std::printf(
        "install case=%s files=%lld bytes=%lld seconds=%.3f baseline_seconds=%.3f ratio=%.3f "
        "copyfile_seconds=%.3f peak_mb=%.1f threads=%d cpus=%d peak_pool_bytes=%lld %s\n",
        c.name, static_cast<long long>(installed.files), static_cast<long long>(installed.bytes),
        turns.measured.Median(), turns.baseline.Median(), turns.Ratio(), copySeconds, peak,
        writers.threads, setup::Processors(), static_cast<long long>(writers.peakBytes),
        bench::SpreadFields(turns).c_str());
    std::fflush(stdout);
    clear();
  }
  return 0;
}
