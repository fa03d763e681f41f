// parcelo-build: the console build of a saved project.
#include <string>
#include <vector>

#include "console/Arguments.h"
#include "console/ConsoleBuild.h"
#include "console/ConsoleOutput.h"
#include "platform/ProgramMain.h"
#include "platform/Text.h"

// Help that was asked for goes to standard output with code 0; wrong usage goes to standard error
// with code 64, so scripts can tell them apart.
int ProgramMain(const std::vector<std::wstring>& arguments) {
  // Declared first so that it outlives the build and ends a leftover progress line on return.
  console::ConsoleOutput output;
  const console::Command command = console::ParseArguments(arguments);
  switch (command.kind) {
    case console::Command::kHelp:
      output.Out(console::kHelpText);
      return console::kExitBuilt;
    case console::Command::kWrongUsage:
      output.Err(L"parcelo-build: " + command.problem);
      output.Err(console::kUsageLine);
      return console::kExitUsage;
    case console::Command::kBuild:
      break;
  }
  return console::RunBuild(command.build, output);
}

int ProgramRefusedStart(const NotText& refused) {
  console::ConsoleOutput output;
  const std::wstring shown = L" \"" + refused.shown + L"\" записан не в UTF-8: ";
  switch (refused.what) {
    case NotText::What::Argument:
      output.Err(L"parcelo-build: параметр " + platform::DecimalText(refused.argument) + shown +
                 L"такое имя не прочитать как текст, и ни один файл по нему не открыть. "
                 L"Переименуйте файл или папку так, чтобы имя было в UTF-8");
      output.Err(console::kUsageLine);
      return console::kExitUsage;
    case NotText::What::CurrentFolder:
      output.Err(L"parcelo-build: путь текущей папки" + shown +
                 L"пути проекта от неё не найти. Запустите программу из папки, путь которой "
                 L"записан в UTF-8");
      break;
    case NotText::What::CurrentFolderGone:
      output.Err(L"parcelo-build: текущей папки больше нет (она удалена), пути проекта от неё "
                 L"не найти. Запустите программу из существующей папки");
      break;
    case NotText::What::ProgramPath:
      output.Err(L"parcelo-build: путь программы" + shown +
                 L"шаблон Parcelo.dat рядом с ней не найти. Поместите программу в папку, путь "
                 L"которой записан в UTF-8");
      break;
  }
  return console::kExitFailed;
}
