// LoadProjectFile: what the lines of a project file mean, with the line (or the setting that
// stands in its place) named in every refusal.
#include <array>
#include <cstdint>
#include <iterator>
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

// The largest FontSize that PageKey accepts. The bound lets the 64-bit result of Number be cast to
// the font's int size without loss.
constexpr int64_t kMaxFontSize = 32767;
// "N |" of Removed counts from 1: the occurrence that an int holds last is 2147483648.
constexpr int64_t kMaxOccurrence = int64_t{INT32_MAX} + 1;

enum class Section { None, Project, Information, License, Files };

// The spelling here is the one that goes into seen_ and into messages, whatever case the file
// uses, so [files] and [Files] count as the same section.
struct KnownSection {
  const wchar_t* name;
  Section section;
};
constexpr KnownSection kSections[] = {{L"Project", Section::Project},
                                      {L"Information", Section::Information},
                                      {L"License", Section::License},
                                      {L"Files", Section::Files}};

// The keys of [Project] after Format, as this reader spells them.
enum class Key {
  ProductName,
  CompanyName,
  DefaultPath,
  SetupFileName,
  OutputFolder,
  SfxArchive,
  ArchiverFolder,
  ArchiverPath,
  OneFile,
  CodePage,
};
constexpr const wchar_t* kProjectKeys[] = {
    L"ProductName", L"CompanyName",    L"DefaultPath",  L"SetupFileName", L"OutputFolder",
    L"SfxArchive",  L"ArchiverFolder", L"ArchiverPath", L"OneFile",       L"CodePage",
};
constexpr size_t kProjectKeyCount = std::size(kProjectKeys);

std::optional<Key> FindProjectKey(std::wstring_view name) {
  for (size_t i = 0; i < kProjectKeyCount; ++i)
    if (SameText(name, kProjectKeys[i])) return static_cast<Key>(i);
  return std::nullopt;
}

const wchar_t* NameOf(Key key) {
  return kProjectKeys[static_cast<size_t>(key)];
}

std::wstring UnknownKeyProblem(std::wstring_view key, std::wstring_view section) {
  return L"неизвестный ключ " + std::wstring(key) + L" в разделе [" + std::wstring(section) + L"]";
}

// Sets the field of a [Project] key from its value's text, a path taken below the project's
// folder when `paths` is given. On a value that the key refuses, the reason, which names the
// key as `spelled`.
std::optional<std::wstring> ReadProjectValue(ProjectFile& p, Key key, std::wstring_view spelled,
                                             std::wstring_view text, const ProjectPaths* paths) {
  text = Trimmed(text);
  const auto flag = [&](bool& field) -> std::optional<std::wstring> {
    if (text != L"0" && text != L"1") return std::wstring(spelled) + L": ожидается 0 или 1";
    field = text == L"1";
    return std::nullopt;
  };
  switch (key) {
    case Key::SfxArchive:
      return flag(p.archiverMode);
    case Key::OneFile:
      return flag(p.oneFile);
    case Key::ArchiverFolder:
      if (SameText(text, L"Standard")) {
        p.archiverFolder = ArchiverFolder::Standard;
      } else if (SameText(text, L"Other")) {
        p.archiverFolder = ArchiverFolder::Other;
      } else {
        return L"ArchiverFolder: ожидается Standard или Other";
      }
      return std::nullopt;
    case Key::CodePage: {
      const std::optional<int64_t> number = DecodeWholeNumber(text);
      if (!number || !package::IsProjectCodePage(*number))
        return L"CodePage: ожидается 874 или число от 1250 до 1258 (кодовые страницы Windows, "
               L"которые Parcelo переводит одинаково на Windows и Linux)";
      p.codePage = static_cast<unsigned>(*number);
      return std::nullopt;
    }
    default:
      break;
  }
  std::wstring problem;
  std::optional<std::wstring> value = DecodeValue(text, problem);
  if (!value) return std::wstring(spelled) + L": " + problem;
  const auto path = [&] { return paths ? paths->Restored(*value) : std::move(*value); };
  switch (key) {
    case Key::ProductName:
      p.productName = std::move(*value);
      break;
    case Key::CompanyName:
      p.companyName = std::move(*value);
      break;
    case Key::DefaultPath:
      p.defaultPath = std::move(*value);
      break;
    case Key::SetupFileName:
      p.setupFileName = std::move(*value);
      break;
    case Key::OutputFolder:
      p.outputFolder = path();
      break;
    case Key::ArchiverPath:
      p.archiverPath = path();
      break;
    default:
      break;
  }
  return std::nullopt;
}

// Where a value of the file was read: its line, and the setting that stood in its place.
struct Place {
  int line = 0;
  const ProjectSetting* setting = nullptr;

  std::wstring Text() const { return setting ? setting->source : L"строка " + DecimalText(line); }
};

class Reader {
 public:
  Reader(const std::wstring& path, std::string_view bytes,
         std::span<const ProjectSetting> settings)
      : path_(path), paths_(path), lines_(bytes), settings_(settings) {}

  ProjectFile Read() {
    for (const ProjectSetting& setting : settings_) {
      const std::optional<Key> key = FindProjectKey(setting.key);
      applying_ = &setting;
      if (!key) Fail(UnknownKeyProblem(setting.key, L"Project"));
      lastSetting_[static_cast<size_t>(*key)] = &setting;
    }
    applying_ = nullptr;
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
    if (section_ == Section::Project) EndProject();
    return std::move(project_);
  }

 private:
  static constexpr wchar_t kNotOurs[] =
      L"это не проект Parcelo: проект начинается строками [Project] и Format = 1";

  // A refusal names the line read last, or the setting whose value is being read.
  Place Here() const { return {lines_.Number(), applying_}; }

  [[noreturn]] void Fail(std::wstring_view problem) const {
    throw ProjectFileError(path_, Here().Text(), problem);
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
      if (section_ == Section::Project) EndProject();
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
    // The number is decoded from the raw text, so 01 passes as 1 while "1" in quotes is refused.
    const std::optional<int64_t> format = DecodeWholeNumber(value);
    if (!format || *format < 1) Fail(L"Format: ожидается номер формата, например 1");
    if (*format > kProjectFormat)
      Fail(L"проект записан в формате " + DecimalText(*format) +
           L" более новой версией Parcelo; эта версия понимает формат " +
           DecimalText(kProjectFormat));
    formatSeen_ = true;
    // Cannot refuse here, as this runs for the first Format only; the entry is what makes
    // ProjectKey refuse a second one.
    RefuseRepeat(L"Project", L"Format");
  }

  // Returns a string of its own, which may be kept after the next line is read; `text` is only a
  // view of the current line.
  std::wstring Value(std::wstring_view key, std::wstring_view text) const {
    std::wstring problem;
    std::optional<std::wstring> value = DecodeValue(text, problem);
    if (!value) Fail(std::wstring(key) + L": " + problem);
    return std::move(*value);
  }

  // Both bounds are inclusive. Callers choose them to fit the type they cast the result to.
  int64_t Number(std::wstring_view key, std::wstring_view text, int64_t min, int64_t max) const {
    const std::optional<int64_t> number = DecodeWholeNumber(text);
    if (!number || *number < min || *number > max)
      Fail(std::wstring(key) + L": ожидается целое число от " + DecimalText(min) + L" до " +
           DecimalText(max));
    return *number;
  }

  bool Flag(std::wstring_view key, std::wstring_view text) const {
    // Compares the raw text, so 01 or a quoted 1 is refused.
    if (text != L"0" && text != L"1") Fail(std::wstring(key) + L": ожидается 0 или 1");
    return text == L"1";
  }

  // Whether `key` is `name`, a key that stands once in its section: a repeated one is refused.
  bool IsSingleKey(std::wstring_view key, const wchar_t* name) {
    // A match also records the key in seen_. Testing the same name twice for one line would
    // therefore refuse a key that stands only once.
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
    Fail(UnknownKeyProblem(key, SectionName()));
  }

  void ProjectKey(std::wstring_view key, std::wstring_view text) {
    // Only the file's first key holds the format: another one is refused as repeated.
    if (SameText(key, L"Format")) RefuseRepeat(SectionName(), L"Format");
    const std::optional<Key> known = FindProjectKey(key);
    if (!known) UnknownKey(key);
    RefuseRepeat(SectionName(), NameOf(*known));
    // A setting of the key stands in place of its line.
    if (const ProjectSetting* setting = lastSetting_[static_cast<size_t>(*known)]) {
      SetKey(*known, setting->key, setting->value, setting);
    } else {
      SetKey(*known, key, text, nullptr);
    }
  }

  // After the file's lines of [Project], the settings of keys that it has no line of.
  void EndProject() {
    for (const ProjectSetting& setting : settings_) {
      const Key key = *FindProjectKey(setting.key);
      if (lastSetting_[static_cast<size_t>(key)] == &setting && !placeOf_[static_cast<size_t>(key)])
        SetKey(key, setting.key, setting.value, &setting);
    }
  }

  void SetKey(Key key, std::wstring_view spelled, std::wstring_view text,
              const ProjectSetting* setting) {
    applying_ = setting;
    if (std::optional<std::wstring> problem =
            ReadProjectValue(project_, key, spelled, text, &paths_))
      Fail(*problem);
    placeOf_[static_cast<size_t>(key)] = Here();
    // The texts are judged by the build, in the code page for the folder and WinRAR kinds.
    const ProjectFile& p = project_;
    switch (key) {
      case Key::SfxArchive:
      case Key::OneFile:
        RefuseBothKinds(key);
        break;
      case Key::OutputFolder:
        project_.outputFolderRefusal.clear();
        if (!platform::HasDrives() && platform::IsWindowsFullPath(p.outputFolder))
          project_.outputFolderRefusal =
              ProjectFileError(path_, Here().Text(),
                               L"OutputFolder: \"" + p.outputFolder +
                                   L"\" - путь Windows, на этой системе его не открыть. Укажите "
                                   L"другую папку или --output ПАПКА")
                  .Message();
        break;
      default:
        break;
    }
    applying_ = nullptr;
  }

  // The second of the two keys names the line, unless a setting made the other one 1.
  void RefuseBothKinds(Key second) {
    if (!project_.oneFile || !project_.archiverMode) return;
    const Key first = second == Key::OneFile ? Key::SfxArchive : Key::OneFile;
    if (!applying_) applying_ = placeOf_[static_cast<size_t>(first)]->setting;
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
      page.font.color = static_cast<package::ColorValue>(Number(key, text, INT32_MIN, INT32_MAX));
    } else if (IsSingleKey(key, L"FontStyle")) {
      ReadStyle(page.font, text);
    } else if (IsSingleKey(key, L"FontCharset")) {
      page.font.charset = static_cast<uint8_t>(Number(key, text, 0, 255));
    } else {
      UnknownKey(key);
    }
  }

  void ReadStyle(package::FontValue& font, std::wstring_view text) const {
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
      const std::wstring found = platform::FindIgnoringCase(path, several);
      if (several)
        Fail(std::wstring(key) + L": на диске несколько имён, которые отличаются от \"" + path +
             L"\" только регистром букв, и неясно, какое из них взять");
      // A picked file keeps its name as written, which its row takes, as on Windows, which
      // finds it in any letter case; a scan root is the disk's, whose names its rows take.
      if (!file) path = found;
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
  const std::span<const ProjectSetting> settings_;
  std::array<const ProjectSetting*, kProjectKeyCount> lastSetting_{};  // the one that counts
  std::array<std::optional<Place>, kProjectKeyCount> placeOf_;         // of the keys read so far
  const ProjectSetting* applying_ = nullptr;                           // whose value is being read
};

}  // namespace

std::optional<ProjectSetting> ReadProjectSetting(std::wstring_view text, std::wstring source,
                                                 std::wstring& problem) {
  const size_t equals = text.find(L'=');
  if (equals == std::wstring_view::npos) {
    problem = L"ожидается КЛЮЧ=ЗНАЧЕНИЕ, например ProductName=Atlas";
    return std::nullopt;
  }
  ProjectSetting setting{std::wstring(Trimmed(text.substr(0, equals))),
                         std::wstring(Trimmed(text.substr(equals + 1))), std::move(source)};
  const std::optional<Key> key = FindProjectKey(setting.key);
  if (setting.key.empty()) {
    problem = L"перед \"=\" нет имени ключа";
    return std::nullopt;
  }
  if (!key) {
    problem = SameText(setting.key, L"Format")
                  ? L"Format - номер формата самого файла проекта, его не заменить"
                  : UnknownKeyProblem(setting.key, L"Project");
    return std::nullopt;
  }
  // A line ends at a line break: in quotes one is written as \r or \n.
  if (setting.value.find_first_of(L"\r\n") != std::wstring::npos) {
    problem = setting.key +
              L": перевод строки в значении пишется в кавычках как \\n (\"первая\\nвторая\")";
    return std::nullopt;
  }
  ProjectFile scratch;
  if (std::optional<std::wstring> refused =
          ReadProjectValue(scratch, *key, setting.key, setting.value, nullptr)) {
    problem = std::move(*refused);
    return std::nullopt;
  }
  return setting;
}

ProjectFile LoadProjectFile(const std::wstring& path, std::span<const ProjectSetting> settings) {
  auto file = platform::FileStream::OpenRead(path, platform::Sharing::ShareRead);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.ReadBuffer(bytes.data(), bytes.size());
  file.Close();
  return Reader(path, bytes, settings).Read();
}

}  // namespace builder
