// LoadProjectFile: what the lines of a project file mean, with the line named in every
// refusal.
#include <cstdint>
#include <map>
#include <optional>

#include "builder/FileList.h"
#include "builder/ProjectFile.h"
#include "builder/ProjectFontStyle.h"
#include "builder/ProjectPaths.h"
#include "builder/ProjectSyntax.h"
#include "package/AnsiText.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace builder {
namespace {

using platform::DecimalText;
using platform::SameText;
using platform::Trimmed;

constexpr int64_t kMaxFontSize = 32767;
// "N |" of Removed counts from 1: the occurrence that an int holds last is 2147483648.
constexpr int64_t kMaxOccurrence = int64_t{INT32_MAX} + 1;

enum class Section { None, Project, Information, License, Files };

struct KnownSection {
  const wchar_t* name;
  Section section;
};
constexpr KnownSection kSections[] = {{L"Project", Section::Project},
                                      {L"Information", Section::Information},
                                      {L"License", Section::License},
                                      {L"Files", Section::Files}};

class Reader {
 public:
  Reader(const std::wstring& path, std::string_view bytes)
      : path_(path), paths_(path), lines_(bytes) {}

  ProjectFile Read() {
    ProjectLine line;
    while (lines_.Next(line)) {
      switch (line.kind) {
        case ProjectLine::Kind::Nothing:
          break;
        case ProjectLine::Kind::Malformed:
          Fail(line.problem);
        case ProjectLine::Kind::Section:
          EnterSection(line.name);
          break;
        case ProjectLine::Kind::Key:
          ReadKey(line.name, line.value);
          break;
      }
    }
    if (!formatSeen_) Fail(kNotOurs);
    return std::move(project_);
  }

 private:
  static constexpr wchar_t kNotOurs[] =
      L"это не проект Parcelo: проект начинается строками [Project] и Format = 1";

  [[noreturn]] void Fail(std::wstring_view problem) const {
    throw ProjectFileError(path_, lines_.Number(), problem);
  }

  void ReadKey(std::wstring_view key, std::wstring_view value) {
    if (!formatSeen_) {
      if (section_ != Section::Project || !SameText(key, L"Format")) Fail(kNotOurs);
      ReadFormat(value);
      return;
    }
    switch (section_) {
      case Section::Project:
        ProjectKey(key, value);
        break;
      case Section::Information:
        PageKey(project_.readMe, key, value);
        break;
      case Section::License:
        PageKey(project_.license, key, value);
        break;
      case Section::Files:
        FilesKey(key, value);
        break;
      case Section::None:
        Fail(kNotOurs);
    }
  }

  void EnterSection(std::wstring_view name) {
    if (!formatSeen_ && !SameText(name, L"Project")) Fail(kNotOurs);
    for (const KnownSection& known : kSections) {
      if (!SameText(name, known.name)) continue;
      RefuseRepeat(known.name, {});
      section_ = known.section;
      return;
    }
    Fail(L"неизвестный раздел [" + std::wstring(name) + L"]");
  }

  // Records a section, or a key of a section, that may stand only once in the file, by the
  // name this reader spells it with; refuses its second line.
  void RefuseRepeat(std::wstring_view section, std::wstring_view key) {
    const std::wstring shown =
        key.empty() ? L"раздел [" + std::wstring(section) + L"]" : L"ключ " + std::wstring(key);
    const auto [at, added] =
        seen_.try_emplace(std::wstring(section) + L"." + std::wstring(key), lines_.Number());
    if (!added) Fail(shown + L" уже был в строке " + DecimalText(at->second));
  }

  void ReadFormat(std::wstring_view value) {
    const std::optional<int64_t> format = DecodeWholeNumber(value);
    if (!format || *format < 1) Fail(L"Format: ожидается номер формата, например 1");
    if (*format > kProjectFormat)
      Fail(L"проект записан в формате " + DecimalText(*format) +
           L" более новой версией Parcelo; эта версия понимает формат " +
           DecimalText(kProjectFormat));
    formatSeen_ = true;
    RefuseRepeat(L"Project", L"Format");
  }

  std::wstring Value(std::wstring_view key, std::wstring_view text) const {
    std::wstring problem;
    std::optional<std::wstring> value = DecodeValue(text, problem);
    if (!value) Fail(std::wstring(key) + L": " + problem);
    return std::move(*value);
  }

  int64_t Number(std::wstring_view key, std::wstring_view text, int64_t min, int64_t max) const {
    const std::optional<int64_t> number = DecodeWholeNumber(text);
    if (!number || *number < min || *number > max)
      Fail(std::wstring(key) + L": ожидается целое число от " + DecimalText(min) + L" до " +
           DecimalText(max));
    return *number;
  }

  bool Flag(std::wstring_view key, std::wstring_view text) const {
    if (text != L"0" && text != L"1") Fail(std::wstring(key) + L": ожидается 0 или 1");
    return text == L"1";
  }

  // Whether `key` is `name`, a key that stands once in its section: a repeated one is refused.
  bool IsSingleKey(std::wstring_view key, const wchar_t* name) {
    if (!SameText(key, name)) return false;
    RefuseRepeat(SectionName(), name);
    return true;
  }

  std::wstring_view SectionName() const {
    for (const KnownSection& known : kSections)
      if (known.section == section_) return known.name;
    return {};
  }

  [[noreturn]] void UnknownKey(std::wstring_view key) const {
    Fail(L"неизвестный ключ " + std::wstring(key) + L" в разделе [" + std::wstring(SectionName()) +
         L"]");
  }

  void ProjectKey(std::wstring_view key, std::wstring_view text) {
    ProjectFile& p = project_;
    // Only the file's first key holds the format: another one is refused as repeated.
    if (SameText(key, L"Format")) RefuseRepeat(SectionName(), L"Format");
    if (IsSingleKey(key, L"ProductName")) {
      p.productName = Value(key, text);
    } else if (IsSingleKey(key, L"CompanyName")) {
      p.companyName = Value(key, text);
    } else if (IsSingleKey(key, L"DefaultPath")) {
      p.defaultPath = Value(key, text);
    } else if (IsSingleKey(key, L"SetupFileName")) {
      p.setupFileName = Value(key, text);
    } else if (IsSingleKey(key, L"OutputFolder")) {
      p.outputFolder = paths_.Restored(Value(key, text));
    } else if (IsSingleKey(key, L"SfxArchive")) {
      p.archiverMode = Flag(key, text);
      RefuseBothKinds();
    } else if (IsSingleKey(key, L"OneFile")) {
      p.oneFile = Flag(key, text);
      RefuseBothKinds();
    } else if (IsSingleKey(key, L"ArchiverFolder")) {
      if (SameText(text, L"Standard")) {
        p.archiverFolder = ArchiverFolder::Standard;
      } else if (SameText(text, L"Other")) {
        p.archiverFolder = ArchiverFolder::Other;
      } else {
        Fail(L"ArchiverFolder: ожидается Standard или Other");
      }
    } else if (IsSingleKey(key, L"ArchiverPath")) {
      p.archiverPath = paths_.Restored(Value(key, text));
    } else if (IsSingleKey(key, L"CodePage")) {
      ReadCodePage(text);
    } else {
      UnknownKey(key);
    }
  }

  // The build judges the texts against it, for the folder and WinRAR kinds.
  void ReadCodePage(std::wstring_view text) {
    const std::optional<int64_t> number = DecodeWholeNumber(text);
    if (!number || !package::IsProjectCodePage(*number))
      Fail(
          L"CodePage: ожидается 874 или число от 1250 до 1258 (кодовые страницы Windows, "
          L"которые Parcelo переводит одинаково на Windows и Linux)");
    project_.codePage = static_cast<unsigned>(*number);
  }

  // The second of the two keys names the line.
  void RefuseBothKinds() const {
    if (project_.oneFile && project_.archiverMode)
      Fail(
          L"OneFile = 1 и SfxArchive = 1 вместе: один файл установки делается без архиватора, "
          L"оставьте 1 только у одного из ключей");
  }

  void PageKey(ProjectPage& page, std::wstring_view key, std::wstring_view text) {
    if (SameText(key, L"Line")) {
      page.lines.push_back(Value(key, text));
    } else if (IsSingleKey(key, L"Use")) {
      page.used = Flag(key, text);
    } else if (IsSingleKey(key, L"FontName")) {
      page.font.name = Value(key, text);
    } else if (IsSingleKey(key, L"FontSize")) {
      page.font.size = static_cast<int>(Number(key, text, 1, kMaxFontSize));
    } else if (IsSingleKey(key, L"FontColor")) {
      page.font.color = static_cast<package::Color>(Number(key, text, INT32_MIN, INT32_MAX));
    } else if (IsSingleKey(key, L"FontStyle")) {
      ReadStyle(page.font, text);
    } else if (IsSingleKey(key, L"FontCharset")) {
      page.font.charset = static_cast<uint8_t>(Number(key, text, 0, 255));
    } else {
      UnknownKey(key);
    }
  }

  void ReadStyle(package::Font& font, std::wstring_view text) const {
    for (const FontStyleWord& word : kFontStyleWords) font.*word.flag = false;
    while (!text.empty()) {
      const size_t end = text.find_first_of(platform::kBlanks);
      const std::wstring_view word = text.substr(0, end);
      bool known = false;
      for (const FontStyleWord& style : kFontStyleWords) {
        if (!SameText(word, style.word)) continue;
        font.*style.flag = true;
        known = true;
      }
      if (!known)
        Fail(L"FontStyle: ожидаются слова Bold, Italic, Underline, StrikeOut через пробел");
      text = Trimmed(end == std::wstring_view::npos ? std::wstring_view() : text.substr(end));
    }
  }

  void FilesKey(std::wstring_view key, std::wstring_view text) {
    FileListRecord& files = project_.files;
    const bool file = SameText(key, L"File");
    if (file || SameText(key, L"Folder")) {
      std::wstring path = paths_.Restored(Value(key, text));
      if (path.empty()) Fail(std::wstring(key) + L": нет пути");
      if (!platform::HasDrives() && platform::IsWindowsFullPath(path))
        Fail(std::wstring(key) + L": \"" + path +
             L"\" - полный путь Windows (с диском или сетевой папкой), на этой системе его не "
             L"открыть. Укажите путь относительно папки проекта");
      bool several = false;
      path = platform::FindIgnoringCase(path, several);
      if (several)
        Fail(std::wstring(key) + L": на диске несколько имён, которые отличаются от \"" + path +
             L"\" только регистром букв, и неясно, какое из них взять");
      // A scan root has no "\" at its end, unless it is a drive root.
      if (!file && platform::IsPathSeparator(path.back()) && path.size() > 1 &&
          !(path.size() == 3 && platform::StartsWithDrive(path)))
        path.pop_back();
      files.adds.push_back({file ? AddKind::File : AddKind::Folder, std::move(path), {}});
      return;
    }
    const bool row = SameText(key, L"Row");
    if (!row && !SameText(key, L"Removed")) UnknownKey(key);
    if (files.adds.empty())
      Fail(std::wstring(key) +
           L": перед ним должна стоять строка File или Folder, к которой он "
           L"относится");
    // "N |" in front: a size, or which of the rows of a name.
    const size_t bar = text.find(L'|');
    const std::optional<int64_t> parsed = bar == std::wstring_view::npos
                                              ? std::nullopt
                                              : DecodeWholeNumber(Trimmed(text.substr(0, bar)));
    const bool numbered = parsed.has_value();
    const int64_t number = parsed.value_or(0);
    if (row && (!numbered || number < 0 || number > FileList::kMaxFileSize))
      Fail(L"Row: ожидается размер файла в байтах (до 2147483647), \"|\" и относительное имя");
    if (!row && numbered && (number < 1 || number > kMaxOccurrence))
      Fail(L"Removed: номер повторения ожидается от 1 до " + DecimalText(kMaxOccurrence));
    std::wstring name = Value(key, numbered ? text.substr(bar + 1) : text);
    if (name.empty()) Fail(std::wstring(key) + L": нет относительного имени файла");
    ListAdd& add = files.adds.back();
    if (row) {
      files.rows.push_back(
          {files.adds.size() - 1, {std::move(name), SourceFolderOf(add), DecimalText(number)}});
    } else {
      add.removed.push_back({std::move(name), numbered ? static_cast<int>(number - 1) : 0});
    }
  }

  const std::wstring& path_;
  const ProjectPaths paths_;
  ProjectLines lines_;
  Section section_ = Section::None;
  bool formatSeen_ = false;
  std::map<std::wstring, int> seen_;  // "Section.Key" and "Section.", with their lines
  ProjectFile project_;
};

}  // namespace

ProjectFile LoadProjectFile(const std::wstring& path) {
  auto file = platform::FileStream::OpenRead(path, platform::Sharing::ShareRead);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.ReadBuffer(bytes.data(), bytes.size());
  file.Close();
  return Reader(path, bytes).Read();
}

}  // namespace builder
