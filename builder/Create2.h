#pragma once

#include "builder/ProgressDisplay.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/ProgressBar.h"

// The progress window that the build shows beside the builder window. Its close box only
// hides it, and does nothing while the build has it greyed.
class TForm2 : public ui::Form, public builder::ProgressDisplay {
 public:
  TForm2(ui::Application& app, ui::Form* owner);

  ui::Label Label1{this, {18, 33, 321, 13}, L"", {.autoSize = false}};
  ui::ProgressBar ProgressBar1{this, {18, 52, 321, 17}};
  ui::Label Label2{this, {18, 93, 321, 13}, L"", {.autoSize = false}};
  ui::ProgressBar ProgressBar2{this, {18, 112, 321, 17}};

  // builder::ProgressDisplay
  void Show() override;
  void Close() override;
  void SetPhase(std::wstring_view text) override { Label1.SetText(text); }
  void SetFileName(std::wstring_view text) override { Label2.SetText(text); }
  void SetTotalBar(int percent) override { ProgressBar1.SetPosition(percent); }
  void SetFileBar(int percent) override { ProgressBar2.SetPosition(percent); }
  // Throws ui::Terminated once the builder window is gone: the build ends with it.
  void ProcessMessages() override;
  // Every message that wakes the wait is handled, so that the windows stay painted; throws
  // ui::Terminated once the builder window is gone, without waiting for WinRAR any longer.
  void WaitFor(const platform::Process& program) override;

  // Greyed, the close box leaves the window on screen, and so do Alt+F4 and the system menu.
  void SetCloseBoxEnabled(bool enabled);

 private:
  bool closable_ = true;
};
