/*
 * Adds up the entries' listed sizes and finds texts that the ANSI code page cannot hold. The check
 * of a whole project passes its texts one by one to the check of a single text, which on failure
 * builds a message that starts with the place from PlaceOf. The first failure ends the search.
 */
#include "builder/Project.h"

#include "package/AnsiText.h"
#include "package/Convert.h"
#include "platform/Text.h"

namespace builder {
namespace {

// Where in the project the message finds the text.
const wchar_t* PlaceOf(AnsiField field) {
  switch (field) {
    case AnsiField::ProductName:
      return L"В названии продукта";
    case AnsiField::CompanyName:
      return L"В названии фирмы";
    case AnsiField::DefaultPath:
      return L"В пути установки по умолчанию";
    case AnsiField::ReadMeFontName:
      return L"В имени шрифта информации";
    case AnsiField::LicenseFontName:
      return L"В имени шрифта лицензии";
    case AnsiField::FileName:
      return L"В имени файла из списка";
    case AnsiField::ReadMeText:
      return L"В тексте информации";
    case AnsiField::LicenseText:
      return L"В тексте лицензии";
  }
  // Reached only by a value outside the enumerators; without a default case, compilers can warn
  // when a new enumerator has no text here.
  return L"";
}

}  // namespace

int64_t TotalSize(std::span<const package::FileEntry> entries) {
  int64_t total = 0;
  // Two entries of 2000000000 bytes give 4000000000, which a signed 32-bit total could not hold.
  for (const package::FileEntry& entry : entries) total += package::StrToInt(entry.sizeText);
  return total;
}

std::optional<std::wstring> AnsiProblem(AnsiField field, std::wstring_view text) {
  if (package::HasAnsiForm(text)) return std::nullopt;
  return std::wstring(PlaceOf(field)) + L" \"" + std::wstring(text) +
         L"\" есть знаки, которых нет в кодовой странице Windows " +
         platform::DecimalText(package::CodePageNumber()) +
         L". Такой текст нельзя записать в файлы установки";
}

std::optional<std::wstring> AnsiProblem(const Project& project) {
  // These are checked whichever pages are in use, the font names included.
  const std::pair<AnsiField, const std::wstring*> fields[] = {
      {AnsiField::ProductName, &project.productName},
      {AnsiField::CompanyName, &project.companyName},
      {AnsiField::DefaultPath, &project.defaultPath},
      {AnsiField::ReadMeFontName, &project.readMe.font.name},
      {AnsiField::LicenseFontName, &project.license.font.name},
  };
  for (const auto& [field, text] : fields)
    if (auto problem = AnsiProblem(field, *text)) return problem;
  for (const package::FileEntry& entry : project.entries)
    if (auto problem = AnsiProblem(AnsiField::FileName, entry.relativeName)) return problem;
  // A null pointer marks a page that is switched off, so its lines cannot stop a build.
  const std::pair<AnsiField, const TextPage*> pages[] = {
      {AnsiField::ReadMeText, project.useReadMe ? &project.readMe : nullptr},
      {AnsiField::LicenseText, project.useLicense ? &project.license : nullptr},
  };
  for (const auto& [field, page] : pages) {
    if (page == nullptr) continue;
    for (const std::wstring& line : page->lines)
      if (auto problem = AnsiProblem(field, line)) return problem;
  }
  return std::nullopt;
}

}  // namespace builder
