// A form whose controls' windows are made when first needed.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/MessageQueue.h"
#include "ui/ProgressBar.h"
#include "ui_test_app.h"

namespace {

// A text of more than 255 characters would come back cut, and since the buffer starts zeroed, a
// failed read yields an empty string.
std::wstring WindowText(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// The child windows of `parent` that exist, front to back, read without asking any wrapper
// for its handle (which would make the window).
std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  // GW_CHILD gives the child at the top of the Z-order and GW_HWNDNEXT the one below it. Only
  // direct children are walked, so the edit and label inside the group box never appear in the
  // form's list.
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

// The form has seven direct children, and the group box holds Edit1 and Label2. The order in which
// the members are declared is the Z-order and tab order that the tests expect, so moving or adding
// a control changes their lists and counts.
class OnDemandForm : public ui::Form {
 public:
  OnDemandForm()
      : Form(uitest::TestApplication(),
             {.caption = L"Страницы", .bounds = {120, 80, 420, 300}, .controlsOnDemand = true}) {
    uitest::TestApplication().SetMainForm(nullptr);
    // The body runs after all members are initialised, so the counters declared below the controls
    // are already zero here.
    Button1.OnClick = [this] { ++clicks; };
    Edit1.OnChange = [this] { ++changes; };
  }

  ui::Label Label1{this, {8, 8, 0, 0}, L"Первая страница"};
  ui::GroupBox GroupBox1{this, {8, 40, 250, 100}, L"Папка"};
  ui::Edit Edit1{&GroupBox1, {12, 20, 180, 21}};
  ui::Label Label2{&GroupBox1, {12, 56, 0, 0}, L"Свободно:"};
  ui::Button Button1{this, {8, 150, 75, 25}, L"Далее >"};
  ui::CheckBox CheckBox1{this, {100, 150, 150, 17}, L"Согласен"};
  ui::ProgressBar ProgressBar1{this, {8, 190, 250, 17}};
  ui::Memo Memo1{this, {8, 220, 250, 60}};
  ui::Button Button2{this, {300, 150, 75, 25}, L"Отмена"};

  int clicks = 0;
  int changes = 0;
};

// The recorder is declared before the form, so it is in place first and outlives the form.
class OnDemand : public ::testing::Test {
 protected:
  uitest::RecordingDialogs dialogs;
  OnDemandForm form;
};

// The state set while a window waits is the state it is made with: nothing shows and hides.
TEST_F(OnDemand, WindowsAreMadeInTheStateSetMeanwhile) {
  // Hiding the group box also keeps Edit1 and Label2 from showing, though neither is hidden
  // itself.
  form.GroupBox1.SetVisible(false);
  form.Button1.SetVisible(false);
  form.Button1.SetEnabled(false);
  form.Button1.SetText(L"Установить");
  form.CheckBox1.SetVisible(false);
  form.CheckBox1.SetChecked(true);
  form.ProgressBar1.SetVisible(false);
  form.ProgressBar1.SetPosition(42);
  form.Memo1.SetVisible(false);
  form.Memo1.SetLines({L"первая", L"вторая"});
  form.Edit1.SetText(L"C:\\Игры");
  ui::FontValue bold;
  bold.bold = true;
  form.Label1.SetFont(bold);
  form.Label1.SetText(L"Добро пожаловать");
  EXPECT_TRUE(ChildWindows(form.Handle()).empty());
  EXPECT_EQ(form.changes, 1) << "the edit's change runs while its window waits";
  EXPECT_FALSE(form.Button1.Visible());
  EXPECT_FALSE(form.Button1.Enabled());
  EXPECT_EQ(form.Button1.Text(), L"Установить");
  EXPECT_EQ(form.Memo1.Lines(), (std::vector<std::wstring>{L"первая", L"вторая"}));

  // Five of the seven direct children were hidden above, which leaves Label1 and Button2.
  form.CreateShownControls();
  ui::FlushDeferred();
  EXPECT_EQ(ChildWindows(form.Handle()),
            (std::vector<HWND>{form.Label1.Handle(), form.Button2.Handle()}))
      << "only what shows has a window";
  EXPECT_EQ(WindowText(form.Label1.Handle()), L"Добро пожаловать");
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form.Label1.Handle(), WM_GETFONT, 0, 0)),
             sizeof(font), &font);
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  RECT label;
  GetClientRect(form.Label1.Handle(), &label);
  EXPECT_EQ(ui::Unscale(label.right), form.Label1.Bounds().width) << "sized to the text set";

  // Made on demand: each window exactly as it was left.
  const auto style = [](const ui::Control& control) {
    // Handle() makes a window that is still waiting, so the style read here is the one it was
    // created with.
    return GetWindowLongPtrW(control.Handle(), GWL_STYLE);
  };
  EXPECT_FALSE(style(form.Button1) & WS_VISIBLE);
  EXPECT_TRUE(style(form.Button1) & WS_DISABLED);
  EXPECT_EQ(WindowText(form.Button1.Handle()), L"Установить");
  EXPECT_EQ(SendMessageW(form.CheckBox1.Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(form.ProgressBar1.Handle(), PBM_GETPOS, 0, 0), 42);
  // With FALSE as wParam the message returns the upper limit of the range.
  EXPECT_EQ(SendMessageW(form.ProgressBar1.Handle(), PBM_GETRANGE, FALSE, 0), 100);
  EXPECT_EQ(WindowText(form.Memo1.Handle()), L"первая\r\nвторая");
  // 32767 is the usual default limit of an edit control. The cast keeps a limit with its top bit
  // set from comparing as negative.
  EXPECT_GT(static_cast<DWORD>(SendMessageW(form.Memo1.Handle(), EM_GETLIMITTEXT, 0, 0)), 32767u)
      << "a memo of any length";
  EXPECT_EQ(WindowText(form.Edit1.Handle()), L"C:\\Игры");
  EXPECT_EQ(GetParent(form.Edit1.Handle()), form.GroupBox1.Handle());
  EXPECT_EQ(form.changes, 1) << "made with its text, the edit reports no change";
  RECT place;
  GetWindowRect(form.Memo1.Handle(), &place);
  // Two points are mapped, so the whole rectangle goes from screen to client coordinates; its
  // right edge is then 8 + 250 = 258 before scaling.
  MapWindowPoints(HWND_DESKTOP, form.Handle(), reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, ui::Scale(8));
  EXPECT_EQ(place.top, ui::Scale(220));
  EXPECT_EQ(place.right, ui::Scale(258));
}

// Made in any order, the windows stand in the declared order, which is also the tab order,
// and their notifications reach their wrappers.
TEST_F(OnDemand, WindowsMadeOutOfOrderTakeTheirDeclaredPlaces) {
  form.Button2.Handle();
  form.CheckBox1.Handle();
  form.Label1.Handle();
  form.Edit1.Handle();  // with its group box
  form.Button1.Handle();
  // Nobody asked for ProgressBar1 or Memo1, so five of the seven children exist.
  EXPECT_EQ(ChildWindows(form.Handle()),
            (std::vector<HWND>{form.Label1.Handle(), form.GroupBox1.Handle(),
                               form.Button1.Handle(), form.CheckBox1.Handle(),
                               form.Button2.Handle()}));
  EXPECT_EQ(ChildWindows(form.GroupBox1.Handle()),
            (std::vector<HWND>{form.Edit1.Handle(), form.Label2.Handle()}))
      << "a group box is made with the children that show in it";
  // The search follows the Z-order and not the order of creation: Button1 was made last, yet it
  // comes next after the edit in the group box.
  EXPECT_EQ(GetNextDlgTabItem(form.Handle(), form.Edit1.Handle(), FALSE), form.Button1.Handle());

  SendMessageW(form.Button1.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(form.clicks, 1);
  // No text was set before, so this single replacement brings the count from 0 to 1.
  SendMessageW(form.Edit1.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"D:\\"));
  EXPECT_EQ(form.changes, 1);
}

// A control shown later is made then, in its place; once the form has been shown and its
// queue serviced, every window exists.
TEST_F(OnDemand, ShownControlsAreMadeAtOnceAndTheRestAfterTheFirstPaint) {
  form.Memo1.SetVisible(false);
  form.Button1.SetVisible(false);
  form.Show();
  EXPECT_EQ(ChildWindows(form.Handle()).size(), 5u) << "all but the memo and Next";
  form.Button1.SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(form.Button1.Handle()));
  // GW_HWNDPREV is the window just above in the Z-order. The late button must slip in behind
  // GroupBox1, declared right before it, and not land at either end.
  EXPECT_EQ(GetWindow(form.Button1.Handle(), GW_HWNDPREV), form.GroupBox1.Handle());

  ui::ProcessAllMessages();
  const std::vector<HWND> all = ChildWindows(form.Handle());
  // The memo now has its window too, although it is still hidden.
  EXPECT_EQ(all.size(), 7u);
  EXPECT_EQ(all.back(), form.Button2.Handle());
  EXPECT_FALSE(IsWindowVisible(form.Memo1.Handle()));
  form.Hide();
}

}  // namespace
