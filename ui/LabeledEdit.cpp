#include "ui/Edit.h"

namespace ui {
namespace {

// The label stands above the edit with 3 pixels between, its left edge on the edit's.
Rect LabelBounds(Rect edit) {
  return {edit.left, edit.top - 16, edit.width, 13};
}

}  // namespace

LabeledEdit::LabeledEdit(Control* parent, Rect bounds, std::wstring_view labelCaption,
                         std::wstring_view text)
    : Edit(parent, bounds, text), EditLabel(parent, LabelBounds(bounds), labelCaption) {}

void LabeledEdit::SetVisible(bool visible) {
  Edit::SetVisible(visible);
  EditLabel.SetVisible(visible);
}

void LabeledEdit::SetEnabled(bool enabled) {
  Edit::SetEnabled(enabled);
  EditLabel.SetEnabled(enabled);
}

}  // namespace ui
