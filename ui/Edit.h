#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Control.h"
#include "ui/Label.h"

namespace ui {

// A one-line edit. OnChange runs whenever its text really changes, by typing or by SetText;
// SetText with the text it already holds runs nothing (WM_SETTEXT alone would notify even
// then). A change by SetText runs OnChange before SetText returns, so that what it throws
// reaches SetText's caller.
class Edit : public Control {
 public:
  Edit(Control* parent, Rect bounds, std::wstring_view text = {});
  void SetText(std::wstring_view text);
  void SetReadOnly(bool readOnly);
  std::function<void()> OnChange;
  // While OnChange runs: whether the change came from the keyboard (or a paste), not SetText.
  bool ChangeTyped() const { return changeTyped_; }
  // The edit lost the focus.
  std::function<void()> OnExit;
  void HandleCommand(WORD code) override;
  HBRUSH HandleCtlColor(HDC dc) override;  // also for the read-only and disabled look

 protected:
  Edit(Control* parent, Rect bounds, DWORD style, std::wstring_view text);

 private:
  bool settingText_ = false;
  bool changeTyped_ = false;
};

// An edit with its label above it, the label's left edge on the edit's. The label shows,
// hides and greys with the edit.
class LabeledEdit : public Edit {
 public:
  LabeledEdit(Control* parent, Rect bounds, std::wstring_view labelCaption,
              std::wstring_view text = {});
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  Label EditLabel;
};

struct MemoStyle {
  bool readOnly = false;
  bool wordWrap = false;
  bool scrollBars = true;  // both
};

// A multi-line edit of any length (EM_SETLIMITTEXT 0). Its lines are the text's own lines,
// split at CR LF, a lone CR or a lone LF, never the wrapped lines on screen. With word wrap
// there is no horizontal scroll bar (the edit control would stop wrapping).
class Memo : public Control {
 public:
  Memo(Control* parent, Rect bounds, MemoStyle style = {});
  std::vector<std::wstring> Lines() const;
  // Replaces every line; the lines are joined by CR LF.
  void SetLines(const std::vector<std::wstring>& lines);
  HBRUSH HandleCtlColor(HDC dc) override;

 protected:
  void WindowCreated() override;
};

}  // namespace ui
