#include "setup/Install.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <unordered_set>

#include "package/BlockCopy.h"
#include "package/Convert.h"
#include "package/Crc32c.h"
#include "package/SetupIni.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "setup/FileWriters.h"
#include "setup/InstallFolder.h"
#include "setup/OwnPackage.h"
#include "setup/WriterFactory.h"

namespace setup {
namespace {

namespace ini = package::ini;

constexpr wchar_t kInstallingText[] = L"Установка программы...";
constexpr wchar_t kCheckingText[] = L"Проверка файла установки...";
constexpr wchar_t kDoneCaption[] = L"Готово";
constexpr wchar_t kCompletedText[] = L"Установка завершена, нажмите \"Готово\" для выхода.";

std::wstring NameOf(const package::IniReader& setupIni, int64_t entry) {
  return setupIni.ReadString(ini::kFiles, ini::FileNameKey(static_cast<int32_t>(entry)),
                             ini::kDefaultFileName);
}

int32_t ReadInteger(const package::IniReader& setupIni, std::wstring_view section,
                    std::wstring_view key, std::wstring_view defaultValue) {
  return package::StrToInt(setupIni.ReadString(section, key, defaultValue));
}

// Creates the folders on the way to the targets, asking the system about each folder at
// most once in a run.
class FolderMaker {
 public:
  void MakeFolderOf(std::wstring_view target) {
    size_t cut = target.find_last_of(L"\\/");
    if (cut == std::wstring_view::npos) return;
    std::wstring folder(target.substr(0, cut + 1));
    if (known_.contains(folder)) return;
    // A level that cannot be created is left to the target's create, which then fails.
    if (!platform::ForceDirectories(folder)) return;
    // Every level on the way exists now as well.
    while (known_.insert(folder).second && folder.size() > 1) {
      size_t up = folder.find_last_of(L"\\/", folder.size() - 2);
      if (up == std::wstring::npos) break;
      folder.resize(up + 1);
    }
  }

 private:
  std::unordered_set<std::wstring> known_;
};

// Thrown on the window's thread once a writer has failed, whose error is then the one reported.
struct WriterFailed {};

void CheckWriters(const FileWriters& writers) {
  if (writers.Failed()) throw WriterFailed{};
}

// `status` above the bars: a one-file package's check comes first.
void ShowRunning(InstallView& view, const wchar_t* status = kInstallingText) {
  view.SetVisible(Control::GroupBox1, false);
  view.SetVisible(Control::Button2, false);
  view.SetVisible(Control::Button3, false);
  view.SetEnabled(Control::Button4, false);
  view.SetVisible(Control::ProgressBar1, true);
  view.SetVisible(Control::ProgressBar2, true);
  view.SetVisible(Control::Label2, true);
  view.SetVisible(Control::Label4, true);
  view.SetText(Control::Label2, status);
}

void ShowCompleted(InstallView& view) {
  view.SetVisible(Control::ProgressBar1, false);
  view.SetVisible(Control::ProgressBar2, false);
  view.SetVisible(Control::Label2, false);
  view.SetVisible(Control::Label4, false);
  view.SetText(Control::Button4, kDoneCaption);
  view.SetEnabled(Control::Button4, true);
  view.SetText(Control::Label1, kCompletedText);
}

}  // namespace

DamagedPackageError::DamagedPackageError(std::wstring_view dataPath)
    : Error(L"Пакет установки поврежден: файл \"" + std::wstring(dataPath) +
            L"\" не соответствует описанию в setup.ini.") {}

namespace {

// Read at a time by the check of a one-file package: few calls of the system for 1 GiB, and
// the window serviced about every millisecond.
constexpr size_t kCheckPiece = size_t{1} << 20;

// The first bar's steps while the data part is checked: under Wine each move of a bar repaints
// it at once, which for steps of 1 would cost as much as the check of 1 GiB itself.
constexpr int kCheckStep = 5;

// Every entry of a one-file package against its CRC32C and the sizes against its data part,
// before the first folder or file of the installation is made: damage found while writing
// would leave an installation of old and new files, and lose the file it was replacing. The
// first bar shows the check, and starts again at 0 for the installation.
void CheckEntries(const PackageData& data, const package::IniReader& setupIni, int32_t fileCount,
                  InstallView& view) {
  const std::wstring& path = data.file.Path();
  data.file.Seek(data.offset);
  std::vector<std::byte> buffer(static_cast<size_t>(std::min<int64_t>(kCheckPiece, data.size)));
  int64_t checked = 0;  // the entries' bytes so far
  size_t held = 0, taken = 0;
  for (int32_t n = 1; n <= fileCount; ++n) {
    const int64_t size =
        ReadInteger(setupIni, ini::kFiles, ini::FileSizeKey(n), ini::kDefaultEntrySize);
    if (size < 0 || size > data.size - checked) throw DamagedSetupFileError(path);
    uint32_t crc = 0;
    for (int64_t left = size; left > 0;) {
      if (taken == held) {
        // Every byte read so far is checked.
        const int64_t read = data.file.Position() - data.offset;
        view.SetPosition(Control::ProgressBar1,
                         package::Percent(read, data.size) / kCheckStep * kCheckStep);
        view.ProcessMessages();
        held = static_cast<size_t>(std::min<int64_t>(buffer.size(), data.size - read));
        data.file.ReadBuffer(buffer.data(), held);
        taken = 0;
      }
      const size_t piece = static_cast<size_t>(std::min<int64_t>(left, held - taken));
      crc = package::Crc32c(crc, buffer.data() + taken, piece);
      taken += piece;
      left -= static_cast<int64_t>(piece);
    }
    checked += size;
    if (crc != (*data.entryCrcs)[n - 1]) {
      const std::wstring name = NameOf(setupIni, n);
      view.SetText(Control::Label4, name);
      throw DamagedSetupFileError(path, name);
    }
  }
  // Bytes left over belong to entries that setup.ini does not list.
  if (checked != data.size) throw DamagedSetupFileError(path);
  view.SetPosition(Control::ProgressBar1, 0);
  view.SetText(Control::Label2, kInstallingText);
}

// The run, once its page shows it.
void InstallShown(const PackageData& data, package::IniReader& setupIni,
                  const std::wstring& folderText, InstallView& view, FileWriters& writers) {
  // The keys count as setup.ini holds them now, not as when the window read it.
  setupIni.Refresh();
  const int32_t fileCount =
      ReadInteger(setupIni, ini::kData, ini::kFileCount, ini::kDefaultFileCount);
  const int64_t programSize =
      ReadInteger(setupIni, ini::kData, ini::kFileSize, ini::kDefaultProgramSize);
  const std::vector<uint32_t>* const crcs = data.entryCrcs;
  const auto damaged = [&] {
    if (crcs) throw DamagedSetupFileError(data.file.Path());
    throw DamagedPackageError(data.file.Path());
  };
  // Sizes that disagree with data.dat would leave files cut in the wrong places.
  if (fileCount > 0 && data.size != programSize) damaged();
  if (crcs && crcs->size() != static_cast<size_t>(std::max(fileCount, 0))) damaged();
  if (crcs) CheckEntries(data, setupIni, fileCount, view);
  data.file.Seek(data.offset);
  const int64_t dataEnd = data.offset + data.size;

  const InstallFolder folder(folderText);
  FolderMaker folders;
  std::wstring name;
  int64_t entrySize = 0;
  // 64 bits, so that a count of 2147483647 cannot overflow the counter.
  int64_t n = 0;
  const package::CountedCopyNotify showBlock = [&](int64_t moved) {
    view.SetPosition(Control::ProgressBar1,
                     package::Percent(data.file.Position() - data.offset, programSize));
    view.SetPosition(Control::ProgressBar2, package::Percent(moved, entrySize));
    view.ProcessMessages();
  };
  const std::function<void(size_t)> handOn = [&](size_t size) {
    CheckWriters(writers);
    std::span<std::byte> piece = writers.Piece(size);
    data.file.ReadBuffer(piece.data(), piece.size());
    writers.Hand();
  };
  std::exception_ptr error;
  try {
    for (n = 1; n <= fileCount; ++n) {
      CheckWriters(writers);
      name = NameOf(setupIni, n);
      view.SetText(Control::Label4, name);
      view.ProcessMessages();
      entrySize = ReadInteger(setupIni, ini::kFiles, ini::FileSizeKey(static_cast<int32_t>(n)),
                              ini::kDefaultEntrySize);
      if (entrySize < 0) damaged();
      const std::wstring target = folder.TargetOf(name);
      writers.WaitForWay(n, target, name);
      CheckWriters(writers);
      folders.MakeFolderOf(target);
      writers.Begin(n, target);
      package::CountedPieces(entrySize, handOn, showBlock);
      writers.End();
    }
  } catch (...) {
    error = std::current_exception();
  }
  // The earliest entry's error wins, whichever thread found it; at the same entry the
  // writer's, whose create comes first in entry order.
  const WriteFailure failure = writers.Finish();
  if (failure.error && (!error || failure.entry <= n)) {
    if (failure.entry != n) view.SetText(Control::Label4, NameOf(setupIni, failure.entry));
    std::rethrow_exception(failure.error);
  }
  if (error) std::rethrow_exception(error);
  // Bytes left over belong to entries that setup.ini does not list.
  if (fileCount > 0 && data.file.Position() != dataEnd) damaged();
  ShowCompleted(view);
}

}  // namespace

void Install(const PackageData& data, package::IniReader& setupIni, const std::wstring& folderText,
             uint8_t& pageNumber, InstallView& view, FileWriters& writers) {
  pageNumber = kInstallPage;
  ShowRunning(view, data.entryCrcs ? kCheckingText : kInstallingText);
  InstallShown(data, setupIni, folderText, view, writers);
}

void Install(const PackageData& data, package::IniReader& setupIni, const std::wstring& folderText,
             uint8_t& pageNumber, InstallView& view) {
  const std::unique_ptr<FileWriters> writers = MakeFileWriters(view);
  Install(data, setupIni, folderText, pageNumber, view, *writers);
}

void Install(const std::wstring& startDirectory, package::IniReader& setupIni,
             const std::wstring& folderText, uint8_t& pageNumber, InstallView& view,
             FileWriters& writers) {
  pageNumber = kInstallPage;
  ShowRunning(view);
  platform::FileStream file =
      platform::FileStream::OpenRead(startDirectory + L"\\" + package::kDataName);
  InstallShown(PackageData{.file = file, .size = file.Size()}, setupIni, folderText, view, writers);
}

void Install(const std::wstring& startDirectory, package::IniReader& setupIni,
             const std::wstring& folderText, uint8_t& pageNumber, InstallView& view) {
  const std::unique_ptr<FileWriters> writers = MakeFileWriters(view);
  Install(startDirectory, setupIni, folderText, pageNumber, view, *writers);
}

}  // namespace setup
