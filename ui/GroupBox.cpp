#include "ui/GroupBox.h"

#include <vsstyle.h>

#include <string>

#include "ui/Theme.h"

namespace ui {

GroupBox::GroupBox(Control* parent, Rect bounds, std::wstring_view caption)
    : Container(parent, bounds, caption) {}

void GroupBox::Paint(HDC dc) {
  RECT client;
  GetClientRect(window_, &client);
  HGDIOBJ oldFont = SelectObject(dc, FontHandleOf());
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  RECT frame = client;
  frame.top += metrics.tmHeight / 2;
  if (ThemeData theme(window_, L"BUTTON"); theme) {
    theme.DrawBackground(dc, BP_GROUPBOX, IsWindowEnabled(window_) ? GBS_NORMAL : GBS_DISABLED,
                         frame);
  } else {
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  }
  const std::wstring caption = Text();
  if (!caption.empty()) {
    RECT textArea{Scale(8), 0, client.right - Scale(8), metrics.tmHeight};
    DrawTextW(dc, caption.c_str(), -1, &textArea, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    RECT gap = textArea;
    gap.left -= Scale(2);
    gap.right += Scale(2);
    FillRect(dc, &gap, BackBrush());
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(
        dc, IsWindowEnabled(window_) ? ToColorRef(font_.color) : GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, caption.c_str(), -1, &textArea, DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
}

void GroupBox::SiblingCreated(Control& sibling) {
  // A title is a strip across the top edge, inside the frame's width; a large control that
  // only overlaps the frame (shown on another page) keeps its place in the tab order.
  const Rect& title = sibling.Bounds();
  const int bottom = title.top + title.height;
  const bool onTopEdge = title.top <= bounds_.top + 4 && bottom > bounds_.top &&
                         bottom <= bounds_.top + 24 && title.left >= bounds_.left &&
                         title.left + title.width <= bounds_.left + bounds_.width;
  if (!onTopEdge) return;
  // Just above the frame in Z-order, so that the frame (WS_CLIPSIBLINGS) leaves it alone.
  HWND above = GetWindow(window_, GW_HWNDPREV);
  SetWindowPos(sibling.Handle(), above ? above : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace ui
