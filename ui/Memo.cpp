#include "ui/Edit.h"

namespace ui {
namespace {

DWORD MemoWindowStyle(const MemoStyle& style) {
  DWORD windowStyle = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL | WS_TABSTOP;
  if (style.readOnly) windowStyle |= ES_READONLY;
  if (!style.wordWrap) windowStyle |= ES_AUTOHSCROLL;
  if (style.scrollBars) windowStyle |= WS_VSCROLL | (style.wordWrap ? 0 : WS_HSCROLL);
  return windowStyle;
}

}  // namespace

Memo::Memo(Control* parent, Rect bounds, MemoStyle style)
    : Control(parent, bounds, L"EDIT", MemoWindowStyle(style), WS_EX_CLIENTEDGE, {}) {
  backColor_ = kWindow;
  if (window_) Memo::WindowCreated();
}

void Memo::WindowCreated() {
  // Without this the control stops taking text at 32,767 characters, silently.
  SendMessageW(window_, EM_SETLIMITTEXT, 0, 0);
}

std::vector<std::wstring> Memo::Lines() const {
  const std::wstring text = Text();
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) {
      lines.emplace_back(text, start);
      break;
    }
    lines.emplace_back(text, start, end - start);
    start = end + 1;
    if (text[end] == L'\r' && start < text.size() && text[start] == L'\n') ++start;
  }
  return lines;
}

void Memo::SetLines(const std::vector<std::wstring>& lines) {
  std::wstring text;
  size_t size = 0;
  for (const std::wstring& line : lines) size += line.size() + 2;
  text.reserve(size);
  for (const std::wstring& line : lines) {
    if (!text.empty() || &line != &lines.front()) text += L"\r\n";
    text += line;
  }
  // Lines() takes a final line break as the end of the last line: an empty last line needs
  // one of its own.
  if (!lines.empty() && lines.back().empty()) text += L"\r\n";
  PutText(text);
}

HBRUSH Memo::HandleCtlColor(HDC dc) {
  return PaintColors(dc, font_.color, false);
}

}  // namespace ui
