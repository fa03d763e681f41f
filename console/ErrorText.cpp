#include "console/ErrorText.h"

#include <string_view>

namespace console {
namespace {

using Action = platform::SystemError::Action;

std::wstring_view ActionText(Action action) {
  switch (action) {
    case Action::FileCreate:
      return L"Не удалось создать файл";
    case Action::FileOpen:
      return L"Не удалось открыть файл";
    case Action::FileRead:
      return L"Не удалось прочитать файл";
    case Action::FileWrite:
      return L"Не удалось записать файл";
    case Action::FileDelete:
      return L"Не удалось удалить файл";
    case Action::RegistryRead:
      return L"Не удалось прочитать раздел реестра";
    case Action::ProgramStart:
      return L"Не удалось запустить программу";
  }
  // Reached only by an action without a case above; the sentence still reads on with the subject
  // and cause.
  return L"Не удалось";
}

}  // namespace

std::wstring ErrorText(const platform::Error& error) {
  const auto* refusal = dynamic_cast<const platform::SystemError*>(&error);
  if (!refusal) return platform::ErrorReportText(error.Message());
  std::wstring text(ActionText(refusal->What()));
  text += L" \"";
  text += refusal->Subject();
  text += L"\": ";
  text += platform::CauseText(refusal->Code());
  text += L'.';
  return text;
}

}  // namespace console
