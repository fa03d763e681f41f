#include "package/AnsiText.h"

#include "platform/CodePage.h"
#include "platform/Text.h"

namespace package {
namespace {

unsigned codePage = platform::kSystemCodePage;

}  // namespace

TextEncodingError::TextEncodingError(std::wstring_view text, TextEncoding encoding)
    : platform::Error(L"Текст \"" + std::wstring(text) +
                      (encoding == TextEncoding::kUtf8
                           ? std::wstring(L"\" содержит половину суррогатной пары UTF-16 без "
                                          L"второй, у такого знака нет формы в UTF-8; уберите её")
                           : L"\" содержит символы, которых нет в кодовой странице Windows " +
                                 platform::DecimalText(CodePageNumber()) + L"; замените их")) {}

void AppendText(std::string& out, std::wstring_view text, TextEncoding encoding) {
  if (encoding == TextEncoding::kAnsi) {
    AppendAnsi(out, text);
  } else if (!AppendUtf8(out, text)) {
    throw TextEncodingError(text, encoding);
  }
}

void UseCodePage(unsigned number) {
  codePage = number;
}

unsigned CodePageNumber() {
  // The stored 0 only means "the system's", so messages get the real number.
  return codePage == platform::kSystemCodePage ? platform::SystemCodePage() : codePage;
}

// Saves the old page before the body replaces it.
CodePageScope::CodePageScope(unsigned number) : previous_(codePage) {
  codePage = number;
}

CodePageScope::~CodePageScope() {
  codePage = previous_;
}

void AppendAnsi(std::string& out, std::wstring_view text) {
  if (!platform::AppendInCodePage(codePage, text, out)) throw TextEncodingError(text);
}

bool HasAnsiForm(std::wstring_view text) {
  return platform::HasCodePageForm(codePage, text);
}

std::string ToAnsi(std::wstring_view text) {
  std::string out;
  AppendAnsi(out, text);
  return out;
}

std::wstring FromAnsi(std::string_view bytes) {
  return platform::FromCodePage(codePage, bytes);
}

}  // namespace package
