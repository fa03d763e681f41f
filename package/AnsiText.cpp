#include "package/AnsiText.h"
#include "platform/Text.h"

#include <windows.h>

namespace package {

TextEncodingError::TextEncodingError(std::wstring_view text)
    : platform::Error(L"Текст \"" + std::wstring(text) +
                      L"\" содержит символы, которых нет в кодовой странице Windows " +
                      platform::DecimalText(GetACP()) + L"; замените их") {}

void AppendAnsi(std::string& out, std::wstring_view text) {
  if (text.empty()) return;
  int length = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0,
                                 nullptr, &usedDefault);
  if (size <= 0 || usedDefault) throw TextEncodingError(text);
  size_t start = out.size();
  out.resize(start + size);
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, out.data() + start, size,
                      nullptr, nullptr);
}

bool HasAnsiForm(std::wstring_view text) {
  if (text.empty()) return true;
  BOOL usedDefault = FALSE;
  const int size =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                          nullptr, 0, nullptr, &usedDefault);
  return size > 0 && !usedDefault;
}

std::string ToAnsi(std::wstring_view text) {
  std::string out;
  AppendAnsi(out, text);
  return out;
}

std::wstring FromAnsi(std::string_view bytes) {
  if (bytes.empty()) return {};
  int length = static_cast<int>(bytes.size());
  int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  std::wstring text(size, L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, text.data(), size);
  return text;
}

}  // namespace package
