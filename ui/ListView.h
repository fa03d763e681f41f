#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Control.h"

namespace ui {

struct ListColumn {
  std::wstring caption;
  int width;  // 96-DPI pixels
};

// A report-style list view with several rows selectable, holding no rows of its own
// (LVS_OWNERDATA): its owner keeps the data and answers OnGetText. SetRowCount takes effect
// when the message queue is next serviced, so that adding many rows costs nothing per row.
// The rows' texts are asked for as they are painted: a change of rows that stay in view
// shows with Refresh. Ctrl+A selects every row.
class ListView : public Control {
 public:
  ListView(Control* parent, Rect bounds, std::vector<ListColumn> columns);
  std::function<std::wstring(int row, int column)> OnGetText;
  // A key pressed while the list has the focus (a virtual key, such as VK_DELETE).
  std::function<void(WORD key)> OnKeyDown;
  int RowCount() const { return rows_; }
  void SetRowCount(int rows);
  // The selected rows, ascending; as the view shows them after the last flush.
  std::vector<int> SelectedRows() const;
  void SelectAll(bool selected);
  void Refresh();  // repaints the rows in view
  LRESULT HandleNotify(const NMHDR& header) override;
  void Flush() override;

 private:
  int rows_ = 0;
  std::wstring textBuffer_;  // holds the text of the last LVN_GETDISPINFO
};

}  // namespace ui
