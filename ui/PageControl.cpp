#include "ui/PageControl.h"

#include <commctrl.h>
#include <vsstyle.h>

#include <algorithm>
#include <string>

#include "ui/Theme.h"

namespace ui {

PageControl::PageControl(Control* parent, Rect bounds)
    : Control(parent, bounds, WC_TABCONTROLW, WS_TABSTOP | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
              {}) {}

TabSheet* PageControl::ActivePage() const {
  return active_ < 0 ? nullptr : sheets_[static_cast<size_t>(active_)];
}

void PageControl::SetActivePage(TabSheet& sheet) {
  const auto found = std::find(sheets_.begin(), sheets_.end(), &sheet);
  if (found == sheets_.end()) return;
  SendMessageW(window_, TCM_SETCURSEL, static_cast<WPARAM>(found - sheets_.begin()), 0);
  ShowSelected();
}

LRESULT PageControl::HandleNotify(const NMHDR& header) {
  if (header.code == TCN_SELCHANGE) ShowSelected();
  return 0;
}

// The selected sheet shows, every other one hides. A focus on a sheet moves into the one now
// shown: left on a hidden control, no key would reach it, and the dialog manager's search for
// an Alt+letter (Alt+Space too) never comes back to it and runs on for ever. A focus on the
// tabs stays, so that the arrows go on moving between them.
void PageControl::ShowSelected() {
  const HWND focus = GetFocus();
  const bool focusOnSheet = focus && focus != window_ && IsChild(window_, focus);
  active_ = static_cast<int>(SendMessageW(window_, TCM_GETCURSEL, 0, 0));
  for (size_t i = 0; i < sheets_.size(); ++i) {
    if (static_cast<int>(i) != active_) sheets_[i]->SetVisible(false);
  }
  TabSheet* sheet = ActivePage();
  if (sheet) {
    SetWindowPos(sheet->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  }
  if (focusOnSheet && !IsWindowVisible(focus)) {
    const HWND first = sheet ? GetNextDlgTabItem(sheet->Handle(), nullptr, FALSE) : nullptr;
    ::SetFocus(first && IsChild(sheet->Handle(), first) ? first : window_);
  }
}

RECT PageControl::DisplayArea() const {
  RECT area;
  GetClientRect(window_, &area);
  SendMessageW(window_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  return area;
}

void PageControl::AddSheet(TabSheet& sheet, std::wstring_view caption) {
  std::wstring text(caption);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text.data();
  SendMessageW(window_, TCM_INSERTITEMW, sheets_.size(), reinterpret_cast<LPARAM>(&item));
  sheets_.push_back(&sheet);
  // The tab row may have changed: every sheet fills the display area again.
  const RECT area = DisplayArea();
  for (TabSheet* each : sheets_) {
    SetWindowPos(each->Handle(), nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (active_ < 0) {
    active_ = 0;
  } else {
    sheet.SetVisible(false);
  }
}

TabSheet::TabSheet(PageControl* pages, std::wstring_view caption) : Container(pages, {}, {}) {
  pages->AddSheet(*this, caption);
  // A themed tab's page has a colour of its own (white on Windows 10), which the controls
  // on the sheet take as their background.
  if (ThemeData theme(pages->Handle(), L"TAB"); theme) {
    RECT area;
    GetClientRect(window_, &area);
    backColor_ =
        static_cast<ColorValue>(theme.MiddleColor(TABP_BODY, 0, {area.right, area.bottom}));
  }
}

}  // namespace ui
