#include "console/Arguments.h"

#include "package/AnsiText.h"
#include "platform/Text.h"

namespace console {
namespace {

constexpr std::wstring_view kOutput = L"--output";
constexpr std::wstring_view kAllowMissing = L"--allow-missing";
constexpr std::wstring_view kCodePage = L"--code-page";
constexpr wchar_t kCodePageExpected[] =
    L"После --code-page ожидается 874 или число от 1250 до 1258";
constexpr std::wstring_view kOneFile = L"--one-file";
constexpr std::wstring_view kFolder = L"--folder";
constexpr std::wstring_view kSet = L"--set";

bool IsHelp(std::wstring_view argument) {
  return argument == L"--help" || argument == L"-h" || argument == L"/?";
}

// The kind is not set because a new Command already starts as kWrongUsage. Options gathered before
// the mistake are dropped with the command they were in.
Command WrongUsage(std::wstring problem) {
  Command command;
  command.problem = std::move(problem);
  return command;
}

}  // namespace

const wchar_t kUsageLine[] =
    L"Использование: parcelo-build ПРОЕКТ [--output ПАПКА] [--allow-missing] [--one-file|--folder] "
    L"[--code-page N] [--set КЛЮЧ=ЗНАЧЕНИЕ]...";

const wchar_t kHelpText[] =
    L"Создаёт установочную программу по файлу проекта Parcelo так же,\r"
    L"как кнопка \"OK\" в окне Parcelo.\r"
    L"\r"
    L"Использование: parcelo-build ПРОЕКТ [--output ПАПКА] [--allow-missing] "
    L"[--one-file|--folder] [--code-page N] [--set КЛЮЧ=ЗНАЧЕНИЕ]...\r"
    L"\r"
    L"  ПРОЕКТ            файл проекта, сохранённый в Parcelo\r"
    L"  --output ПАПКА    папка для установочной программы вместо папки проекта\r"
    L"  --allow-missing   создать установку, даже если каких-то файлов из списка\r"
    L"                    проекта больше нет\r"
    L"  --one-file        один файл установки (без архиватора), что бы ни было\r"
    L"                    выбрано в проекте\r"
    L"  --folder          установка в папке (setup.ini, data.dat, программа\r"
    L"                    установки), без архиватора и не одним файлом\r"
    L"  --code-page N     кодовая страница Windows текстов установки вместо той, что\r"
    L"                    указана в проекте (874, 1250-1258); без неё и без CodePage\r"
    L"                    в проекте - кодовая страница ANSI Windows, на Linux 1251;\r"
    L"                    один файл установки хранит тексты в UTF-8: ему она не нужна\r"
    L"  --set КЛЮЧ=ЗНАЧЕНИЕ\r"
    L"                    значение ключа раздела [Project] вместо строки проекта:\r"
    L"                    ProductName, CompanyName, DefaultPath, SetupFileName,\r"
    L"                    OutputFolder, SfxArchive, ArchiverFolder, ArchiverPath,\r"
    L"                    OneFile, CodePage; значение пишется как в файле проекта,\r"
    L"                    путь берётся от папки проекта; можно указать несколько раз,\r"
    L"                    из нескольких для одного ключа действует последний.\r"
    L"                    --output, --one-file, --folder и --code-page сильнее --set\r"
    L"                    своих ключей\r"
    L"  --help            эта справка\r"
    L"\r"
    L"Вид установки (в папке, SFX - RAR архив или один файл) берётся из проекта,\r"
    L"если не указан --one-file или --folder.\r"
    L"Parcelo.dat и setup.ico берутся из папки самой программы parcelo-build, на Linux\r"
    L"без них там - из ../share/parcelo/ от её настоящего пути.\r"
    L"\r"
    L"Коды завершения: 0 - установочная программа создана, 1 - проект не принят,\r"
    L"2 - ошибка файлов или WinRAR, 64 - неверные параметры.";

Command ParseArguments(std::span<const std::wstring> arguments) {
  Command command;
  command.kind = Command::kBuild;
  BuildArguments& build = command.build;
  bool projectGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    if (IsHelp(argument)) {
      command.kind = Command::kHelp;
      return command;
    }
    if (argument == kAllowMissing) {
      build.allowMissing = true;
    } else if (argument == kOneFile || argument == kFolder) {
      const PackageKind kind = argument == kOneFile ? PackageKind::kOneFile : PackageKind::kFolder;
      if (build.kind && *build.kind != kind)
        return WrongUsage(L"Параметры --one-file и --folder нельзя указывать вместе");
      build.kind = kind;
    } else if (argument == kOutput || argument.starts_with(std::wstring(kOutput) + L"=")) {
      if (build.outputFolder) return WrongUsage(L"Параметр --output указан дважды");
      if (argument == kOutput && i + 1 == arguments.size())
        return WrongUsage(L"После --output не указана папка");
      build.outputFolder =
          argument == kOutput ? arguments[++i] : argument.substr(kOutput.size() + 1);
      if (build.outputFolder->empty()) return WrongUsage(L"После --output не указана папка");
    } else if (argument == kCodePage || argument.starts_with(std::wstring(kCodePage) + L"=")) {
      if (build.codePage != 0) return WrongUsage(L"Параметр --code-page указан дважды");
      if (argument == kCodePage && i + 1 == arguments.size()) return WrongUsage(kCodePageExpected);
      const std::wstring text =
          argument == kCodePage ? arguments[++i] : argument.substr(kCodePage.size() + 1);
      const bool digits = !text.empty() && text.size() <= 5 &&
                          text.find_first_not_of(L"0123456789") == std::wstring::npos;
      const int64_t number = digits ? std::stoll(text) : 0;
      if (!package::IsProjectCodePage(number)) return WrongUsage(kCodePageExpected);
      build.codePage = static_cast<unsigned>(number);
    } else if (argument == kSet || argument.starts_with(std::wstring(kSet) + L"=")) {
      if (argument == kSet && i + 1 == arguments.size())
        return WrongUsage(L"После --set не указано КЛЮЧ=ЗНАЧЕНИЕ");
      if (argument == kSet) ++i;
      // Named by its number among the arguments and its text, where a line would be named.
      const std::wstring named =
          platform::DecimalText(static_cast<int64_t>(i) + 1) + L" \"" + arguments[i] + L"\"";
      std::wstring problem;
      std::optional<builder::ProjectSetting> setting = builder::ReadProjectSetting(
          argument == kSet ? std::wstring_view(arguments[i])
                           : std::wstring_view(argument).substr(kSet.size() + 1),
          L"параметр " + named, problem);
      if (!setting) return WrongUsage(L"Параметр " + named + L": " + problem);
      build.settings.push_back(std::move(*setting));
    } else if (argument.size() > 1 && argument[0] == L'-') {
      return WrongUsage(L"Неизвестный параметр \"" + argument + L"\"");
    } else if (projectGiven) {
      return WrongUsage(L"Лишний параметр \"" + argument + L"\": проект можно указать только один");
    } else {
      build.project = argument;
      projectGiven = true;
    }
  }
  if (build.project.empty()) return WrongUsage(L"Не указан файл проекта");
  return command;
}

}  // namespace console
