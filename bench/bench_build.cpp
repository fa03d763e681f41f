// The package build, folder and one-file kinds, against a plain block copy of the same source
// files into one file; each way of building takes turns with a baseline copy of its own.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "bench/BenchDialogs.h"
#include "bench/BenchSupport.h"
#include "builder/Build.h"
#include "builder/Create1.h"
#include "builder/Create2.h"
#include "builder/FileList.h"
#include "builder/ProjectFile.h"
#include "package/BlockCopy.h"
#include "platform/Error.h"
#include "platform/win32/Handle.h"
#include "ui/FileDrop.h"
#include "ui/MessageQueue.h"

namespace {

constexpr size_t kTemplateSize = 100000;

class SilentProgress final : public builder::ProgressDisplay {
 public:
  void Show() override {}
  void Close() override {}
  void SetPhase(std::wstring_view) override {}
  void SetFileName(std::wstring_view) override {}
  void SetTotalBar(int) override {}
  void SetFileBar(int) override {}
  void ProcessMessages() override { ui::ProcessMessages(); }
  void WaitFor(const platform::Process& program) override { program.WaitForEnd(); }
};

double BaselineSeconds(const bench::Sources& sources, const std::wstring& target) {
  bench::Stopwatch clock;
  {
    auto dest = platform::FileStream::Create(target);
    std::vector<std::byte> block(package::kCopyBlockSize);
    for (const package::FileEntry& entry : sources.entries) {
      auto source = platform::FileStream::OpenRead(package::SourcePath(entry));
      for (int64_t left = source.Size(); left > 0;) {
        const auto piece = static_cast<size_t>(std::min<int64_t>(left, block.size()));
        source.ReadBuffer(block.data(), piece);
        dest.WriteBuffer(block.data(), piece);
        left -= static_cast<int64_t>(piece);
      }
    }
  }
  const double seconds = clock.Seconds();
  platform::RemoveFile(target);
  return seconds;
}

double BuildSeconds(builder::Project project) {
  SilentProgress progress;
  bench::BenchDialogs dialogs;
  bool closed = false;
  builder::BuildHost host{
      .progress = progress, .dialogs = dialogs, .closeBuilder = [&] { closed = true; }};
  const std::wstring prefix = platform::IncludeTrailingBackslash(project.outputFolder);
  // The one file is the setup file; the folder kind's big file is data.dat.
  const std::wstring written =
      prefix + (project.oneFile ? project.setupFileName : std::wstring(package::kDataName));
  bench::Stopwatch clock;
  builder::BuildPackage(std::move(project), host);
  const double seconds = clock.Seconds();
  if (!closed) throw platform::Error(L"the build stopped: " + dialogs.last);
  platform::RemoveFile(written);
  return seconds;
}

// "OK" in the real builder window, whose file list a scan of the case's folder filled, with the
// real progress window; the window is kept open after each build.
bench::Turns WindowBuildTurns(const bench::Sources& sources, const builder::Project& fields,
                              const std::function<double()>& baseline) {
  ui::Application app;
  bench::BenchDialogs dialogs;
  dialogs.folder = sources.folder;
  app.SetDialogs(dialogs);
  ui::OleSession ole;
  TForm1 form1(app);
  TForm2 form2(app, &form1);
  form1.SetProgressWindow(form2);
  form1.OnCloseQuery = [] { return false; };
  form1.Show();
  form1.LabeledEdit1.SetText(fields.productName);
  form1.LabeledEdit2.SetText(fields.companyName);
  form1.LabeledEdit3.SetText(fields.defaultPath);
  form1.LabeledEdit5.SetText(fields.outputFolder);
  form1.Button4.Click();
  if (form1.Files().EntryCount() != static_cast<int>(sources.entries.size()))
    throw platform::Error(L"the scan listed another number of files: " + dialogs.last);

  return bench::TakeTurns(baseline, [&] {
    dialogs.last.clear();
    bench::Stopwatch clock;
    form1.Button1.Click();
    const double seconds = clock.Seconds();
    if (dialogs.last != L"Установочная программа создана")
      throw platform::Error(L"the build stopped: " + dialogs.last);
    platform::RemoveFile(platform::IncludeTrailingBackslash(fields.outputFolder) +
                         package::kDataName);
    return seconds;
  });
}

// parcelo-build.exe from its start to its end, its output redirected as a build server keeps
// it, on a project of the case's folder saved as the window saves it: the opening repeats the
// folder's scan, then the build.
bench::Turns ConsoleBuildTurns(const bench::Sources& sources, const builder::Project& fields,
                               const std::function<double()>& baseline) {
  builder::FileList list;
  builder::AddReport report;
  list.AddFolder(sources.folder, report, [] {});
  builder::ProjectFile project;
  project.productName = fields.productName;
  project.companyName = fields.companyName;
  project.defaultPath = fields.defaultPath;
  project.outputFolder = fields.outputFolder;
  project.files = list.Record();
  const std::wstring projectPath = fields.outputFolder + L".parcelo";
  builder::SaveProjectFile(projectPath, project);

  const std::wstring exe = platform::ExecutablePath();
  const std::wstring program =
      platform::FullPath(exe.substr(0, exe.find_last_of(L'\\')) + L"\\..\\dist\\parcelo-build.exe");
  std::wstring commandLine = L"\"" + program + L"\" \"" + projectPath + L"\"";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const platform::UniqueHandle log(
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
  const bench::Turns turns = bench::TakeTurns(baseline, [&] {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = log.Get();
    PROCESS_INFORMATION started{};
    bench::Stopwatch clock;
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &started))
      throw platform::Error(L"parcelo-build.exe does not start: " + program);
    WaitForSingleObject(started.hProcess, INFINITE);
    const double seconds = clock.Seconds();
    DWORD exitCode = 1;
    GetExitCodeProcess(started.hProcess, &exitCode);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    if (exitCode != 0)
      throw platform::Error(L"parcelo-build ended with " + std::to_wstring(exitCode));
    platform::RemoveFile(platform::IncludeTrailingBackslash(fields.outputFolder) +
                         package::kDataName);
    return seconds;
  });
  platform::RemoveFile(projectPath);
  return turns;
}

}  // namespace

int main() {
  try {
    const std::wstring here = platform::CurrentDirectory();
    // The one-file kind needs a launcher that ends with its image: the shipped one.
    const std::wstring exe = platform::ExecutablePath();
    const std::wstring oneFileStart = here + L"\\onefile-start";
    platform::ForceDirectories(oneFileStart);
    if (!CopyFileW(
            platform::FullPath(exe.substr(0, exe.find_last_of(L'\\')) + L"\\..\\dist\\Parcelo.dat")
                .c_str(),
            (oneFileStart + L"\\Parcelo.dat").c_str(), FALSE))
      throw platform::Error(L"no shipped Parcelo.dat beside the benchmark");
    {
      auto launcher = platform::FileStream::Create(here + L"\\Parcelo.dat");
      const std::vector<char> bytes(kTemplateSize, 'L');
      launcher.WriteBuffer(bytes.data(), bytes.size());
    }
    // The 1 GiB case last: the disk is busy with its gigabytes for a while after they are
    // deleted, which the first rounds of the next case would pay for.
    for (const bench::Case& c : {bench::kCases[1], bench::kCases[2], bench::kCases[0]}) {
      const bench::Sources sources = bench::MakeSources(here, c);
      const std::wstring name(c.name, c.name + strlen(c.name));
      builder::Project fields;
      fields.productName = L"Bench";
      fields.companyName = L"Parcelo";
      fields.defaultPath = L"C:\\Program Files\\Bench";
      fields.setupFileName = L"Setup.exe";
      fields.outputFolder = here + L"\\package-" + name;
      fields.startDirectory = here;

      const auto baseline = [&] {
        return BaselineSeconds(sources, here + L"\\baseline-" + name + L".dat");
      };
      const bench::Turns build = bench::TakeTurns(baseline, [&] {
        // The sources stand for the file list; the build gets its own copy, as from the window.
        builder::Project project = fields;
        project.entries = sources.entries;
        return BuildSeconds(std::move(project));
      });
      std::printf(
          "build case=%s files=%d bytes=%lld seconds=%.3f baseline_seconds=%.3f ratio=%.2f "
          "peak_mb=%.1f %s\n",
          c.name, c.files, static_cast<long long>(sources.totalBytes), build.measured.Median(),
          build.baseline.Median(), build.Ratio(), bench::PeakWorkingSetMb(),
          bench::SpreadFields(build).c_str());
      std::fflush(stdout);
      // The one-file kind where its goals are set, one large file and many small ones, in
      // turns with a baseline of its own rounds, so that no other build's writes fall on it.
      if (std::string_view(c.name) != "50k") {
        const bench::Turns oneFile = bench::TakeTurns(baseline, [&] {
          builder::Project project = fields;
          project.entries = sources.entries;
          project.oneFile = true;
          project.startDirectory = oneFileStart;
          return BuildSeconds(std::move(project));
        });
        std::printf(
            "build-onefile case=%s files=%d bytes=%lld seconds=%.3f baseline_seconds=%.3f "
            "ratio=%.2f peak_mb=%.1f %s\n",
            c.name, c.files, static_cast<long long>(sources.totalBytes), oneFile.measured.Median(),
            oneFile.baseline.Median(), oneFile.Ratio(), bench::PeakWorkingSetMb(),
            bench::SpreadFields(oneFile).c_str());
        std::fflush(stdout);
      }
      if (std::string_view(c.name) != "20k") continue;
      const bench::Turns window = WindowBuildTurns(sources, fields, baseline);
      std::printf(
          "build-window case=%s files=%d seconds=%.3f baseline_seconds=%.3f ratio=%.2f %s\n",
          c.name, c.files, window.measured.Median(), window.baseline.Median(), window.Ratio(),
          bench::SpreadFields(window).c_str());
      std::fflush(stdout);
      const bench::Turns console = ConsoleBuildTurns(sources, fields, baseline);
      std::printf(
          "build-console case=%s files=%d seconds=%.3f baseline_seconds=%.3f ratio=%.2f %s\n",
          c.name, c.files, console.measured.Median(), console.baseline.Median(), console.Ratio(),
          bench::SpreadFields(console).c_str());
      std::fflush(stdout);
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_build: %s\n", error.what());
    return 1;
  }
}
