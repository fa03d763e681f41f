/*
 * Converts between UTF-16 text and bytes in a code page or UTF-8. The conversions ask the system
 * for the size first and then fill a buffer of just that size; HasCodePageForm stops after the
 * first step. Empty input is answered before any call, because the system functions fail on a
 * length of 0. AppendInCodePage, HasCodePageForm and FromUtf8 refuse what has no exact form, while
 * FromCodePage and FromUtf8Lossy pass no strict flag and so put up with malformed bytes.
 */
#include "platform/CodePage.h"

#include <windows.h>

namespace platform {

unsigned SystemCodePage() {
  return GetACP();
}

bool AppendInCodePage(unsigned codePage, std::wstring_view text, std::string& out) {
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr,
                                       0, nullptr, &usedDefault);
  // A character the code page lacks sets usedDefault, and the text is refused before out has been
  // touched.
  if (size <= 0 || usedDefault) return false;
  const size_t start = out.size();
  out.resize(start + size);
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, out.data() + start, size,
                      nullptr, nullptr);
  return true;
}

bool HasCodePageForm(unsigned codePage, std::wstring_view text) {
  if (text.empty()) return true;
  BOOL usedDefault = FALSE;
  const int size =
      WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(),
                          static_cast<int>(text.size()), nullptr, 0, nullptr, &usedDefault);
  return size > 0 && !usedDefault;
}

std::wstring FromCodePage(unsigned codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const int size = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  std::wstring text(size, L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), length, text.data(), size);
  return text;
}

bool FromUtf8(std::string_view bytes, std::wstring& text) {
  // Cleared first, so that a failed conversion leaves an empty text and not an old one.
  text.clear();
  if (bytes.empty()) return true;
  const int length = static_cast<int>(bytes.size());
  const int size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (size <= 0) return false;
  text.resize(static_cast<size_t>(size));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), length, text.data(), size);
  return true;
}

std::wstring FromUtf8Lossy(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
  std::wstring text(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, text.data(), size);
  return text;
}

}  // namespace platform
