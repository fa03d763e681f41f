// "Добавить папку" in the real builder window, rows and labels brought on screen, against a
// bare FindFirstFileW/FindNextFileW walk of the same tree.
#include <windows.h>

#include <commctrl.h>  // after windows.h, which it needs

#include <algorithm>
#include <cstdio>

#include "bench/BenchDialogs.h"
#include "bench/BenchSupport.h"
#include "builder/Create1.h"
#include "builder/Create2.h"
#include "platform/Error.h"
#include "ui/FileDrop.h"
#include "ui/MessageQueue.h"

namespace {

constexpr int kRounds = 3;

// Adds to `files` without resetting it, so the recursive calls share one total. A folder that
// cannot be searched adds nothing; the caller's comparison with the expected number then fails.
void Walk(const std::wstring& folder, int& files) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      const std::wstring name = found.cFileName;
      // A listing can hold the folder itself and its parent under these names; following them
      // would keep the recursion from ending.
      if (name != L"." && name != L"..") Walk(folder + L"\\" + name, files);
    } else {
      ++files;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

double BaselineSeconds(const std::wstring& folder, int expected) {
  bench::Stopwatch clock;
  int files = 0;
  Walk(folder, files);
  const double seconds = clock.Seconds();
  if (files != expected) throw platform::Error(L"the walk found another number of files");
  return seconds;
}

double ScanSeconds(TForm1& form, int expected) {
  // This click and the messages it leaves are dealt with before the clock starts, so their time
  // stays out of the figure.
  form.Button6.Click();
  ui::ProcessAllMessages();
  bench::Stopwatch clock;
  form.Button4.Click();
  ui::ProcessAllMessages();  // the view's row count and the labels, as the message loop shows them
  const double seconds = clock.Seconds();
  const auto rows = SendMessageW(form.ListView1.Handle(), LVM_GETITEMCOUNT, 0, 0);
  wchar_t label[64];
  GetWindowTextW(form.Label1.Handle(), label, 64);
  // The list, the view's rows and the label must all agree, so a scan that has not reached the
  // window is not counted. For 50,000 files the label is "Всего файлов: 50000", 19 characters,
  // which fits the buffer of 64.
  if (form.Files().EntryCount() != expected || rows != expected ||
      label != L"Всего файлов: " + std::to_wstring(expected))
    throw platform::Error(L"the scan listed another number of files");
  return seconds;
}

}  // namespace

int main() {
  try {
    const std::wstring here = platform::CurrentDirectory();
    const bench::Case& c = bench::kCases[2];  // 50,000 files
    const bench::Sources sources = bench::MakeSources(here, c);

    ui::Application app;
    bench::BenchDialogs dialogs;
    dialogs.folder = sources.folder;
    app.SetDialogs(dialogs);
    // Locals are destroyed in reverse order: both forms go before the OLE session ends and before
    // `dialogs`, which the application was given by name above.
    ui::OleSession ole;
    TForm1 form1(app);
    TForm2 form2(app, &form1);
    form1.SetProgressWindow(form2);
    form1.Show();
    form1.PageControl1.SetActivePage(form1.TabSheet2);

    double baseline = 1e30, scan = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      // The walk goes first in each round, so the system may already hold the folder data in
      // memory when the scan reads it; the ratio is not one of cold reads.
      baseline = std::min(baseline, BaselineSeconds(sources.folder, c.files));
      scan = std::min(scan, ScanSeconds(form1, c.files));
    }
    std::printf("scan files=%d seconds=%.3f baseline_seconds=%.3f ratio=%.2f peak_mb=%.1f\n",
                c.files, scan, baseline, scan / baseline, bench::PeakWorkingSetMb());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_scan: %s\n", error.what());
    return 1;
  }
}
