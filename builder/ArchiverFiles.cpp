/*
 * Composes the texts that steer WinRAR: the list of files to pack, the self-extractor's script and
 * the command line that names both. Nothing is written here: the caller must store the bytes under
 * kListFileName and kCommentFileName in the output folder before starting WinRAR, since the
 * command line points there.
 */
#include "builder/ArchiverFiles.h"

#include <vector>

#include "package/AnsiText.h"
#include "package/SetupIni.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace builder {
namespace {

constexpr wchar_t kCommentHeader[] = L";Morvane Parcelo comments file for WinRAR";

// Every line ends in CR LF, the last one too.
std::string AnsiLines(const std::vector<std::wstring>& lines) {
  std::string bytes;
  for (const std::wstring& line : lines) {
    package::AppendAnsi(bytes, line);
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace

std::vector<std::wstring> ArchiveNames(const std::wstring& setupFileName) {
  // The typed name comes first, so a search in this order prefers it: "Setup" gives "Setup", then
  // "Setup.exe".
  if (platform::EndsWithText(setupFileName, L".exe")) return {setupFileName};
  return {setupFileName, setupFileName + L".exe"};
}

std::wstring QuotedIfBlank(const std::wstring& text) {
  return text.find(L' ') == std::wstring::npos ? text : L'"' + text + L'"';
}

std::string ListFileText(const ArchiverJob& job) {
  const std::wstring& prefix = job.outputPrefix;
  std::vector<std::wstring> lines{prefix + job.launcherCopyName, prefix + package::kSetupIniName,
                                  prefix + package::kDataName};
  // Lower case as the archiver has always been told; the file system finds ReadMe.txt.
  if (job.useReadMe) lines.push_back(prefix + L"readme.txt");
  if (job.useLicense) lines.push_back(prefix + L"license.txt");
  return AnsiLines(lines);
}

std::string CommentFileText(const ArchiverJob& job) {
  // Setup= holds the bare name, as the launcher is started from where the archive unpacks. Product
  // Bench of company Parcelo gives TempMode="Хотите установить Bench ?","Parcelo Bench".
  return AnsiLines({
      kCommentHeader,
      L"",
      L"Silent=1",
      L"Setup=" + QuotedIfBlank(job.launcherCopyName),
      L"TempMode=\"" + (kQuestionStart + job.productName + kQuestionEnd) + L"\",\"" +
          job.companyName + L" " + job.productName + L"\"",
  });
}

std::wstring ArchiverCommandLine(const ArchiverJob& job) {
  const std::wstring& prefix = job.outputPrefix;
  // RunArchiver relies on -df, which deletes the packed files, to tell success from failure. A
  // file name always stands between a folder's last backslash and the closing quote, so that
  // backslash cannot escape the quote.
  return L"a -df -sfx -ep1 -iicon\"" + platform::IncludeTrailingBackslash(job.startDirectory) +
         L"setup.ico\" -m5 -z\"" + prefix + kCommentFileName + L"\" " +
         QuotedIfBlank(prefix + job.setupFileName) + L" @\"" + prefix + kListFileName + L"\"";
}

}  // namespace builder
