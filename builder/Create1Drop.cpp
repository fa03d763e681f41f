// TForm1 takes files, folders and projects dragged onto it.
#include "builder/Create1.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace {

bool IsProjectFile(const std::wstring& path) {
  const std::wstring_view extension = builder::kProjectExtension;
  return path.size() > extension.size() && platform::EndsWithText(path, extension);
}

}  // namespace

ui::Memo* TForm1::MemoAt(POINT point) {
  for (ui::Memo* memo : {&Memo1, &Memo2}) {
    RECT bounds;
    if (IsWindowVisible(memo->Handle()) && GetWindowRect(memo->Handle(), &bounds) &&
        PtInRect(&bounds, point))
      return memo;
  }
  return nullptr;
}

// Asked as files are dragged over the window: nothing is taken while an add, a build or a
// reopening runs, nor while a dialog of the window is open; a project is taken anywhere; the
// memo of a used text page takes one file, its text, and that of a page not used nothing, so
// that a text meant for it does not go into the list.
bool TForm1::FormDragOver(const ui::FileDrag& drag) {
  if (busy_ || !Enabled()) return false;
  if (drag.paths.size() == 1 && IsProjectFile(drag.paths.front())) return true;
  if (const ui::Memo* memo = MemoAt(drag.point))
    return memo->Enabled() && drag.paths.size() == 1 &&
           !platform::DirectoryExists(drag.paths.front());
  return true;
}

// Files dropped: a project alone opens, wherever it lands; a text onto its used page loads
// as "Загрузить из файла..."; anything else is added as "Добавить файлы" adds files and
// "Добавить папку" folders, in one add with one report.
void TForm1::FormDragDrop(const ui::FileDrag& drag) {
  // An add, a build or a dialog may have begun since the drop was taken.
  if (!FormDragOver(drag)) return;
  if (drag.paths.size() == 1 && IsProjectFile(drag.paths.front()))
    return OpenProject(drag.paths.front());
  if (ui::Memo* memo = MemoAt(drag.point)) return LoadTextFile(*memo, drag.paths.front());
  PageControl1.SetActivePage(TabSheet2);
  AddToList([&](builder::AddReport& report) {
    for (const std::wstring& path : drag.paths) {
      if (platform::DirectoryExists(path)) {
        fileList_.AddFolder(path, report, [this] { RowAdded(); });
      } else {
        AddPickedFile(path, report);
      }
    }
  });
}
