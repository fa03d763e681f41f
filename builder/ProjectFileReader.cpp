// LoadProjectFile: the reading of a project file, line by line, with the line named in every
// refusal.
#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>

#include "builder/Build.h"
#include "builder/FileList.h"
#include "builder/ProjectFile.h"
#include "builder/ProjectPaths.h"
#include "builder/ProjectSyntax.h"
#include "platform/FileStream.h"
#include "platform/Text.h"

namespace builder {
namespace {

using platform::DecimalText;
using platform::SameText;

constexpr int64_t kMaxFontSize = 32767;

enum class Section { None, Project, Information, License, Files };

struct KnownSection {
  const wchar_t* name;
  Section section;
};
constexpr KnownSection kSections[] = {{L"Project", Section::Project},
                                     {L"Information", Section::Information},
                                     {L"License", Section::License},
                                     {L"Files", Section::Files}};

std::wstring Folded(std::wstring_view text) {
  return platform::UpperCased(text);
}

// The digits of a whole number, a minus sign allowed in front; nothing for any other text.
std::optional<int64_t> WholeNumber(std::wstring_view text) {
  const bool negative = !text.empty() && text.front() == L'-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 12) return std::nullopt;
  int64_t value = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
  }
  return negative ? -value : value;
}

class Reader {
 public:
  Reader(const std::wstring& path, const std::string& bytes)
      : path_(path), paths_(path), bytes_(bytes) {}

  ProjectFile Read() {
    // CR LF, a lone LF and a lone CR each end a line: a value holds none of them as such.
    for (size_t start = 0; start < bytes_.size() || line_ == 0;) {
      size_t end = bytes_.find_first_of("\r\n", start);
      if (end == std::string::npos) end = bytes_.size();
      ++line_;
      Take(Decode(std::string_view(bytes_).substr(start, end - start)));
      start = end + (bytes_.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    if (!formatSeen_) Fail(kNotOurs);
    return std::move(project_);
  }

 private:
  static constexpr wchar_t kNotOurs[] =
      L"это не проект Parcelo: проект начинается строками [Project] и Format = 1";

  [[noreturn]] void Fail(std::wstring_view problem) const {
    throw ProjectFileError(path_, line_, problem);
  }

  std::wstring Decode(std::string_view bytes) const {
    if (line_ == 1 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    const int size =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (size <= 0) Fail(L"текст строки не в кодировке UTF-8");
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), length, text.data(), size);
    return text;
  }

  void Take(const std::wstring& line) {
    const std::wstring_view text = TrimBlanks(line);
    if (text.empty() || text.front() == L';') return;
    if (text.front() == L'[') {
      OpenSection(text);
      return;
    }
    const size_t equals = text.find(L'=');
    if (equals == std::wstring_view::npos) Fail(L"ожидается [раздел] или ключ = значение");
    const std::wstring_view key = TrimBlanks(text.substr(0, equals));
    if (key.empty()) Fail(L"перед \"=\" нет имени ключа");
    const std::wstring_view value = text.substr(equals + 1);
    if (!formatSeen_) {
      if (section_ != Section::Project || !SameText(key, L"Format")) Fail(kNotOurs);
      ReadFormat(value);
      return;
    }
    switch (section_) {
      case Section::Project: ProjectKey(key, value); break;
      case Section::Information: PageKey(project_.readMe, key, value); break;
      case Section::License: PageKey(project_.license, key, value); break;
      case Section::Files: FilesKey(key, value); break;
      case Section::None: Fail(kNotOurs);
    }
  }

  void OpenSection(std::wstring_view text) {
    if (text.back() != L']') Fail(L"раздел пишется в квадратных скобках: [Files]");
    const std::wstring_view name = TrimBlanks(text.substr(1, text.size() - 2));
    if (!formatSeen_ && !SameText(name, L"Project")) Fail(kNotOurs);
    for (const KnownSection& known : kSections) {
      if (!SameText(name, known.name)) continue;
      Once(known.name, {});
      section_ = known.section;
      return;
    }
    Fail(L"неизвестный раздел [" + std::wstring(name) + L"]");
  }

  // A section, or a key of a section, that may stand only once in the file.
  void Once(std::wstring_view section, std::wstring_view key) {
    const std::wstring shown = key.empty() ? L"раздел [" + std::wstring(section) + L"]"
                                           : L"ключ " + std::wstring(key);
    const auto [at, added] =
        seen_.try_emplace(Folded(std::wstring(section) + L"." + std::wstring(key)), line_);
    if (!added) Fail(shown + L" уже был в строке " + DecimalText(at->second));
  }

  void ReadFormat(std::wstring_view value) {
    const std::optional<int64_t> format = WholeNumber(TrimBlanks(value));
    if (!format || *format < 1) Fail(L"Format: ожидается номер формата, например 1");
    if (*format > kProjectFormat)
      Fail(L"проект записан в формате " + DecimalText(*format) +
           L" более новой версией Parcelo; эта версия понимает формат " + DecimalText(kProjectFormat));
    formatSeen_ = true;
    Once(L"Project", L"Format");
  }

  std::wstring Value(std::wstring_view key, std::wstring_view text) const {
    std::wstring problem;
    std::optional<std::wstring> value = DecodeValue(text, problem);
    if (!value) Fail(std::wstring(key) + L": " + problem);
    return std::move(*value);
  }

  int64_t Number(std::wstring_view key, std::wstring_view text, int64_t min, int64_t max) const {
    const std::optional<int64_t> number = WholeNumber(TrimBlanks(text));
    if (!number || *number < min || *number > max)
      Fail(std::wstring(key) + L": ожидается целое число от " + DecimalText(min) + L" до " +
           DecimalText(max));
    return *number;
  }

  bool Flag(std::wstring_view key, std::wstring_view text) const {
    const std::wstring_view flag = TrimBlanks(text);
    if (flag != L"0" && flag != L"1") Fail(std::wstring(key) + L": ожидается 0 или 1");
    return flag == L"1";
  }

  // A key of a section where each key stands once: its own name, or nothing.
  bool Is(std::wstring_view key, const wchar_t* name) {
    if (!SameText(key, name)) return false;
    Once(SectionName(), name);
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
    if (SameText(key, L"Format")) Once(SectionName(), L"Format");
    if (Is(key, L"ProductName")) {
      p.productName = Value(key, text);
    } else if (Is(key, L"CompanyName")) {
      p.companyName = Value(key, text);
    } else if (Is(key, L"DefaultPath")) {
      p.defaultPath = Value(key, text);
    } else if (Is(key, L"SetupFileName")) {
      p.setupFileName = Value(key, text);
    } else if (Is(key, L"OutputFolder")) {
      p.outputFolder = paths_.Restored(Value(key, text));
    } else if (Is(key, L"SfxArchive")) {
      p.archiverMode = Flag(key, text);
    } else if (Is(key, L"ArchiverFolder")) {
      const std::wstring_view folder = TrimBlanks(text);
      if (SameText(folder, L"Standard")) {
        p.archiverFolder = ArchiverFolder::Standard;
      } else if (SameText(folder, L"Other")) {
        p.archiverFolder = ArchiverFolder::Other;
      } else {
        Fail(L"ArchiverFolder: ожидается Standard или Other");
      }
    } else if (Is(key, L"ArchiverPath")) {
      p.archiverPath = paths_.Restored(Value(key, text));
    } else {
      UnknownKey(key);
    }
  }

  void PageKey(ProjectPage& page, std::wstring_view key, std::wstring_view text) {
    if (SameText(key, L"Line")) {
      page.lines.push_back(Value(key, text));
    } else if (Is(key, L"Use")) {
      page.used = Flag(key, text);
    } else if (Is(key, L"FontName")) {
      page.font.name = Value(key, text);
    } else if (Is(key, L"FontSize")) {
      page.font.size = static_cast<int>(Number(key, text, 1, kMaxFontSize));
    } else if (Is(key, L"FontColor")) {
      page.font.color = static_cast<package::Color>(Number(key, text, INT32_MIN, INT32_MAX));
    } else if (Is(key, L"FontStyle")) {
      ReadStyle(page.font, text);
    } else if (Is(key, L"FontCharset")) {
      page.font.charset = static_cast<uint8_t>(Number(key, text, 0, 255));
    } else {
      UnknownKey(key);
    }
  }

  void ReadStyle(package::Font& font, std::wstring_view text) const {
    for (const FontStyleWord& word : kFontStyleWords) font.*word.flag = false;
    text = TrimBlanks(text);
    while (!text.empty()) {
      const size_t end = text.find_first_of(L" \t");
      const std::wstring_view word = text.substr(0, end);
      bool known = false;
      for (const FontStyleWord& style : kFontStyleWords) {
        if (!SameText(word, style.word)) continue;
        font.*style.flag = true;
        known = true;
      }
      if (!known) Fail(L"FontStyle: ожидаются слова Bold, Italic, Underline, StrikeOut через пробел");
      text = TrimBlanks(end == std::wstring_view::npos ? std::wstring_view() : text.substr(end));
    }
  }

  void FilesKey(std::wstring_view key, std::wstring_view text) {
    FileListRecord& files = project_.files;
    const bool file = SameText(key, L"File");
    if (file || SameText(key, L"Folder")) {
      std::wstring path = paths_.Restored(Value(key, text));
      if (path.empty()) Fail(std::wstring(key) + L": нет пути");
      // A scan root has no "\" at its end, unless it is a drive root.
      if (!file && path.size() > 3 && platform::IsPathSeparator(path.back())) path.pop_back();
      files.adds.push_back({file ? AddKind::File : AddKind::Folder, std::move(path), {}});
      return;
    }
    const bool row = SameText(key, L"Row");
    if (!row && !SameText(key, L"Removed")) UnknownKey(key);
    if (files.adds.empty())
      Fail(std::wstring(key) + L": перед ним должна стоять строка File или Folder, к которой он "
                               L"относится");
    // "N |" in front: a size, or which of the rows of a name.
    const size_t bar = text.find(L'|');
    const std::optional<int64_t> parsed =
        bar == std::wstring_view::npos ? std::nullopt : WholeNumber(TrimBlanks(text.substr(0, bar)));
    const bool numbered = parsed.has_value();
    const int64_t number = parsed.value_or(0);
    if (row && (!numbered || number < 0 || number > FileList::kMaxFileSize))
      Fail(L"Row: ожидается размер файла в байтах (до 2147483647), \"|\" и относительное имя");
    if (!row && numbered && (number < 1 || number > INT32_MAX))
      Fail(L"Removed: номер повторения ожидается от 1 до 2147483647");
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
  const std::string& bytes_;
  int line_ = 0;
  Section section_ = Section::None;
  bool formatSeen_ = false;
  std::map<std::wstring, int> seen_;  // folded names of sections and keys, with their lines
  ProjectFile project_;
};

}  // namespace

ProjectFile LoadProjectFile(const std::wstring& path) {
  auto file = platform::FileStream::OpenRead(path, platform::Sharing::ShareRead);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.ReadBuffer(bytes.data(), bytes.size());
  file.Close();
  ProjectFile project = Reader(path, bytes).Read();
  std::vector<package::FileEntry> entries;
  entries.reserve(project.files.rows.size());
  for (const SavedRow& row : project.files.rows) entries.push_back(row.entry);
  if (const std::optional<std::wstring> problem = AnsiProblem(ProjectOf(project, entries, {})))
    throw ProjectFileError(path, *problem);
  return project;
}

}  // namespace builder
