/*
 * Builds one Russian sentence from an error. A SystemError becomes the action, its subject in
 * quotes and the cause, such as: Не удалось открыть файл "a.dat": файл не найден. Any other error
 * keeps its own message.
 */
#include "console/ErrorText.h"

#include <string_view>

#include "platform/Text.h"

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

std::wstring CauseText(platform::ErrorCode code) {
  switch (platform::CauseOf(code)) {
    case platform::Cause::FileNotFound:
      return L"файл не найден.";
    case platform::Cause::PathNotFound:
      return L"папка не найдена.";
    case platform::Cause::AccessDenied:
      return L"доступ запрещён.";
    case platform::Cause::SharingViolation:
      return L"файл занят другой программой.";
    case platform::Cause::Other:
      // Leaves the switch for the system's own text, followed by the code so that an uncommon
      // cause can be looked up.
      break;
  }
  return platform::SystemMessage(code) + L" (код ошибки " + platform::DecimalText(code) + L").";
}

}  // namespace

std::wstring ErrorText(const platform::Error& error) {
  // The pointer form of the cast gives null for other errors instead of throwing.
  const auto* refusal = dynamic_cast<const platform::SystemError*>(&error);
  if (!refusal) return platform::ErrorReportText(error.Message());
  std::wstring text(ActionText(refusal->What()));
  text += L" \"";
  text += refusal->Subject();
  text += L"\": ";
  text += CauseText(refusal->Code());
  return text;
}

}  // namespace console
