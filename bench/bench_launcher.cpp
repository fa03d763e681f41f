// The shipped launcher, Parcelo.dat, as the end user meets it: its start in a package folder,
// and as a one-file setup file of 1 GiB, until page 1 is on screen, against a bare window of
// ours; the installation of the 1 GiB one-file setup file through its real window,
// "Установить" to "Готово", with a warm cache; and that of the 20,000-file case, from the
// folder package and from the one-file setup file; each against the bare cut of the same
// data.dat.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/InstallCases.h"
#include "package/SetupIni.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "tests/support/OneFileSetup.h"

namespace {

constexpr DWORD kTimeoutMs = 600000;
// Starts of each program; odd, so that the median is one of them.
constexpr int kStarts = 21;

// A file beside the benchmark's own build output, as ..\dist\Parcelo.dat.
std::wstring BesideBench(const std::wstring& relative) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  return path.substr(0, path.rfind(L'\\') + 1) + relative;
}

class Process {
 public:
  Process(const std::wstring& exe, const std::wstring& folder) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &info_))
      throw platform::Error(L"cannot start " + exe);
  }
  ~Process() {
    if (WaitForSingleObject(info_.hProcess, 10000) != WAIT_OBJECT_0)
      TerminateProcess(info_.hProcess, 1);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  DWORD Id() const { return info_.dwProcessId; }

 private:
  PROCESS_INFORMATION info_{};
};

std::wstring TextOf(HWND window) {
  // For another process's control this reads the text the window holds, sending nothing.
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

struct Search {
  DWORD process;
  const wchar_t* text;
  HWND found = nullptr;
};

HWND VisibleWindowOf(DWORD process) {
  Search search{process, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s.process || !IsWindowVisible(window)) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND ChildWithText(HWND parent, const wchar_t* text) {
  Search search{0, text};
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if (TextOf(window) != s.text) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The folder edit of page 4, the one edit shown there.
HWND VisibleEdit(HWND parent) {
  Search search{0, nullptr};
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM data) -> BOOL {
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (lstrcmpiW(className, L"Edit") != 0 || !IsWindowVisible(window)) return TRUE;
        reinterpret_cast<Search*>(data)->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

template <class Condition>
void WaitFor(Condition condition, const char* what) {
  const ULONGLONG start = GetTickCount64();
  while (!condition()) {
    if (GetTickCount64() - start > kTimeoutMs)
      throw platform::Error(L"timed out waiting for " + std::wstring(what, what + strlen(what)));
    Sleep(1);
  }
}

// The launcher's page 1: its window shown with Next enabled.
HWND WaitForPageOne(DWORD process) {
  HWND window = nullptr;
  WaitFor(
      [&] {
        window = VisibleWindowOf(process);
        HWND next = window ? ChildWithText(window, L"Далее >") : nullptr;
        return next && IsWindowVisible(next) && IsWindowEnabled(next);
      },
      "page 1");
  return window;
}

void Click(HWND button) {
  SendMessageW(button, BM_CLICK, 0, 0);
}

// From the start until the program's window is on screen, polled the same way for both
// programs; the launcher builds page 1 before it shows its window, so that is page 1.
double StartSeconds(const std::wstring& exe, const std::wstring& folder, bool launcher) {
  bench::Stopwatch clock;
  Process process(exe, folder);
  HWND window = nullptr;
  WaitFor([&] { return (window = VisibleWindowOf(process.Id())) != nullptr; }, "the window");
  const double seconds = clock.Seconds();
  if (launcher) WaitForPageOne(process.Id());
  PostMessageW(window, WM_CLOSE, 0, 0);
  return seconds;
}

// "Установить" to "Готово" through the launcher's window.
double InstallThroughWindow(const std::wstring& launcher, const std::wstring& packageFolder,
                            const std::wstring& target) {
  Process process(launcher, packageFolder);
  HWND window = WaitForPageOne(process.Id());
  HWND next = ChildWithText(window, L"Далее >");
  Click(next);
  HWND edit = nullptr;
  WaitFor([&] { return (edit = VisibleEdit(window)) != nullptr; }, "page 4");
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()));
  Click(next);
  WaitFor([&] { return TextOf(next) == L"Установить"; }, "page 5");
  HWND cancel = ChildWithText(window, L"Отмена");
  bench::Stopwatch clock;
  PostMessageW(next, BM_CLICK, 0, 0);
  WaitFor([&] { return TextOf(cancel) == L"Готово" && IsWindowEnabled(cancel); }, "Готово");
  const double seconds = clock.Seconds();
  PostMessageW(cancel, BM_CLICK, 0, 0);
  return seconds;
}

// Starts of `exe` in `folder` against the bare window's, alternating: a busy moment of the
// machine falls on both alike. Both are warmed up once first (the first start of any program
// pays for the disk and the prefix).
void PrintStarts(const char* what, const std::wstring& exe, const std::wstring& folder,
                 const std::wstring& bare, int64_t bytes) {
  StartSeconds(exe, folder, true);
  StartSeconds(bare, folder, false);
  bench::Spread start, baselineStart;
  for (int round = 0; round < kStarts; ++round) {
    start.Add(StartSeconds(exe, folder, true));
    baselineStart.Add(StartSeconds(bare, folder, false));
  }
  std::printf(
      "%s bytes=%lld starts=%d start_median=%.4f start_min=%.4f start_max=%.4f "
      "baseline_median=%.4f baseline_min=%.4f baseline_max=%.4f ratio=%.3f\n",
      what, static_cast<long long>(bytes), kStarts, start.Median(), start.Min(), start.Max(),
      baselineStart.Median(), baselineStart.Min(), baselineStart.Max(),
      start.Median() / baselineStart.Median());
  std::fflush(stdout);
}

// A one-file setup file of the launcher and a folder package, made anew: the launcher changes
// from build to build.
void MakeOneFile(const std::wstring& launcher, const std::wstring& packageFolder,
                 const std::wstring& setupFile) {
  platform::ForceDirectories(setupFile.substr(0, setupFile.rfind(L'\\')));
  testsupport::MakeOneFileSetup(launcher, packageFolder, setupFile);
}

}  // namespace

int main() {
  const std::wstring work = platform::CurrentDirectory();
  const std::wstring shipped = BesideBench(L"..\\dist\\Parcelo.dat");
  const std::wstring bare = BesideBench(L"..\\tools\\empty_window.exe");
  try {
    // A package as authors make them: a few files and the welcome page.
    const bench::Case small{"launcher", 3, 4096};
    const bench::Sources smallSources = bench::MakeSources(work, small);
    const std::wstring smallPackage = work + L"\\launcher-package";
    bench::MakePackage(smallPackage, smallSources);
    CopyFileW(shipped.c_str(), (smallPackage + L"\\Setup.exe").c_str(), FALSE);

    const auto bytes = static_cast<long long>(platform::FileStream::OpenRead(shipped).Size());
    PrintStarts("launcher", smallPackage + L"\\Setup.exe", smallPackage, bare, bytes);

    // The 1 GiB case as one setup file, started from an empty download folder.
    const bench::Case& large = bench::kCases[0];
    const std::wstring largePackage = work + L"\\install-package-1g";
    const bench::Sources largeSources = bench::MakeSources(work, large);
    bench::MakePackage(largePackage, largeSources);
    const std::wstring download = work + L"\\launcher-onefile-1g";
    const std::wstring largeSetup = download + L"\\Setup.exe";
    MakeOneFile(shipped, largePackage, largeSetup);
    // Closed again before the starts, which it would keep out.
    const int64_t largeBytes = platform::FileStream::OpenRead(largeSetup).Size();
    PrintStarts("launcher-onefile case=1g", largeSetup, download, bare, largeBytes);

    // Its installation, whose every entry is checked before the first file is written.
    {
      const std::wstring root = work + L"\\install-window-1g";
      const std::wstring baselineRoot = work + L"\\baseline-window-1g";
      const bench::Turns turns = bench::TakeTurns(
          [&] {
            bench::Walk(baselineRoot, true);
            const double seconds = bench::Baseline(largePackage + L"\\" + package::kDataName,
                                                   baselineRoot, largeSources);
            bench::Walk(baselineRoot, true);
            return seconds;
          },
          [&] {
            bench::Walk(root, true);
            const double seconds = InstallThroughWindow(largeSetup, download, root);
            const bench::TreeStats installed = bench::Walk(root, true);
            if (installed.bytes != large.fileSize)
              throw platform::Error(L"the 1 GiB installation is incomplete");
            return seconds;
          },
          3);
      std::printf(
          "install-window-onefile case=%s files=%d seconds=%.3f seconds_min=%.3f "
          "baseline_seconds=%.3f baseline_min=%.3f ratio=%.3f\n",
          large.name, large.files, turns.measured.Median(), turns.measured.Min(),
          turns.baseline.Median(), turns.baseline.Min(), turns.Ratio());
      std::fflush(stdout);
    }

    const bench::Case& c = bench::kCases[1];  // 20k
    const bench::Sources sources = bench::MakeSources(work, c);
    const std::wstring packageFolder = work + L"\\install-package-20k";
    bench::MakePackage(packageFolder, sources);
    CopyFileW(shipped.c_str(), (packageFolder + L"\\Setup.exe").c_str(), FALSE);
    const std::wstring installRoot = work + L"\\install-window-20k";
    const std::wstring baselineRoot = work + L"\\baseline-window-20k";
    double seconds = 1e9, baseline = 1e9;
    bench::TreeStats installed;
    for (int round = 0; round < 2; ++round) {
      bench::Walk(baselineRoot, true);
      baseline = std::min(baseline, bench::Baseline(packageFolder + L"\\" + package::kDataName,
                                                    baselineRoot, sources));
      bench::Walk(baselineRoot, true);
      bench::Walk(installRoot, true);
      seconds = std::min(seconds, InstallThroughWindow(packageFolder + L"\\Setup.exe",
                                                       packageFolder, installRoot));
      installed = bench::Walk(installRoot, false);
    }
    bench::Walk(installRoot, true);
    std::printf("install-window case=%s files=%lld seconds=%.3f baseline_seconds=%.3f ratio=%.3f\n",
                c.name, static_cast<long long>(installed.files), seconds, baseline,
                seconds / baseline);
    std::fflush(stdout);

    // The same package as one setup file, against the same bare cut.
    const std::wstring oneFileDownload = work + L"\\launcher-onefile-20k";
    const std::wstring oneFileSetup = oneFileDownload + L"\\Setup.exe";
    MakeOneFile(shipped, packageFolder, oneFileSetup);
    seconds = 1e9;
    for (int round = 0; round < 2; ++round) {
      bench::Walk(installRoot, true);
      seconds = std::min(seconds, InstallThroughWindow(oneFileSetup, oneFileDownload, installRoot));
      installed = bench::Walk(installRoot, false);
    }
    bench::Walk(installRoot, true);
    std::printf(
        "install-window-onefile case=%s files=%lld seconds=%.3f baseline_seconds=%.3f "
        "ratio=%.3f\n",
        c.name, static_cast<long long>(installed.files), seconds, baseline, seconds / baseline);
  } catch (const platform::Error& e) {
    std::printf("launcher-error message=%s\n", e.what());
    return 1;
  }
  return 0;
}
