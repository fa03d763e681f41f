/*
 * Shows rows whose texts stay with the owner. SetRowCount records the number and defers; Flush
 * later compares it with the control's own count and sends it if they differ. When the control
 * needs a cell's text it sends a notification, which HandleNotify answers by calling OnGetText.
 */
#include "ui/ListView.h"

#include <commctrl.h>

#include "ui/Application.h"

namespace ui {

ListView::ListView(Control* parent, Rect bounds, std::vector<ListColumn> columns)
    : Control(parent, bounds, WC_LISTVIEWW,
              LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP, WS_EX_CLIENTEDGE, {}) {
  backColor_ = kWindow;
  SendMessageW(window_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
               LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (size_t i = 0; i < columns.size(); ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = columns[i].caption.data();
    column.cx = Scale(columns[i].width);
    column.iSubItem = static_cast<int>(i);
    SendMessageW(window_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
}

void ListView::SetRowCount(int rows) {
  if (rows == rows_) return;
  rows_ = rows;
  Defer();
}

void ListView::Flush() {
  const int shown = static_cast<int>(SendMessageW(window_, LVM_GETITEMCOUNT, 0, 0));
  // Compared with the control's own count, so rows going from 5 to 8 and back to 5 between flushes
  // send nothing.
  if (shown == rows_) return;
  // Rows added at the end leave the visible ones as they are; fewer rows repaint all.
  const LPARAM flags = rows_ > shown ? LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL : LVSICF_NOSCROLL;
  SendMessageW(window_, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows_), flags);
}

std::vector<int> ListView::SelectedRows() const {
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(SendMessageW(window_, LVM_GETSELECTEDCOUNT, 0, 0)));
  // Each search starts after the row given, so -1 begins at row 0 and the result comes out
  // ascending.
  for (int row = -1;;) {
    row = static_cast<int>(SendMessageW(window_, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                        MAKELPARAM(LVNI_SELECTED, 0)));
    if (row < 0) return rows;
    rows.push_back(row);
  }
}

void ListView::SelectAll(bool selected) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  item.state = selected ? LVIS_SELECTED : 0;
  // Item -1 means every row; the state mask limits the change to the selection, so the focused row
  // stays.
  SendMessageW(window_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

void ListView::Refresh() {
  InvalidateRect(window_, nullptr, FALSE);
}

LRESULT ListView::HandleNotify(const NMHDR& header) {
  if (header.code == LVN_KEYDOWN) {
    const WORD key = reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey;
    // Alt must be up because AltGr arrives as Ctrl+Alt; that combination goes to OnKeyDown
    // instead.
    if (key == 'A' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
      SelectAll(true);
    } else if (OnKeyDown) {
      Dispatch([&] { OnKeyDown(key); });
    }
    return 0;
  }
  if (header.code != LVN_GETDISPINFOW) return 0;
  LVITEMW& item = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header)).item;
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return 0;
  textBuffer_.clear();
  if (OnGetText) Dispatch([&] { textBuffer_ = OnGetText(item.iItem, item.iSubItem); });
  // Copies at most cchTextMax - 1 characters and a null, so 260 leaves room for 259; without
  // OnGetText the cell is empty.
  lstrcpynW(item.pszText, textBuffer_.c_str(), item.cchTextMax);
  return 0;
}

}  // namespace ui
