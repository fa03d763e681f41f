#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Font.h"

namespace ui {

// A file-open dialog object whose settings carry over between uses, as a form keeps one.
class OpenDialog {
 public:
  // Pairs of description and pattern separated by "|": "Текстовые файлы (*.txt)|*.txt|...".
  std::wstring filter;
  bool multiSelect = true;
  std::wstring initialDir;  // empty: the system's choice
  bool mustExist = false;   // a typed name must name an existing file

  // Shows the dialog through the application's dialog service; true when the user confirmed.
  // A typed name need not exist unless mustExist. The current directory is left alone.
  bool Execute();
  // The confirmed full paths, in the order the dialog returns them.
  const std::vector<std::wstring>& Files() const { return files_; }
  const std::wstring& FileName() const;  // the first of Files(), or empty

  void SetFiles(std::vector<std::wstring> files) { files_ = std::move(files); }

 private:
  std::vector<std::wstring> files_;
};

// A save-file dialog object: it proposes `fileName` in `initialDir` and asks before it
// replaces an existing file.
class SaveDialog {
 public:
  std::wstring filter;      // as OpenDialog's
  std::wstring defaultExt;  // without the dot: appended to a name typed without one
  std::wstring initialDir;  // empty: the system's choice
  std::wstring fileName;    // proposed; on confirmation the chosen full path

  // Shows the dialog through the application's dialog service; true when the user confirmed.
  // The current directory is left alone.
  bool Execute();
};

// The font dialog: face, size, style and colour.
class FontDialog {
 public:
  FontValue font;
  // True when the user confirmed; `font` then holds the choice (size from iPointSize).
  bool Execute();
};

// The system folder browser over the whole shell namespace, file-system folders only,
// nothing preselected; the instruction text stands above the tree. The chosen folder's full
// path as the system gives it, or nothing when cancelled.
std::optional<std::wstring> BrowseForFolder(std::wstring_view instruction);

}  // namespace ui
