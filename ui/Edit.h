#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Control.h"
#include "ui/Label.h"

namespace ui {

// A one-line edit. OnChange runs whenever its text really changes, by typing or by SetText;
// SetText with the text it already holds runs nothing.
class Edit : public Control {
 public:
  Edit(Control* parent, Rect bounds, std::wstring_view text = {});
  void SetReadOnly(bool readOnly);
  std::function<void()> OnChange;
  void HandleCommand(WORD code) override;
  HBRUSH HandleCtlColor(HDC dc) override;  // also for the read-only and disabled look
};

// An edit with its label above it, the label's left edge on the edit's.
class LabeledEdit : public Edit {
 public:
  LabeledEdit(Control* parent, Rect bounds, std::wstring_view labelCaption,
              std::wstring_view text = {});
  Label EditLabel;
};

struct MemoStyle {
  bool readOnly = false;
  bool wordWrap = false;
  bool scrollBars = true;  // both
};

// A multi-line edit of any length (EM_SETLIMITTEXT 0). Its lines are the text's own lines,
// split at CR LF, never the wrapped lines on screen.
class Memo : public Control {
 public:
  Memo(Control* parent, Rect bounds, MemoStyle style = {});
  std::vector<std::wstring> Lines() const;
  // Replaces every line; the lines are joined by CR LF.
  void SetLines(const std::vector<std::wstring>& lines);
  HBRUSH HandleCtlColor(HDC dc) override;
};

}  // namespace ui
