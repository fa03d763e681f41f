// Builds a small package with the real build and installs it with the real installation,
// printing what the progress window and the launcher would show. Run by scripts/run until
// the programs' windows exist.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "builder/Build.h"
#include "package/IniReader.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "setup/Install.h"

namespace {

// Measures the UTF-8 length with a first call and fills a buffer of that size with a second. Both
// pass the length explicitly, so the view needs no terminator and none is counted. Empty text
// comes out as a bare newline.
void Print(std::wstring_view text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  bytes += '\n';
  fwrite(bytes.data(), 1, bytes.size(), stdout);
  // Flushed line by line, so the output keeps up with the build even when stdout is a pipe or a
  // file.
  fflush(stdout);
}

class ConsoleProgress : public builder::ProgressDisplay {
 public:
  void Show() override { Print(L"[progress window shown]"); }
  void Close() override { Print(L"[progress window closed]"); }
  void SetPhase(std::wstring_view text) override { Print(L"  " + std::wstring(text)); }
  void SetFileName(std::wstring_view text) override { Print(L"    " + std::wstring(text)); }
  void SetTotalBar(int percent) override { Bar(L"    bar 1: ", percent, total_); }
  void SetFileBar(int percent) override { Bar(L"    bar 2: ", percent, file_); }
  void ProcessMessages() override {}

 private:
  // Prints a bar only when its value changes; `last` is the caller's member, one for each bar.
  // Both members start at 0, so the calls 0, 40, 40, 100, 0 print 40, 100 and 0: the opening 0
  // stays silent, the later drop back to 0 does not.
  static void Bar(const wchar_t* name, int percent, int& last) {
    if (percent != last) Print(name + std::to_wstring(percent));
    last = percent;
  }
  int total_ = 0, file_ = 0;
};

class ConsoleDialogs : public builder::DialogService {
 public:
  int ShowMessageBox(std::wstring_view text, std::wstring_view caption, UINT) override {
    Print(L"[" + std::wstring(caption) + L"] " + std::wstring(text));
    return IDOK;
  }
  void ShowMessage(std::wstring_view text) override { Print(L"[Parcelo] " + std::wstring(text)); }
  // The build shows no pickers.
  bool RunOpenDialog(ui::OpenDialog&) override { return false; }
  bool RunFontDialog(ui::Font&) override { return false; }
  std::optional<std::wstring> BrowseForFolder(std::wstring_view) override { return std::nullopt; }
};

class ConsoleInstallView : public setup::InstallView {
 public:
  void SetVisible(setup::Control, bool) override {}
  void SetEnabled(setup::Control, bool) override {}
  void SetText(setup::Control control, const std::wstring& text) override {
    // Text for the other controls is dropped.
    if (control == setup::Control::Label4 || control == setup::Control::Label1) Print(L"  " + text);
  }
  void SetPosition(setup::Control bar, int position) override {
    // A control other than ProgressBar1 prints as bar 2. Unlike ConsoleProgress, repeated
    // positions are printed again.
    Print((bar == setup::Control::ProgressBar1 ? L"    bar 1: " : L"    bar 2: ") +
          std::to_wstring(position));
  }
  void ProcessMessages() override {}
};

void Write(const std::wstring& path, size_t size) {
  std::string bytes(size, '\0');
  // Repeats the alphabet: byte 25 is 'z' and byte 26 is 'a' again. The content follows from the
  // size alone, so each run makes the same files.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  auto file = platform::FileStream::Create(path);
  file.WriteBuffer(bytes.data(), bytes.size());
}

// Takes the whole file into memory, sized from the stream before the read; meant for the small
// files made here.
std::string Contents(const std::wstring& path) {
  auto file = platform::FileStream::OpenRead(path);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

// The steps depend on each other: the sources must exist before the build, and the build must have
// written the package before its setup.ini is opened and installed from. The result is 0 only when
// each entry compares equal.
int wmain() {
  try {
    const std::wstring root = platform::FullPath(L"demo");
    const std::wstring sources = root + L"\\sources";
    platform::ForceDirectories(sources + L"\\sub");
    Write(sources + L"\\readme.txt", 1200);
    Write(sources + L"\\sub\\data.bin", 450000);

    // The launcher template: until the launcher exists, this program stands in for it.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // FALSE lets the copy replace the template that an earlier run left.
    CopyFileW(self, (root + L"\\Parcelo.dat").c_str(), FALSE);

    builder::Project project;
    project.productName = L"Демо";
    project.companyName = L"Parcelo";
    project.defaultPath = L"C:\\Program Files\\Демо";
    project.setupFileName = L"Setup.exe";
    project.outputFolder = root + L"\\package";
    project.useLicense = true;
    project.license.lines = {L"Лицензия демо-пакета.", L"Вторая строка."};
    // The size texts repeat the byte counts passed to Write above, so change them together. One
    // folder is given with a trailing backslash and one without; package::SourcePath has to
    // resolve both when the files are compared.
    project.entries = {{L"readme.txt", sources + L"\\", L"1200"},
                       {L"sub\\data.bin", sources, L"450000"}};
    project.startDirectory = root;

    Print(L"Build into " + project.outputFolder);
    ConsoleProgress progress;
    ConsoleDialogs dialogs;
    builder::BuildHost host{progress, dialogs, [] { Print(L"[builder window closed]"); }, nullptr};
    builder::BuildPackage(project, host);

    const std::wstring package = project.outputFolder;
    // A sibling of the sources and package folders, so the comparison below reads installed copies
    // and not the originals.
    const std::wstring target = root + L"\\installed";
    Print(L"Install into " + target);
    package::IniReader ini(package + L"\\setup.ini");
    uint8_t page = 5;
    ConsoleInstallView view;
    setup::Install(package, ini, target, page, view);

    // The original is found through package::SourcePath and the copy by its relative name, so
    // sub\data.bin is looked for in installed\sub. The first difference ends the run with 1 and
    // leaves later entries unchecked.
    for (const auto& entry : project.entries) {
      bool same =
          Contents(package::SourcePath(entry)) == Contents(target + L"\\" + entry.relativeName);
      Print((same ? L"same bytes: " : L"DIFFERENT: ") + entry.relativeName);
      if (!same) return 1;
    }
    return 0;
  } catch (const platform::Error& e) {
    // Ends with 1 as a difference does; the printed line tells the two apart.
    Print(L"Error: " + e.Message());
    return 1;
  }
}
