/*
 * Finds WinRAR through its registered open command and runs it to turn a written package into one
 * self-extracting archive. FindArchiver asks the replaceable registry and cuts the program's path
 * out of the command; RunArchiver gets such a path back inside the job. It writes the list and
 * comment files, waits for the process, then removes them. Success is judged by what lies in the
 * output folder, while the exit code serves only the error text.
 */
#include "builder/Archiver.h"

#include <algorithm>
#include <vector>

#include "builder/ArchiverFiles.h"
#include "package/SetupIni.h"
#include "platform/Error.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Text.h"

namespace builder {
namespace {

using platform::IsBlank;
using platform::Trimmed;

constexpr wchar_t kOpenCommandKey[] = L"software\\classes\\winrar\\shell\\open\\command";
constexpr wchar_t kArchiverName[] = L"WinRAR.exe";
constexpr wchar_t kStarting[] = L"Запускается WinRAR...";

class MachineArchiverRegistry : public ArchiverRegistry {
 public:
  std::optional<std::wstring> OpenCommand() const override {
    return platform::ReadMachineDefaultValue(kOpenCommandKey);
  }
};

// Where the first ".exe" (any case) that ends a word stops, or npos.
size_t EndOfProgram(std::wstring_view text) {
  // Lets an unquoted path hold blanks: C:\Program Files\WinRAR\WinRAR.exe %1 is cut after ".exe",
  // not after "C:\Program". In C:\a.exe.old\WinRAR.exe the first ".exe" is followed by a dot and
  // is passed over.
  constexpr std::wstring_view kExe = L".exe";
  for (size_t at = 0; at + kExe.size() <= text.size(); ++at) {
    const size_t end = at + kExe.size();
    if (platform::SameText(text.substr(at, kExe.size()), kExe) &&
        (end == text.size() || IsBlank(text[end])))
      return end;
  }
  return std::wstring_view::npos;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  auto file = platform::FileStream::Create(path);
  file.WriteBuffer(bytes.data(), bytes.size());
}

std::wstring NotMadeMessage(const ArchiverJob& job, uint32_t exitCode) {
  std::wstring text = L"WinRAR не создал архив \"" + job.outputPrefix + job.setupFileName +
                      L"\" (код завершения " + std::to_wstring(exitCode) + L")";
  // The launcher copy stands for the whole package here: while it is still there, the user is told
  // where to find the files.
  if (platform::FileExists(job.outputPrefix + job.launcherCopyName))
    text += L".\rУстановочный пакет остался в папке \"" + job.outputPrefix + L"\"";
  return text;
}

}  // namespace

const ArchiverRegistry& SystemArchiverRegistry() {
  static const MachineArchiverRegistry registry;
  return registry;
}

ArchiverLocation FindArchiver(const ArchiverRegistry& registry) {
  const std::optional<std::wstring> command = registry.OpenCommand();
  if (!command) return {};
  // An empty command still counts as found, with an empty path; only a missing key gives found =
  // false.
  return {.found = true, .path = ArchiverPathFromCommand(*command)};
}

void WarnArchiverNotFound(DialogService& dialogs) {
  dialogs.ShowMessageBox(L"Программа WinRAR не найдена на вашем компьютере", L"Внимание!",
                         kBoxOk | kBoxIconWarning);
}

std::wstring ArchiverPathFromCommand(std::wstring_view command) {
  std::wstring_view text = Trimmed(command);
  if (!text.empty() && text.front() == L'"') {
    text.remove_prefix(1);
    // Without a closing quote find returns npos, and substr keeps the whole rest.
    text = text.substr(0, text.find(L'"'));
  } else if (const size_t end = EndOfProgram(text); end != std::wstring_view::npos) {
    text = text.substr(0, end);
  }
  return std::wstring(Trimmed(text));
}

std::wstring RunArchiver(const ArchiverJob& job, ProgressDisplay& progress) {
  progress.SetFileName(L"");
  progress.SetPhase(kStarting);
  progress.ProcessMessages();

  const std::wstring& prefix = job.outputPrefix;
  // WinRAR would add the package to an archive of an earlier build.
  const std::vector<std::wstring> archiveNames = ArchiveNames(job.setupFileName);
  // With every possible name cleared first, an archive found after the run must come from it.
  for (const std::wstring& name : archiveNames) platform::DeleteFileIfExists(prefix + name);
  WriteBytes(prefix + kListFileName, ListFileText(job));
  WriteBytes(prefix + kCommentFileName, CommentFileText(job));

  // By its full path, so that no other WinRAR.exe on the search path is started.
  const std::wstring folder = platform::FolderOf(platform::FullPath(job.archiverPath));
  // Only the folder of job.archiverPath is used; the file name in it gives way to kArchiverName.
  const platform::Process archiver =
      platform::ShellOpen(folder + kArchiverName, ArchiverCommandLine(job), folder);
  progress.WaitFor(archiver);
  // The exit code is final only once the process has ended, so it is read after the wait.
  const uint32_t exitCode = archiver.ExitCode();

  // Both working files go before the result is examined, so a failed archive does not leave them
  // behind.
  platform::RemoveFile(prefix + kCommentFileName);
  platform::RemoveFile(prefix + kListFileName);
  const auto archive = std::ranges::find_if(
      archiveNames, [&](const std::wstring& name) { return platform::FileExists(prefix + name); });
  // The -df switch makes WinRAR delete what it has packed. A launcher copy still present therefore
  // means failure, even beside an archive.
  if (platform::FileExists(prefix + job.launcherCopyName) || archive == archiveNames.end())
    throw platform::Error(NotMadeMessage(job, exitCode));
  // Reached only on success; after a failure the texts stay with the rest of the package.
  platform::RemoveFile(prefix + package::kReadMeName);
  platform::RemoveFile(prefix + package::kLicenseName);
  return *archive;
}

}  // namespace builder
