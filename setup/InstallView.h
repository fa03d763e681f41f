#pragma once

#include <windows.h>

#include <string>

namespace setup {

// The controls of the launcher window that the installation drives, by their form names.
enum class Control {
  Label1,        // headline
  Label2,        // status line above the first bar
  Label4,        // relative name of the entry being installed
  ProgressBar1,  // progress through data.dat
  ProgressBar2,  // progress through the current entry
  GroupBox1,     // folder group of the folder page
  Button2,       // Back
  Button3,       // Next
  Button4,       // Cancel, at the end "Готово"
};

// The installation's only way to the screen: the launcher window implements it with its
// controls, tests and benchmarks with recorders.
class InstallView {
 public:
  virtual ~InstallView() = default;
  virtual void SetVisible(Control control, bool visible) = 0;
  virtual void SetEnabled(Control control, bool enabled) = 0;
  // A label's text or a button's caption.
  virtual void SetText(Control control, const std::wstring& text) = 0;
  // A progress bar's position, 0 to 100.
  virtual void SetPosition(Control bar, int position) = 0;
  // Processes the pending window messages. A close request met here must not end the run:
  // it is remembered and takes effect once the installation has returned and its error, if
  // any, has been answered.
  virtual void ProcessMessages() = 0;
  // Waits until `event` is signalled, processing the window messages as they arrive.
  virtual void WaitFor(HANDLE event) = 0;
};

}  // namespace setup
