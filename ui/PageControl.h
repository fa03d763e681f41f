#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "ui/Container.h"

namespace ui {

class TabSheet;

// A tab control whose pages are TabSheets; the first sheet added is in front.
class PageControl : public Control {
 public:
  PageControl(Control* parent, Rect bounds);
  TabSheet* ActivePage() const;
  void SetActivePage(TabSheet& sheet);
  LRESULT HandleNotify(const NMHDR& header) override;

 private:
  friend class TabSheet;
  void AddSheet(TabSheet& sheet, std::wstring_view caption);
  void ShowSelected();
  RECT DisplayArea() const;
  std::vector<TabSheet*> sheets_;
  int active_ = -1;
};

// One page of a PageControl: a container, a child of the tab control, that fills the tab's
// display area and paints the page's background.
class TabSheet : public Container {
 public:
  TabSheet(PageControl* pages, std::wstring_view caption);
};

}  // namespace ui
