#pragma once

#include <string>
#include <vector>

#include "ui/Application.h"
#include "ui/DialogService.h"
#include "ui/Dialogs.h"

namespace uitest {

// The one application object of the test program.
inline ui::Application& TestApplication() {
  static ui::Application application;
  return application;
}

// A dialog service that records each message box and answers with `answer`; pickers cancel.
class RecordingDialogs final : public ui::DialogService {
 public:
  struct Box {
    std::wstring text;
    std::wstring caption;
    UINT flags;
  };
  std::vector<Box> boxes;
  int answer = IDOK;

  RecordingDialogs() { TestApplication().SetDialogs(*this); }
  ~RecordingDialogs() override { TestApplication().ResetDialogs(); }

  int ShowMessageBox(std::wstring_view text, std::wstring_view caption, UINT flags) override {
    boxes.push_back({std::wstring(text), std::wstring(caption), flags});
    return answer;
  }
  void ShowMessage(std::wstring_view text) override {
    ShowMessageBox(text, TestApplication().Title(), MB_OK);
  }
  bool RunOpenDialog(ui::OpenDialog&) override { return false; }
  bool RunSaveDialog(ui::SaveDialog&) override { return false; }
  bool RunFontDialog(ui::FontValue&) override { return false; }
  std::optional<std::wstring> BrowseForFolder(std::wstring_view) override { return std::nullopt; }
};

}  // namespace uitest
