#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "builder/FileListRecord.h"
#include "builder/Project.h"
#include "package/FontValue.h"
#include "package/TextFile.h"
#include "platform/Error.h"

namespace builder {

// The code page of a project that names none where the system has no ANSI code page (Linux),
// and the one that a saved project does not name.
inline constexpr unsigned kDefaultCodePage = 1251;

// The extension of project files.
inline constexpr wchar_t kProjectExtension[] = L".parcelo";

// An information or licence page as the window holds it: its check box, the memo's lines
// and the memo's whole font (only name, size and colour reach the package).
struct ProjectPage {
  bool used = false;
  package::Lines lines;
  package::FontValue font;

  bool operator==(const ProjectPage&) const = default;
};

// Which radio button of the archiver group is selected.
enum class ArchiverFolder {
  Standard,  // "Стандартная папка"
  Other,     // "Другая папка:"
};

// Everything a project file keeps: the builder window's values as the author left them, and
// how its file list was made. Paths are full here; the file stores them relative to its
// folder where they lie below it. A new value holds the window's initial values.
struct ProjectFile {
  std::wstring productName;
  std::wstring companyName;
  std::wstring defaultPath;
  std::wstring setupFileName = L"Setup.exe";
  std::wstring outputFolder = L"C:\\MySetups\\";
  ProjectPage readMe;   // "Информация"
  ProjectPage license;  // "Лицензия"
  bool archiverMode = false;
  ArchiverFolder archiverFolder = ArchiverFolder::Standard;
  std::wstring archiverPath;  // the text of the path field, whichever button is selected
  bool oneFile = false;  // "Один файл установки (без архиватора)"; not with archiverMode
  FileListRecord files;
  // The code page of the package's texts (CodePage): 0 for the system's ANSI code page.
  unsigned codePage = 0;
  // The refusal of an OutputFolder line that this system cannot open (a Windows path on
  // POSIX), naming the line; empty for any other. A build gives it unless a folder of its
  // own takes the place of the project's.
  std::wstring outputFolderRefusal;

  bool operator==(const ProjectFile&) const = default;
};

// A project file that cannot be read: not one of ours, malformed or of a newer format. The
// message names the file and the line, or the setting (ProjectSetting::source) that stood in
// its place.
class ProjectFileError : public platform::Error {
 public:
  ProjectFileError(std::wstring_view path, int line, std::wstring_view problem);
  ProjectFileError(std::wstring_view path, std::wstring_view place, std::wstring_view problem);
};

// A line of [Project] given apart from the file, as a build script gives one on the command
// line: it acts as though the file's own line of its key said it, and where the file has no
// line of the key, as one after its lines of [Project]. Of several for one key, the last one
// counts.
struct ProjectSetting {
  std::wstring key;     // as given, matched ignoring the letter case
  std::wstring value;   // the text after "=", read as the file reads the key's value
  std::wstring source;  // named in a refusal where a line of the file would be named
};

// Reads "KEY=VALUE" as a line of [Project] holds it (the blanks around both do not count),
// for any key but Format, with the checks of the key's value that need no other key. On a
// text without "=", another key, or a value that the key refuses, nothing, with the reason in
// `problem`.
std::optional<ProjectSetting> ReadProjectSetting(std::wstring_view text, std::wstring source,
                                                 std::wstring& problem);

// Writes the project as UTF-8 text: into a new file in the same folder, which then replaces
// the old one, so that a failed save leaves the earlier file as it was. Throws
// FileWriteError naming `path`.
void SaveProjectFile(const std::wstring& path, const ProjectFile& project);

// Reads a project file, with `settings` in place of its lines of their keys. Throws
// FileOpenError or FileReadError, and ProjectFileError for a file that is not a project of
// this version. Its texts are judged by the build, against the code page for the folder and
// WinRAR kinds: a project that the window saved opens again, whatever its kind.
ProjectFile LoadProjectFile(const std::wstring& path,
                            std::span<const ProjectSetting> settings = {});

// What "OK" would build from the project with these rows; the archiver path as stored.
Project ProjectOf(const ProjectFile& project, std::vector<package::FileEntry> entries,
                  std::wstring startDirectory);

// What setup.ini keeps of a memo's font.
package::TextFont TextFontOf(const package::FontValue& font);

}  // namespace builder
