// The installation of the build bench's packages through the real installation code, against
// a bare loop that cuts the same data.dat (the cost of the work itself) and, for reference,
// CopyFileW of the source files.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "package/BlockCopy.h"
#include "package/SetupIni.h"
#include "platform/Error.h"
#include "setup/Install.h"
#include "ui/MessageQueue.h"

namespace {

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

  bool completed = false;
};

struct TreeStats {
  int64_t files = 0;
  int64_t bytes = 0;
};

// Walks the tree below `root`, deleting it when `remove` is set.
TreeStats Walk(const std::wstring& root, bool remove) {
  TreeStats stats;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((root + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = root + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        TreeStats inner = Walk(path, remove);
        stats.files += inner.files;
        stats.bytes += inner.bytes;
      } else {
        ++stats.files;
        stats.bytes += (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        if (remove) DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  if (remove) RemoveDirectoryW(root.c_str());
  return stats;
}

// setup.ini and data.dat of the case in `folder`, made once and kept like the sources.
void MakePackage(const std::wstring& folder, const bench::Sources& sources) {
  const std::wstring done = folder + L".complete";
  if (platform::FileExists(done)) return;
  platform::ForceDirectories(folder);
  package::PackageDescription description;
  description.productName = L"Бенчмарк";
  description.entries = sources.entries;
  description.totalSize = sources.totalBytes;
  package::ComposeSetupIni(description, nullptr).SaveTo(folder + L"\\" + package::kSetupIniName);
  auto data = platform::FileStream::Create(folder + L"\\" + package::kDataName);
  std::vector<std::byte> buffer(1 << 20);
  for (const package::FileEntry& entry : sources.entries) {
    auto source = platform::FileStream::OpenRead(package::SourcePath(entry));
    package::CopyWhole(source, data, buffer, nullptr);
  }
  platform::TryCreateEmptyFile(done);
}

// The folder part of `path`, created unless it is the one made last.
void MakeFolderOf(const std::wstring& path, std::wstring& lastFolder) {
  std::wstring folder = path.substr(0, path.rfind(L'\\'));
  if (folder == lastFolder) return;
  CreateDirectoryW(folder.c_str(), nullptr);
  lastFolder = folder;
}

double Baseline(const std::wstring& dataPath, const std::wstring& root,
                const bench::Sources& sources) {
  bench::Stopwatch clock;
  HANDLE data = CreateFileW(dataPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  std::vector<char> buffer(package::kCopyBlockSize);
  CreateDirectoryW(root.c_str(), nullptr);
  std::wstring lastFolder = root;
  for (const package::FileEntry& entry : sources.entries) {
    const std::wstring target = root + L"\\" + entry.relativeName;
    MakeFolderOf(target, lastFolder);
    HANDLE file = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    for (int64_t left = std::stoll(entry.sizeText); left > 0;) {
      DWORD chunk = static_cast<DWORD>(std::min<int64_t>(left, package::kCopyBlockSize)), done = 0;
      ReadFile(data, buffer.data(), chunk, &done, nullptr);
      WriteFile(file, buffer.data(), chunk, &done, nullptr);
      left -= chunk;
    }
    CloseHandle(file);
  }
  CloseHandle(data);
  return clock.Seconds();
}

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

// The launcher's part from the reading of setup.ini at window creation to the completion
// state; throws what the installation throws.
double Install(const std::wstring& packageFolder, const std::wstring& root) {
  bench::Stopwatch clock;
  package::IniReader setupIni(packageFolder + L"\\" + package::kSetupIniName);
  MessageLoopView view;
  uint8_t page = 5;
  setup::Install(packageFolder, setupIni, root, page, view);
  double seconds = clock.Seconds();
  if (!view.completed) throw platform::Error(L"the installation did not complete");
  return seconds;
}

}  // namespace

int main() {
  const std::wstring work = platform::CurrentDirectory();
  for (const bench::Case& c : bench::kCases) {
    const std::wstring name(c.name, c.name + strlen(c.name));
    const bench::Sources sources = bench::MakeSources(work, c);
    // Not the build bench's output folder, which that bench empties again.
    const std::wstring packageFolder = work + L"\\install-package-" + name;
    MakePackage(packageFolder, sources);
    const std::wstring installRoot = work + L"\\install-" + name;
    const std::wstring baselineRoot = work + L"\\baseline-" + name;
    const std::wstring copyRoot = work + L"\\copy-" + name;

    // Each run starts with no output of an earlier one on disk, whose writing back would
    // slow it down; best of two, taken in turns, against a busy moment of the machine.
    auto clear = [&] {
      for (const std::wstring* root : {&installRoot, &baselineRoot, &copyRoot}) Walk(*root, true);
    };
    double seconds = 1e9, baseline = 1e9;
    TreeStats installed;
    try {
      for (int round = 0; round < 2; ++round) {
        clear();
        baseline = std::min(
            baseline, Baseline(packageFolder + L"\\" + package::kDataName, baselineRoot, sources));
        clear();
        seconds = std::min(seconds, Install(packageFolder, installRoot));
        installed = Walk(installRoot, false);
      }
    } catch (const platform::Error& e) {
      std::printf("install-error case=%s message=%s\n", c.name, e.what());
      return 1;
    }
    clear();
    double copySeconds = CopyFiles(copyRoot, sources);
    double peak = bench::PeakWorkingSetMb();
    std::printf(
        "install case=%s files=%lld bytes=%lld seconds=%.3f baseline_seconds=%.3f ratio=%.3f "
        "copyfile_seconds=%.3f peak_mb=%.1f\n",
        c.name, static_cast<long long>(installed.files), static_cast<long long>(installed.bytes),
        seconds, baseline, seconds / baseline, copySeconds, peak);
    std::fflush(stdout);
    clear();
  }
  return 0;
}
