#include "builder/ProjectFile.h"

#include "builder/ProjectFontStyle.h"
#include "builder/ProjectPaths.h"
#include "builder/ProjectSyntax.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace builder {
namespace {

using platform::DecimalText;

// Composes the text of a project file, one value a line.
class Writer {
 public:
  explicit Writer(const ProjectPaths& paths) : paths_(paths) {}

  std::wstring Compose(const ProjectFile& project) {
    text_ = L"; Проект Parcelo\r\n";
    Section(L"Project");
    Number(L"Format", kProjectFormat);
    Text(L"ProductName", project.productName);
    Text(L"CompanyName", project.companyName);
    Text(L"DefaultPath", project.defaultPath);
    Text(L"SetupFileName", project.setupFileName);
    Text(L"OutputFolder", paths_.Stored(project.outputFolder));
    Flag(L"SfxArchive", project.archiverMode);
    Key(L"ArchiverFolder",
        project.archiverFolder == ArchiverFolder::Standard ? L"Standard" : L"Other");
    // Written whichever folder is chosen, so a typed path is kept while the standard folder is
    // selected.
    Text(L"ArchiverPath", paths_.Stored(project.archiverPath));
    // Only when set, so that older versions still open every project they can build.
    if (project.oneFile) Flag(L"OneFile", true);
    // 1251, Russian, is the one a project has without the key.
    if (project.codePage != 0 && project.codePage != kDefaultCodePage)
      Number(L"CodePage", project.codePage);
    Page(L"Information", project.readMe);
    Page(L"License", project.license);
    Files(project.files);
    return std::move(text_);
  }

 private:
  void Section(std::wstring_view name) {
    text_ += L"\r\n[";
    text_ += name;
    text_ += L"]\r\n";
  }
  // Expects a value that is already encoded. An empty one leaves no space after the equals sign.
  void Key(std::wstring_view name, std::wstring_view encoded) {
    text_ += name;
    text_ += L" =";
    if (!encoded.empty()) {
      text_ += L' ';
      text_ += encoded;
    }
    text_ += L"\r\n";
  }
  void Text(std::wstring_view name, std::wstring_view value) { Key(name, EncodeValue(value)); }
  void Number(std::wstring_view name, int64_t value) { Key(name, DecimalText(value)); }
  void Flag(std::wstring_view name, bool value) { Key(name, value ? L"1" : L"0"); }

  void Page(std::wstring_view name, const ProjectPage& page) {
    Section(name);
    Flag(L"Use", page.used);
    Text(L"FontName", page.font.name);
    Number(L"FontSize", page.font.size);
    Number(L"FontColor", page.font.color);
    std::wstring style;
    for (const FontStyleWord& word : kFontStyleWords) {
      // word.flag is a pointer to a member of the font, so the table decides both the words and
      // their order. With no style set the key has an empty value.
      if (!(page.font.*word.flag)) continue;
      if (!style.empty()) style += L' ';
      style += word.word;
    }
    Key(L"FontStyle", style);
    Number(L"FontCharset", page.font.charset);
    for (const std::wstring& line : page.lines) Text(L"Line", line);
  }

  // Each add, followed by the rows it gave and the removals made from them.
  void Files(const FileListRecord& files) {
    Section(L"Files");
    // Groups the rows by add in one pass, keeping their order: rows of adds 1, 0, 1 come out as
    // the second under add 0, then the first and third under add 1. A row whose index names no add
    // is left out.
    std::vector<std::vector<const SavedRow*>> rowsOf(files.adds.size());
    for (const SavedRow& row : files.rows)
      if (row.add < files.adds.size()) rowsOf[row.add].push_back(&row);
    for (size_t add = 0; add < files.adds.size(); ++add) {
      const ListAdd& made = files.adds[add];
      Text(made.kind == AddKind::File ? L"File" : L"Folder", paths_.Stored(made.path));
      for (const SavedRow* row : rowsOf[add])
        Key(L"Row", row->entry.sizeText + L" | " + EncodeValue(row->entry.relativeName));
      // The order must be kept, as each occurrence counts the rows still listed at that moment: of
      // three namesakes, 0 then 1 takes the first and the third, but 1 then 0 the second and the
      // first.
      for (const RemovedRow& removed : made.removed) {
        std::wstring value = EncodeValue(removed.relativeName);
        // The first is the name alone; the N-th is N, up to the 2147483648th.
        if (removed.occurrence != 0)
          value = DecimalText(int64_t{removed.occurrence} + 1) + L" | " + value;
        Key(L"Removed", value);
      }
    }
  }

  const ProjectPaths& paths_;
  std::wstring text_;
};

}  // namespace

ProjectFileError::ProjectFileError(std::wstring_view path, int line, std::wstring_view problem)
    : ProjectFileError(path, L"строка " + DecimalText(line), problem) {}

ProjectFileError::ProjectFileError(std::wstring_view path, std::wstring_view place,
                                   std::wstring_view problem)
    : platform::Error(L"Проект \"" + std::wstring(path) + L"\" не открыт: " + std::wstring(place) +
                      L": " + std::wstring(problem)) {}

void SaveProjectFile(const std::wstring& path, const ProjectFile& project) {
  // Must outlive the Writer, which keeps a reference to it. The text is composed in full before
  // the file is touched.
  const ProjectPaths paths(path);
  platform::ReplaceFileContent(path, platform::ToUtf8(Writer(paths).Compose(project)));
}

Project ProjectOf(const ProjectFile& project, std::vector<package::FileEntry> entries,
                  std::wstring startDirectory) {
  // The archiver folder choice, the file list's record and the code page are not carried over. The
  // lines of a page go along even when it is not used.
  return {.productName = project.productName,
          .companyName = project.companyName,
          .defaultPath = project.defaultPath,
          .setupFileName = project.setupFileName,
          .outputFolder = project.outputFolder,
          .useReadMe = project.readMe.used,
          .useLicense = project.license.used,
          .readMe = {project.readMe.lines, TextFontOf(project.readMe.font)},
          .license = {project.license.lines, TextFontOf(project.license.font)},
          .archiverMode = project.archiverMode,
          .archiverPath = project.archiverPath,
          .oneFile = project.oneFile,
          .entries = std::move(entries),
          .startDirectory = std::move(startDirectory)};
}

package::TextFont TextFontOf(const package::FontValue& font) {
  return {.name = font.name, .size = font.size, .color = font.color};
}

}  // namespace builder
