#include "builder/Build.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "builder/ArchiverFiles.h"
#include "builder/OneFileBuild.h"
#include "builder/PackageParts.h"
#include "builder/WindowsNames.h"
#include "package/AnsiText.h"
#include "package/SetupIni.h"
#include "package/TextFile.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace builder {
namespace {

using platform::IsPathSeparator;
using platform::SameText;
using platform::StartsWithDrive;

constexpr wchar_t kErrorCaption[] = L"Ошибка!";
constexpr wchar_t kNoRoom[] =
    L"Ни на одном из ваших дисков нет достаточного\rсвободного места для создания установки";
// Its first letter is the Latin "C" (U+0043), as the program has always shown it.
constexpr wchar_t kWritingIni[] = L"Cоздание файла INI...";
constexpr wchar_t kBuilt[] = L"Установочная программа создана";

constexpr wchar_t kTemplateName[] = L"Parcelo.dat";
constexpr wchar_t kArchiverCopyMark[] = L"_";

// The first check of the project that fails, in the order the author meets them.
const wchar_t* ProjectProblem(const Project& project) {
  if (project.archiverMode && !platform::FileExists(project.archiverPath))
    return L"Неправильно указана папка с программой WinRAR";
  if (project.productName.empty()) return L"Не введено название продукта";
  if (project.companyName.empty()) return L"Не введено название фирмы";
  if (project.defaultPath.empty()) return L"Не введен путь по умолчанию";
  if (project.setupFileName.empty()) return L"Не введено имя файла установки";
  if (project.outputFolder.empty()) return L"Не введена папка сохранения инсталятора";
  if (project.entries.empty()) return L"Не выбран ни один файл для установки";
  return nullptr;
}

// The setup file is written into the output folder under its bare name; a path or a device
// would put it elsewhere or nowhere while the build announced success.
std::optional<std::wstring> SetupNameProblem(const std::wstring& name) {
  if (name.find_first_of(L"\\/:") == std::wstring::npos && name != L"." && name != L".." &&
      !IsDeviceName(name))
    return std::nullopt;
  return L"Имя файла установки \"" + name +
         L"\" нельзя использовать: введите только имя файла, без папки, например Setup.exe";
}

// A name that the self-extractor's script would take apart or cut short.
bool UnfitForScript(std::wstring_view name) {
  return std::ranges::any_of(name, [](wchar_t c) { return c == L'"' || c < L' ' || c == 0x7F; });
}

// What WinRAR is handed must be writable into its list and comment files, and survive in the
// self-extractor's script as a quoted text.
std::optional<std::wstring> ArchiverProblem(const Project& project, const std::wstring& prefix) {
  if (UnfitForScript(project.productName))
    return L"Название продукта не должно содержать кавычек и управляющих символов: "
           L"SFX - RAR архив не сможет его показать";
  if (UnfitForScript(project.companyName))
    return L"Название фирмы не должно содержать кавычек и управляющих символов: "
           L"SFX - RAR архив не сможет его показать";
  const std::wstring codePage =
      L"кодовой странице Windows " + std::to_wstring(package::CodePageNumber());
  if (!package::HasAnsiForm(kQuestionStart))
    return L"В " + codePage +
           L" нет русских букв, которыми SFX - RAR архив спрашивает об установке. Создайте "
           L"установку без SFX - RAR архива";
  // The product and company names are checked with the other texts of the package.
  const std::pair<const wchar_t*, const std::wstring*> names[] = {
      {L"В имени файла установки", &project.setupFileName},
      {L"В папке сохранения инсталятора", &prefix},
  };
  for (const auto& [where, name] : names) {
    if (!package::HasAnsiForm(*name))
      return std::wstring(where) + L" \"" + *name + L"\" есть знаки, которых нет в " + codePage +
             L". Такой текст нельзя записать в файлы для WinRAR";
  }
  return std::nullopt;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return SameText(platform::FullPath(a), platform::FullPath(b));
}

// Asked for every entry: a plain search from the end, where find_last_of would look each
// character up in its set.
std::wstring_view NamePart(std::wstring_view path) {
  const auto separator = std::find_if(path.rbegin(), path.rend(), platform::IsPathSeparator);
  return path.substr(static_cast<size_t>(path.rend() - separator));
}

// Files of the output folder that the build writes, or that the archiver step writes and
// removes, apart from the setup file.
std::vector<std::wstring> PackageFileNames(const Project& project) {
  if (project.oneFile) return {};
  std::vector<std::wstring> names{package::kSetupIniName, package::kDataName};
  if (project.useReadMe || project.archiverMode) names.emplace_back(package::kReadMeName);
  if (project.useLicense || project.archiverMode) names.emplace_back(package::kLicenseName);
  if (project.archiverMode) {
    names.emplace_back(kListFileName);
    names.emplace_back(kCommentFileName);
  }
  return names;
}

std::wstring TemplatePath(const Project& project) {
  return platform::IncludeTrailingBackslash(project.startDirectory) + kTemplateName;
}

// The build replaces the files of its output folder: none of them may be one of the files
// to pack, which would be lost, nor may the setup file take the place of a package file.
std::optional<std::wstring> OverwriteProblem(const Project& project, const std::wstring& prefix,
                                             const std::wstring& launcherCopyName) {
  std::vector<std::wstring> setupFiles{prefix + launcherCopyName};
  if (project.archiverMode) {
    for (const std::wstring& name : ArchiveNames(project.setupFileName))
      setupFiles.push_back(prefix + name);
  }
  std::vector<std::wstring> written;
  for (const std::wstring& name : PackageFileNames(project)) {
    written.push_back(prefix + name);
    for (const std::wstring& setupFile : setupFiles) {
      if (SamePath(setupFile, written.back()))
        return L"Имя файла установки \"" + project.setupFileName +
               L"\" совпадает с именем файла установочного пакета " + name;
    }
  }
  written.insert(written.end(), setupFiles.begin(), setupFiles.end());
  // The one setup file would take the place of the launcher it starts with.
  if (project.oneFile && SamePath(setupFiles.front(), TemplatePath(project)))
    return L"Файл установки \"" + setupFiles.front() +
           L"\" заменил бы шаблон программы установки. Выберите другое имя или другую папку";
  for (const package::FileEntry& entry : project.entries) {
    const std::wstring_view name = NamePart(entry.relativeName);
    for (const std::wstring& target : written) {
      // The names first: resolving a full path for every entry would cost more.
      if (SameText(name, NamePart(target)) && SamePath(package::SourcePath(entry), target))
        return L"Файл \"" + package::SourcePath(entry) +
               L"\" из списка был бы заменён файлом установки. Выберите другую папку для "
               L"установочной программы";
    }
  }
  return std::nullopt;
}

// "C:" of C:\Tools, "\\server\share" of \\server\share\Tools; nothing of /home/tools, which
// has one root for all its paths.
std::wstring RootOf(const std::wstring& path) {
  if (StartsWithDrive(path)) return path.substr(0, 2);
  if (path.size() < 2 || !IsPathSeparator(path[1])) return {};
  const size_t share = path.find_first_of(L"\\/", 2);
  return path.substr(0,
                     share == std::wstring::npos ? share : path.find_first_of(L"\\/", share + 1));
}

// Writes one package; every step leaves its files in place when a later one throws.
class PackageWriter {
 public:
  PackageWriter(const Project& project, const std::wstring& outputPrefix,
                const std::wstring& launcherCopyName, ProgressDisplay& progress)
      : project_(project),
        prefix_(outputPrefix),
        launcherCopyName_(launcherCopyName),
        progress_(progress),
        buffer_(std::make_unique_for_overwrite<std::byte[]>(kCopyBufferSize)) {}

  void WriteSetupIni(int64_t totalSize) {
    const std::wstring path = prefix_ + package::kSetupIniName;
    // Neither outcome is examined: a folder or file that could not be made fails the save.
    platform::ForceDirectories(prefix_);
    platform::TryCreateEmptyFile(path);
    ComposeProjectIni(project_, totalSize, progress_).SaveTo(path);
  }

  void WriteData(int64_t totalSize) {
    auto data = platform::FileStream::Create(prefix_ + package::kDataName);
    CopyPayload(project_.entries, totalSize, data, Buffer(), progress_);
  }

  void WriteTextPages() {
    if (project_.useReadMe)
      package::SaveLines(prefix_ + package::kReadMeName, project_.readMe.lines);
    if (project_.useLicense)
      package::SaveLines(prefix_ + package::kLicenseName, project_.license.lines);
  }

  // Byte for byte; a template that does not fit the buffer goes through it in pieces.
  void CopyLauncher() {
    // Other builds and the author's tools may read the template at the same time.
    auto source =
        platform::FileStream::OpenRead(TemplatePath(project_), platform::Sharing::ShareRead);
    auto copy = platform::FileStream::Create(prefix_ + launcherCopyName_);
    for (int64_t left = source.Size(); left > 0;) {
      const auto piece = static_cast<size_t>(std::min<int64_t>(left, kCopyBufferSize));
      source.ReadBuffer(buffer_.get(), piece);
      copy.WriteBuffer(buffer_.get(), piece);
      left -= static_cast<int64_t>(piece);
    }
  }

 private:
  std::span<std::byte> Buffer() { return {buffer_.get(), kCopyBufferSize}; }

  const Project& project_;
  const std::wstring& prefix_;
  const std::wstring& launcherCopyName_;
  ProgressDisplay& progress_;
  std::unique_ptr<std::byte[]> buffer_;
};

// The template, which other builds may read at the same time.
std::vector<std::byte> ReadWhole(const std::wstring& path) {
  auto file = platform::FileStream::OpenRead(path, platform::Sharing::ShareRead);
  std::vector<std::byte> bytes(static_cast<size_t>(file.Size()));
  file.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

// The one setup file, from the same setup.ini and texts as the folder package's, in UTF-8:
// it reads right whatever the end user's code page.
void WriteOneFilePackage(const Project& project, std::span<const std::byte> launcher,
                         const std::wstring& outputPrefix, int64_t totalSize,
                         ProgressDisplay& progress) {
  constexpr auto kUtf8 = package::TextEncoding::kUtf8;
  platform::ForceDirectories(outputPrefix);
  const package::IniWriter setupIni = ComposeProjectIni(project, totalSize, progress, kUtf8);
  const std::string readMe =
      project.useReadMe ? package::LinesText(project.readMe.lines, kUtf8) : "";
  const std::string license =
      project.useLicense ? package::LinesText(project.license.lines, kUtf8) : "";
  WriteOneFile(
      outputPrefix + project.setupFileName,
      {.launcher = launcher,
       .setupIni = setupIni.Bytes(),
       .readMe = project.useReadMe ? std::optional<std::string_view>(readMe) : std::nullopt,
       .license = project.useLicense ? std::optional<std::string_view>(license) : std::nullopt,
       .entries = project.entries},
      progress);
}

}  // namespace

SourceChangedError::SourceChangedError(std::wstring_view path, int64_t listedSize,
                                       int64_t actualSize)
    : Error(L"Файл \"" + std::wstring(path) +
            L"\" изменился после добавления в список: размер в списке " +
            std::to_wstring(listedSize) + L" байт, сейчас " + std::to_wstring(actualSize) +
            L" байт") {}

std::wstring LauncherCopyName(const Project& project) {
  return project.archiverMode ? kArchiverCopyMark + project.setupFileName : project.setupFileName;
}

std::wstring OutputPrefix(const std::wstring& outputFolder, const std::wstring& startDirectory) {
  const std::wstring& folder = outputFolder;
  // "C:" is that drive's root, not its current folder.
  if (StartsWithDrive(folder) && folder.size() == 2) return folder + L"\\";
  const bool rooted = !folder.empty() && IsPathSeparator(folder[0]);
  const bool typedInFull =
      (StartsWithDrive(folder) && folder.size() > 2 && IsPathSeparator(folder[2])) ||
      (rooted && folder.size() > 1 && IsPathSeparator(folder[1]));
  if (typedInFull) return platform::IncludeTrailingBackslash(folder);
  std::wstring joined;
  if (rooted) {
    joined = RootOf(startDirectory) + folder;
  } else if (StartsWithDrive(folder) && !SameText(RootOf(folder), RootOf(startDirectory))) {
    joined = folder;  // "D:Setups" on another drive: below that drive's current folder
  } else {
    joined = platform::IncludeTrailingBackslash(startDirectory) +
             (StartsWithDrive(folder) ? folder.substr(2) : folder);
  }
  return platform::IncludeTrailingBackslash(platform::FullPath(joined));
}

BuildOutcome BuildPackage(Project project, BuildHost& host) {
  if (project.oneFile && project.archiverMode)
    throw platform::Error(L"Один файл установки и SFX - RAR архив выбраны вместе");
  const std::wstring launcherCopyName = LauncherCopyName(project);
  if (const wchar_t* problem = ProjectProblem(project)) {
    host.dialogs.ShowMessageBox(problem, kErrorCaption, kBoxOk | kBoxIconStop);
    return BuildOutcome::kRefused;
  }
  const std::wstring outputPrefix = OutputPrefix(project.outputFolder, project.startDirectory);
  std::optional<std::wstring> problem = SetupNameProblem(project.setupFileName);
  // Every text and row is judged here, before anything is written: the add keeps what any
  // kind could hold.
  if (!problem) problem = TextProblem(project);
  if (!problem) problem = OverwriteProblem(project, outputPrefix, launcherCopyName);
  const int64_t totalSize = TotalSize(project.entries);
  // The launcher is read first: the one setup file starts with it.
  std::vector<std::byte> launcher;
  if (!problem && project.oneFile) {
    problem = OneFileSizeProblem(totalSize);
    if (!problem) {
      launcher = ReadWhole(TemplatePath(project));
      problem = OneFileLauncherProblem(launcher, TemplatePath(project));
    }
  }
  if (problem) {
    host.dialogs.ShowMessageBox(*problem, kErrorCaption, kBoxOk | kBoxIconStop);
    return BuildOutcome::kRefused;
  }
  if (project.archiverMode) {
    if (auto archiverProblem = ArchiverProblem(project, outputPrefix)) {
      host.dialogs.ShowMessageBox(*archiverProblem, kErrorCaption, kBoxOk | kBoxIconStop);
      return BuildOutcome::kRefused;
    }
    // Without the step the loose launcher copy would be announced as the setup file.
    if (!host.runArchiver) throw platform::Error(L"Шаг WinRAR не подключён к сборке");
  }

  host.progress.ProcessMessages();
  // The drive with the most room stands for all: the output folder's own is not asked.
  if (totalSize > host.drives.FreeSpace(MostFreeDrive(host.drives))) {
    host.dialogs.ShowMessage(kNoRoom);
    return BuildOutcome::kNoRoom;
  }

  host.progress.Show();
  host.progress.SetPhase(kWritingIni);
  if (project.oneFile) {
    WriteOneFilePackage(project, launcher, outputPrefix, totalSize, host.progress);
  } else {
    PackageWriter writer(project, outputPrefix, launcherCopyName, host.progress);
    writer.WriteSetupIni(totalSize);
    writer.WriteData(totalSize);
    writer.WriteTextPages();
    writer.CopyLauncher();
  }
  std::wstring built = kBuilt;
  if (project.archiverMode) {
    const std::wstring archive =
        host.runArchiver(ArchiverJob{.outputPrefix = outputPrefix,
                                     .launcherCopyName = launcherCopyName,
                                     .setupFileName = project.setupFileName,
                                     .productName = project.productName,
                                     .companyName = project.companyName,
                                     .useReadMe = project.useReadMe,
                                     .useLicense = project.useLicense,
                                     .archiverPath = project.archiverPath,
                                     .startDirectory = project.startDirectory},
                         host.progress);
    if (archive != project.setupFileName)
      built += L"\rWinRAR сохранил её под именем \"" + outputPrefix + archive + L"\"";
  }
  host.progress.Close();
  host.dialogs.ShowMessage(built);
  if (host.closeBuilder) host.closeBuilder();
  return BuildOutcome::kBuilt;
}

}  // namespace builder
