#include "builder/Project.h"

#include "package/AnsiText.h"
#include "package/Convert.h"
#include "package/Utf8.h"
#include "platform/Text.h"

namespace builder {
namespace {

// Where in the project the message finds the text.
const wchar_t* PlaceOf(TextField field) {
  switch (field) {
    case TextField::ProductName:
      return L"В названии продукта";
    case TextField::CompanyName:
      return L"В названии фирмы";
    case TextField::DefaultPath:
      return L"В пути установки по умолчанию";
    case TextField::ReadMeFontName:
      return L"В имени шрифта информации";
    case TextField::LicenseFontName:
      return L"В имени шрифта лицензии";
    case TextField::FileName:
      return L"В имени файла из списка";
    case TextField::ReadMeText:
      return L"В тексте информации";
    case TextField::LicenseText:
      return L"В тексте лицензии";
  }
  return L"";
}

}  // namespace

int64_t TotalSize(std::span<const package::FileEntry> entries) {
  int64_t total = 0;
  // Two entries of 2000000000 bytes give 4000000000, which a signed 32-bit total could not hold.
  for (const package::FileEntry& entry : entries) total += package::StrToInt(entry.sizeText);
  return total;
}

std::optional<std::wstring> TextProblem(TextField field, std::wstring_view text, bool oneFile) {
  if (oneFile ? package::HasUtf8Form(text) : package::HasAnsiForm(text)) return std::nullopt;
  const std::wstring start = std::wstring(PlaceOf(field)) + L" \"" + std::wstring(text);
  if (oneFile)
    return start +
           L"\" есть половина суррогатной пары UTF-16 без второй: у такого знака нет формы в "
           L"UTF-8. Такой текст нельзя записать в файл установки";
  return start + L"\" есть знаки, которых нет в кодовой странице Windows " +
         platform::DecimalText(package::CodePageNumber()) +
         L". Такой текст нельзя записать в файлы установки";
}

std::optional<std::wstring> TextProblem(const Project& project) {
  const bool oneFile = project.oneFile;
  const std::pair<TextField, const std::wstring*> fields[] = {
      {TextField::ProductName, &project.productName},
      {TextField::CompanyName, &project.companyName},
      {TextField::DefaultPath, &project.defaultPath},
      {TextField::ReadMeFontName, &project.readMe.font.name},
      {TextField::LicenseFontName, &project.license.font.name},
  };
  for (const auto& [field, text] : fields)
    if (auto problem = TextProblem(field, *text, oneFile)) return problem;
  for (const package::FileEntry& entry : project.entries)
    if (auto problem = TextProblem(TextField::FileName, entry.relativeName, oneFile))
      return problem;
  const std::pair<TextField, const TextPage*> pages[] = {
      {TextField::ReadMeText, project.useReadMe ? &project.readMe : nullptr},
      {TextField::LicenseText, project.useLicense ? &project.license : nullptr},
  };
  for (const auto& [field, page] : pages) {
    if (page == nullptr) continue;
    // The part would begin with EF BB BF, which the launcher takes for a damaged package.
    if (oneFile && !page->lines.empty() && page->lines.front().starts_with(L'\xFEFF'))
      return std::wstring(PlaceOf(field)) + L" первый знак - U+FEFF (метка порядка байтов): " +
             L"с ним файл установки не прочитать. Уберите этот знак из начала текста";
    for (const std::wstring& line : page->lines)
      if (auto problem = TextProblem(field, line, oneFile)) return problem;
  }
  return std::nullopt;
}

}  // namespace builder
