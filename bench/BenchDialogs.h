#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "builder/DialogService.h"
#include "ui/DialogService.h"

namespace bench {

// Answers the builder window's dialogs and the build's boxes in a benchmark: the folder
// browser with one folder, every box with OK; keeps the last text shown.
class BenchDialogs final : public ui::DialogService, public builder::DialogService {
 public:
  int ShowMessageBox(std::wstring_view text, std::wstring_view, UINT) override {
    last = text;
    return IDOK;
  }
  void ShowMessage(std::wstring_view text) override { last = text; }
  bool RunOpenDialog(ui::OpenDialog&) override { return false; }
  bool RunSaveDialog(ui::SaveDialog&) override { return false; }
  bool RunFontDialog(ui::FontValue&) override { return false; }
  std::optional<std::wstring> BrowseForFolder(std::wstring_view) override { return folder; }

  std::wstring folder;
  std::wstring last;
};

}  // namespace bench
