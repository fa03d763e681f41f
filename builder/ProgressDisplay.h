#pragma once

#include <string_view>

#include "platform/Process.h"

namespace builder {

// Where a long operation shows how far it is: in the builder the progress window, whose two
// labels and two bars keep whatever was last set until they are set again.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  // Shows the display without blocking the builder window.
  virtual void Show() = 0;
  virtual void Close() = 0;
  virtual void SetPhase(std::wstring_view text) = 0;     // the upper label
  virtual void SetFileName(std::wstring_view text) = 0;  // the lower label
  virtual void SetTotalBar(int percent) = 0;             // the upper bar, 0..100
  virtual void SetFileBar(int percent) = 0;              // the lower bar, 0..100
  // Handles the window messages waiting in the queue, so that the windows stay painted.
  virtual void ProcessMessages() = 0;
  // Sleeps until the program has ended; a window handles its messages meanwhile.
  virtual void WaitFor(const platform::Process& program) = 0;
};

}  // namespace builder
