/*
 * Checks the control and form wrappers against the real windows behind them. The tests act through
 * a wrapper or send the messages a user's action would cause, then compare the wrapper's state,
 * the handlers' counters and what the window itself reports. Label texts, list row counts and
 * posted keys take effect only in ui::ProcessAllMessages, so that call has to stand between the
 * action and the check. Errors from handlers run by window messages end in message boxes, which
 * RecordingDialogs collects. Forms give up the role of main form after construction, except in the
 * test of that role.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/Error.h"
#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/MessageQueue.h"
#include "ui/PageControl.h"
#include "ui/ProgressBar.h"
#include "ui_test_app.h"

namespace {

// Asks the window, not the wrapper. The buffer has one place more for the terminator, and the text
// is then cut to the number copied: "abc" needs four places and returns three characters.
std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The state the window shows. Tests compare it with Checked(), which is the wrapper's answer, to
// see that both agree.
bool ShownChecked(const ui::Control& control) {
  return SendMessageW(control.Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// As the user's click on a button, through the real window.
void UserClick(const ui::Control& control) {
  SendMessageW(control.Handle(), BM_CLICK, 0, 0);
}

class TestForm : public ui::Form {
 public:
  TestForm()
      : Form(uitest::TestApplication(),
             {.caption = L"Проверка", .bounds = {120, 80, 420, 330}, .minimizeBox = true}) {
    // Closing a test form must not end the tests' message loop.
    uitest::TestApplication().SetMainForm(nullptr);
    // The members below are already built when this body runs, so the handlers can be attached to
    // them here.
    CheckBox1.OnClick = [this] { ++checkBoxClicks; };
    RadioButton1.OnClick = [this] { ++radio1Clicks; };
    RadioButton2.OnClick = [this] { ++radio2Clicks; };
    RadioButton3.OnClick = [this] { ++radio3Clicks; };
    Edit1.OnChange = [this] {
      // ChangeTyped() tells a user's change from one by code only while OnChange runs, so the
      // answer is stored here for the tests.
      ++editChanges;
      typedChanges.push_back(Edit1.ChangeTyped());
    };
    Edit1.OnExit = [this] { ++editExits; };
    Button1.OnClick = [this] { ++buttonClicks; };
  }

  ui::CheckBox CheckBox1{this, {8, 8, 150, 17}, L"Флажок"};
  // Its parent is the form, while the other two radio buttons share GroupBox1. It therefore
  // belongs to another group and must not be cleared by them.
  ui::RadioButton RadioButton3{this, {170, 8, 150, 17}, L"Отдельно"};
  ui::GroupBox GroupBox1{this, {8, 40, 250, 130}};
  // Spans y 32 to 49 and so covers the top edge of GroupBox1 at y 40, where a frame has its title.
  // It is still a child of the form and declared after the frame, so its place above the frame has
  // to be arranged.
  ui::CheckBox CheckBox2{this, {16, 32, 120, 17}, L"Заголовок рамки"};
  ui::RadioButton RadioButton1{&GroupBox1, {12, 20, 150, 17}, L"Стандартная папка"};
  ui::RadioButton RadioButton2{&GroupBox1, {12, 42, 150, 17}, L"Другая папка:"};
  ui::Edit Edit1{&GroupBox1, {12, 64, 180, 21}};
  ui::Button Button1{&GroupBox1, {200, 62, 25, 25}, L"..."};
  // Width and height are 0 because a label takes its size from its text.
  ui::Label Label1{&GroupBox1, {12, 96, 0, 0}, L"Свободно на диске:"};
  ui::Label Label2{this, {270, 40, 0, 0}, L"Всего файлов: 0"};
  ui::Memo Memo1{this, {8, 180, 250, 80}, {.wordWrap = true}};
  ui::ProgressBar ProgressBar1{this, {8, 270, 250, 17}};
  // Overlaps the frame as a control of another page would.
  ui::Button Button2{this, {16, 30, 60, 60}, L"Рядом"};

  int checkBoxClicks = 0;
  int radio1Clicks = 0;
  int radio2Clicks = 0;
  int radio3Clicks = 0;
  int editChanges = 0;
  std::vector<bool> typedChanges;  // ChangeTyped() in each OnChange
  int editExits = 0;
  int buttonClicks = 0;
};

// Forms are shown only where a test needs it: without a window manager, Wine waits 2 s for
// every shown top-level window to go.
class Controls : public ::testing::Test {
 protected:
  // Declared before the form, so boxes are recorded during the form's whole life, its destruction
  // included.
  uitest::RecordingDialogs dialogs;
  TestForm form;
};

TEST_F(Controls, CheckBoxRunsItsHandlerOnRealChangesOnly) {
  form.CheckBox1.SetChecked(true);
  EXPECT_EQ(form.checkBoxClicks, 1);
  EXPECT_TRUE(ShownChecked(form.CheckBox1));
  form.CheckBox1.SetChecked(true);
  EXPECT_EQ(form.checkBoxClicks, 1) << "the same state again runs nothing";

  // The box was checked by code, so this click clears it. It counts as the second real change.
  UserClick(form.CheckBox1);
  EXPECT_EQ(form.checkBoxClicks, 2);
  EXPECT_FALSE(form.CheckBox1.Checked());
  EXPECT_FALSE(ShownChecked(form.CheckBox1));

  form.CheckBox1.SetEnabled(false);
  UserClick(form.CheckBox1);
  EXPECT_EQ(form.checkBoxClicks, 2) << "a disabled box takes no click";
}

TEST_F(Controls, RadioButtonsOfOneParentSelectOneAnother) {
  // Selected first, so that the selections in the group box can show that they leave it alone.
  form.RadioButton3.SetChecked(true);
  form.RadioButton1.SetChecked(true);
  EXPECT_EQ(form.radio1Clicks, 1);
  form.RadioButton2.SetChecked(true);
  EXPECT_EQ(form.radio2Clicks, 1);
  EXPECT_EQ(form.radio1Clicks, 1) << "the cleared button runs nothing";
  EXPECT_FALSE(form.RadioButton1.Checked());
  EXPECT_FALSE(ShownChecked(form.RadioButton1));
  EXPECT_TRUE(ShownChecked(form.RadioButton2));
  EXPECT_TRUE(form.RadioButton3.Checked()) << "a radio button of another parent stays";

  // Already selected, so the click changes nothing and the counter stays at 1.
  UserClick(form.RadioButton2);
  EXPECT_EQ(form.radio2Clicks, 1) << "a click on the selected button does nothing";

  UserClick(form.RadioButton1);
  EXPECT_EQ(form.radio1Clicks, 2);
  EXPECT_TRUE(form.RadioButton1.Checked());
  EXPECT_FALSE(form.RadioButton2.Checked());
  EXPECT_FALSE(ShownChecked(form.RadioButton2));

  form.RadioButton1.SetChecked(false);
  // Two runs for RadioButton1, by code and by click, and one for RadioButton2. Clearing a button
  // adds none.
  EXPECT_EQ(form.radio1Clicks + form.radio2Clicks, 3) << "unselecting runs nothing";
  EXPECT_EQ(form.radio3Clicks, 1);
}

TEST_F(Controls, EditRunsItsHandlerWhenTheTextReallyChanges) {
  // From empty to a path is a change. The same path again is not, and clearing it is the second
  // one.
  form.Edit1.SetText(L"C:\\Program Files\\Пакет");
  EXPECT_EQ(form.editChanges, 1);
  form.Edit1.SetText(L"C:\\Program Files\\Пакет");
  EXPECT_EQ(form.editChanges, 1) << "WM_SETTEXT would notify for the same text";
  form.Edit1.SetText(L"");
  EXPECT_EQ(form.editChanges, 2);

  // Typing, inside the group box: the notification reaches the edit's wrapper.
  SendMessageW(form.Edit1.Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"D:\\"));
  EXPECT_EQ(form.editChanges, 3);
  EXPECT_EQ(form.Edit1.Text(), L"D:\\");
  // One entry for each real change: the path and the clearing by code, then the typed text. The
  // repeated path left no entry.
  EXPECT_EQ(form.typedChanges, (std::vector<bool>{false, false, true}));
  EXPECT_FALSE(form.Edit1.ChangeTyped()) << "outside OnChange";
}

TEST_F(Controls, CodeChangesPassTheHandlersErrorsToTheCaller) {
  // Replaces the counting handler of the form, so the counters stand still in this test.
  form.Edit1.OnChange = [] { throw platform::Error(L"Сбой"); };
  EXPECT_THROW(form.Edit1.SetText(L"x"), platform::Error);
  // A user's change goes through the error report instead.
  SendMessageW(form.Edit1.Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"y"));
  // SendMessageW has returned normally: the exception was caught before it could leave the window
  // procedure, and the one box is the report of it.
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  // The report ends the message with a full stop when it has none.
  EXPECT_EQ(dialogs.boxes[0].text, L"Сбой.");
  EXPECT_EQ(dialogs.boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
}

TEST_F(Controls, ButtonInAGroupBoxReportsWhatItsHandlerThrows) {
  // The button notifies its parent, the group box, so the click must be passed on from there to
  // reach its wrapper.
  UserClick(form.Button1);
  EXPECT_EQ(form.buttonClicks, 1);
  form.Button1.OnClick = [] { throw platform::Error(L"Cannot open file \"a\". Нет доступа"); };
  UserClick(form.Button1);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, L"Cannot open file \"a\". Нет доступа.");
  EXPECT_EQ(dialogs.boxes[0].caption, uitest::TestApplication().Title());
}

// The one way back from a window to its wrapper takes no window of others for ours, whatever
// that window keeps in its GWLP_USERDATA, and ends with the control.
TEST_F(Controls, WindowsLeadBackToTheirOwnControlsOnly) {
  EXPECT_EQ(ui::Control::FromHandle(form.Handle()), &form);
  EXPECT_EQ(ui::Control::FromHandle(form.GroupBox1.Handle()), &form.GroupBox1);
  EXPECT_EQ(ui::Control::FromHandle(form.Edit1.Handle()), &form.Edit1);

  // A window made without a wrapper but inside one of our containers, as another library might
  // create it.
  const HWND foreign = CreateWindowExW(0, L"BUTTON", L"Чужая", WS_CHILD | BS_PUSHBUTTON, 0, 0, 40,
                                       20, form.GroupBox1.Handle(), nullptr, nullptr, nullptr);
  ASSERT_NE(foreign, nullptr);
  // Plants the address of a real wrapper. A lookup that trusted GWLP_USERDATA alone would return
  // Button1 for this window.
  SetWindowLongPtrW(foreign, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&form.Button1));
  EXPECT_EQ(ui::Control::FromHandle(foreign), nullptr);
  // The notification a click on the foreign button would send. Had the lookup been fooled,
  // Button1's handler would run.
  SendMessageW(form.GroupBox1.Handle(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
               reinterpret_cast<LPARAM>(foreign));
  EXPECT_EQ(form.buttonClicks, 0) << "its click is nobody's";
  DestroyWindow(foreign);

  HWND window = nullptr;
  {
    ui::Button gone{&form, {300, 200, 75, 25}, L"Ушла"};
    // Kept because the wrapper no longer exists after the block. Looking up this old handle must
    // give null, not the address of a destroyed object.
    window = gone.Handle();
    EXPECT_EQ(ui::Control::FromHandle(window), &gone);
  }
  EXPECT_EQ(ui::Control::FromHandle(window), nullptr);
}

// Every colour gets a brush of its own, made once and deleted when the colour changes.
TEST_F(Controls, ControlsPaintOnABrushOfTheirColour) {
  const HWND label = form.Label2.Handle();
  HDC dc = GetDC(label);
  // The question a static control asks its parent before it paints. The returned brush stays the
  // property of the form, so the test does not delete it.
  const auto brush = [&] {
    return reinterpret_cast<HBRUSH>(SendMessageW(form.Handle(), WM_CTLCOLORSTATIC,
                                                 reinterpret_cast<WPARAM>(dc),
                                                 reinterpret_cast<LPARAM>(label)));
  };
  const auto colourOf = [](HBRUSH handle) {
    LOGBRUSH logBrush{};
    GetObjectW(handle, sizeof logBrush, &logBrush);
    return logBrush.lbColor;
  };
  const HBRUSH first = brush();
  // The same handle twice shows that the brush is reused. A new one for each painting would use up
  // GDI handles.
  EXPECT_EQ(brush(), first);
  EXPECT_EQ(colourOf(first), GetSysColor(COLOR_BTNFACE));
  form.Label2.SetBackColor(0x00123456);
  const HBRUSH second = brush();
  EXPECT_EQ(colourOf(second), 0x00123456u);
  // GetObjectType returns 0 for a handle that is no longer an object.
  EXPECT_EQ(GetObjectType(first), 0u) << "the brush of the old colour is deleted";
  ReleaseDC(label, dc);
}

// A handler's error in a message the form handles itself ends in the error report; the
// window procedure returns and the window stays.
TEST_F(Controls, AFormsOwnMessageReportsWhatItsHandlerThrows) {
  // The query ends without an answer, and the form must take that as a refusal to close.
  form.OnCloseQuery = []() -> bool { throw platform::Error(L"Сбой при закрытии"); };
  SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, L"Сбой при закрытии.");
  EXPECT_FALSE(form.Destroyed());
}

TEST_F(Controls, HidingAGroupBoxHidesItsChildrenAndShowingKeepsAHiddenOneHidden) {
  // IsWindowVisible is true only if all parents are visible as well, so without a shown form every
  // check below would be false.
  form.Show();
  form.Label1.SetVisible(false);
  form.GroupBox1.SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(form.Edit1.Handle()));
  // Visible() tells what was set on the control itself, while IsWindowVisible also counts the
  // hidden group box.
  EXPECT_TRUE(form.Edit1.Visible()) << "its own visibility stays";
  form.GroupBox1.SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(form.Edit1.Handle()));
  // Label1 was hidden by itself before the group box was, and showing the group box must not undo
  // that.
  EXPECT_FALSE(IsWindowVisible(form.Label1.Handle()));
  EXPECT_FALSE(form.Label1.Visible());
}

TEST_F(Controls, TitleCheckBoxStandsAboveItsFrame) {
  EXPECT_EQ(GetParent(form.CheckBox2.Handle()), form.Handle());
  // GW_HWNDNEXT gives the next window below in the Z order.
  EXPECT_EQ(GetWindow(form.CheckBox2.Handle(), GW_HWNDNEXT), form.GroupBox1.Handle())
      << "directly above the frame, so the frame does not draw through it";
  // With this style the frame leaves out the areas of siblings above it when it paints, and so
  // does not draw over the title.
  EXPECT_TRUE(GetWindowLongPtrW(form.GroupBox1.Handle(), GWL_STYLE) & WS_CLIPSIBLINGS);
  // Button2 overlaps the frame too, from y 30 to 90, but it still stands right below the control
  // declared before it. Only the title check box was moved.
  EXPECT_EQ(GetWindow(form.ProgressBar1.Handle(), GW_HWNDNEXT), form.Button2.Handle())
      << "a control that is no title keeps its place";
  // Lets the dialog keys step into the group box. Without it Tab would pass over the controls
  // inside.
  EXPECT_TRUE(GetWindowLongPtrW(form.GroupBox1.Handle(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
}

// The dialog manager turns Enter and Esc into commands with the identifiers IDOK and IDCANCEL. A
// control that happened to have one of them would be pressed by those keys.
TEST_F(Controls, ControlIdsAreNeverThoseOfEnterAndEsc) {
  for (const ui::Control* control : form.Children()) {
    EXPECT_NE(control->Id(), IDOK);
    EXPECT_NE(control->Id(), IDCANCEL);
  }
  EXPECT_EQ(GetDlgItem(form.Handle(), IDOK), nullptr);
  EXPECT_EQ(GetDlgItem(form.Handle(), IDCANCEL), nullptr);
  EXPECT_FALSE(GetWindowLongPtrW(form.Button1.Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON);
}

// Keys as the queue delivers them to the focused control.
void PressKey(HWND window, WPARAM key) {
  // Posted, because Tab, Enter and Esc are handled as dialog keys where the queue is serviced.
  // Sent straight to the control they would not move the focus.
  PostMessageW(window, WM_KEYDOWN, key, 1);
  PostMessageW(window, WM_KEYUP, key, 0xC0000001);
  ui::ProcessAllMessages();
}

TEST_F(Controls, KeysMoveBetweenControlsAndEnterPressesTheFocusedButton) {
  form.Show();
  SetForegroundWindow(form.Handle());
  ui::ProcessAllMessages();
  ASSERT_EQ(ui::DialogWindow(), form.Handle()) << "the shown form takes the dialog keys";
  form.Edit1.SetFocus();
  // Taking the focus is no exit. The handler runs when Tab moves on from the edit.
  EXPECT_EQ(form.editExits, 0);
  PressKey(form.Edit1.Handle(), VK_TAB);
  EXPECT_EQ(GetFocus(), form.Button1.Handle()) << "Tab goes on inside the group box";
  EXPECT_EQ(form.editExits, 1) << "the edit was left";
  PressKey(form.Button1.Handle(), VK_RETURN);
  EXPECT_EQ(form.buttonClicks, 1);
  // The counter staying at 1 shows that Esc does not press the focused button.
  PressKey(form.Button1.Handle(), VK_ESCAPE);
  EXPECT_EQ(form.buttonClicks, 1);
  EXPECT_TRUE(IsWindowVisible(form.Handle())) << "Esc closes nothing";
}

// A multi-line edit in a dialog can answer Esc with WM_CLOSE to its parent. For Memo1 that is the
// form, for the memo in the group box it is the group box, which default handling would destroy.
// Both parents are therefore tried.
TEST_F(Controls, EscInAMemoClosesNothing) {
  form.Show();
  SetForegroundWindow(form.Handle());
  ui::ProcessAllMessages();
  ASSERT_EQ(ui::DialogWindow(), form.Handle());
  ui::Memo inGroup{&form.GroupBox1, {120, 90, 120, 30}};
  for (ui::Memo* memo : {&form.Memo1, &inGroup}) {
    memo->SetLines({L"строка"});
    memo->SetFocus();
    PressKey(memo->Handle(), VK_ESCAPE);
    // The queue runs once more, so that a close posted while the key was handled has taken effect
    // before the checks.
    ui::ProcessAllMessages();
    EXPECT_TRUE(IsWindow(form.Handle())) << "the form is not closed";
    EXPECT_TRUE(IsWindow(form.GroupBox1.Handle())) << "nor a container destroyed";
    EXPECT_TRUE(IsWindow(memo->Handle()));
    EXPECT_EQ(memo->Lines(), std::vector<std::wstring>{L"строка"});
  }
}

// A multi-line edit normally claims Tab for itself and inserts a tab character. Here the key must
// move the focus, both directly on the form and inside a group box.
TEST_F(Controls, TabLeavesAMemo) {
  form.Show();
  SetForegroundWindow(form.Handle());
  ui::ProcessAllMessages();
  ASSERT_EQ(ui::DialogWindow(), form.Handle());
  ui::Memo inGroup{&form.GroupBox1, {120, 90, 120, 30}};
  for (ui::Memo* memo : {&form.Memo1, &inGroup}) {
    memo->SetFocus();
    PressKey(memo->Handle(), VK_TAB);
    EXPECT_NE(GetFocus(), memo->Handle()) << "the focus moves on";
    // Being different from the memo is not enough, as a focus lost altogether would pass that
    // check too.
    EXPECT_NE(GetFocus(), nullptr);
    EXPECT_EQ(memo->Text(), L"") << "no tab typed";
  }
}

TEST_F(Controls, LabelTextIsKeptAndShownWhenTheQueueIsServiced) {
  // Taken before the text grows, for the comparison of widths at the end.
  const int before = form.Label2.Bounds().width;
  form.Label2.SetText(L"Всего файлов: 1234567890");
  EXPECT_EQ(form.Label2.Caption(), L"Всего файлов: 1234567890");
  EXPECT_EQ(WindowText(form.Label2.Handle()), L"Всего файлов: 0") << "not on screen yet";
  // A second text before the queue runs: only the latest one reaches the window.
  form.Label2.SetText(L"Всего файлов: 12345678901");
  ui::ProcessAllMessages();
  EXPECT_EQ(WindowText(form.Label2.Handle()), L"Всего файлов: 12345678901");

  // Sized to its text in its own font.
  RECT shown;
  GetWindowRect(form.Label2.Handle(), &shown);
  HDC dc = GetDC(form.Label2.Handle());
  // A fresh device context has the system font selected. Without the label's own font the measured
  // width would not match.
  SelectObject(dc, form.Label2.FontHandleOf());
  SIZE text;
  // The text has 25 characters, 14 up to the number and 11 digits. The count must follow if the
  // text is changed.
  GetTextExtentPoint32W(dc, L"Всего файлов: 12345678901", 25, &text);
  ReleaseDC(form.Label2.Handle(), dc);
  EXPECT_EQ(shown.right - shown.left, text.cx);
  EXPECT_GT(form.Label2.Bounds().width, before);
}

TEST_F(Controls, MemoTakesAnyLengthAndSplitsAtItsOwnLineBreaks) {
  std::vector<std::wstring> many(1000, std::wstring(40, L'я'));
  many.back() = L"конец";
  form.Memo1.SetLines(many);
  // Each of the first 999 lines takes 40 letters and a two-character line break, the last one 5
  // letters: 41,963 characters in all.
  EXPECT_EQ(form.Memo1.Text().size(), 999u * 42 + 5) << "beyond the default 32,767";
  EXPECT_EQ(form.Memo1.Lines(), many);

  std::wstring paragraph;
  for (int i = 0; i < 40; ++i) paragraph += L"слово ";
  // The paragraph of 240 characters is too wide for the memo and wraps on screen. Lines() must
  // still return it whole, as only real line breaks separate lines.
  form.Memo1.SetLines({paragraph, L"", L"конец"});
  const auto lines = form.Memo1.Lines();
  ASSERT_EQ(lines.size(), 3u) << "word wrap shows more lines on screen";
  EXPECT_EQ(lines[0], paragraph);
  EXPECT_EQ(lines[1], L"");
  // EM_GETLINECOUNT counts the lines as shown, so more than three proves that the text did wrap
  // and the checks above mean something.
  EXPECT_GT(SendMessageW(form.Memo1.Handle(), EM_GETLINECOUNT, 0, 0), 3);

  // Set past the wrapper, with every kind of line break. The last break ends the empty line before
  // it and starts no sixth line.
  SetWindowTextW(form.Memo1.Handle(), L"a\r\nb\rc\nd\r\n\r\n");
  EXPECT_EQ(form.Memo1.Lines(), (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L""}));
  form.Memo1.SetLines({});
  // No lines and one empty line are different texts: this one reads back as none, while {L""}
  // below reads back as one.
  EXPECT_TRUE(form.Memo1.Lines().empty());

  // Empty lines at the end of a loaded text stay lines of it.
  for (const std::vector<std::wstring>& text : std::initializer_list<std::vector<std::wstring>>{
           {L""}, {L"a", L""}, {L"", L"b", L"", L""}}) {
    form.Memo1.SetLines(text);
    EXPECT_EQ(form.Memo1.Lines(), text);
  }
}

TEST_F(Controls, ProgressBarRunsFromZeroToHundred) {
  form.ProgressBar1.SetPosition(42);
  EXPECT_EQ(SendMessageW(form.ProgressBar1.Handle(), PBM_GETPOS, 0, 0), 42);
  // With FALSE, PBM_GETRANGE returns the upper limit of the range.
  EXPECT_EQ(SendMessageW(form.ProgressBar1.Handle(), PBM_GETRANGE, FALSE, 0), 100);
}

TEST_F(Controls, FormBoundsAreTheClientArea) {
  RECT client;
  GetClientRect(form.Handle(), &client);
  // Width and height are those of the client area, while left and top place the outer window. The
  // frame and title bar come on top of the size given.
  EXPECT_EQ(client.right, ui::Scale(420));
  EXPECT_EQ(client.bottom, ui::Scale(330));
  RECT window;
  GetWindowRect(form.Handle(), &window);
  EXPECT_EQ(window.left, ui::Scale(120));
  EXPECT_EQ(window.top, ui::Scale(80));
  const LONG_PTR style = GetWindowLongPtrW(form.Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
}

TEST(Form, CloseBoxAsksThenHidesOrDestroys) {
  ui::Application& app = uitest::TestApplication();
  ui::Form hiding(app,
                  {.caption = L"Ход работы", .bounds = {10, 10, 200, 100}, .closeHides = true});
  app.SetMainForm(nullptr);
  hiding.Show();
  // The handler captures it by reference, so the test can change the answer between the two
  // closes.
  bool allow = false;
  hiding.OnCloseQuery = [&] { return allow; };
  SendMessageW(hiding.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindowVisible(hiding.Handle())) << "OnCloseQuery said no";
  allow = true;
  SendMessageW(hiding.Handle(), WM_CLOSE, 0, 0);
  // With closeHides an allowed close only hides the window, and the form can be shown again.
  EXPECT_FALSE(hiding.Destroyed());
  EXPECT_FALSE(IsWindowVisible(hiding.Handle()));

  ui::Form closing(app, {.caption = L"Окно", .bounds = {10, 10, 200, 100}});
  // Needed again, because this form too became the main form when it was made.
  app.SetMainForm(nullptr);
  ui::Button button{&closing, {8, 8, 75, 25}, L"OK"};
  const HWND window = closing.Handle();
  // A handler that closes its own form: the objects stay, the windows go.
  button.OnClick = [&] { closing.Close(); };
  // The form is destroyed while the button's click is still being handled. The wrappers must
  // outlive that call, and their handles are null afterwards.
  UserClick(button);
  EXPECT_TRUE(closing.Destroyed());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(button.Handle(), nullptr);
}

TEST(Form, MainFormDestroyedEndsTheMessageLoop) {
  int code = -1;
  // Runs in a thread of its own, since the quit message that ends a loop belongs to one thread's
  // queue. It cannot reach the loop the other tests use.
  std::thread worker([&] {
    ui::Application& app = uitest::TestApplication();
    // Kept and put back at the end. The role has to be free for the new form to take it.
    ui::Form* mainForm = app.MainForm();
    app.SetMainForm(nullptr);
    {
      ui::Form form(app, {.caption = L"Главное", .bounds = {10, 10, 200, 100}});
      EXPECT_EQ(app.MainForm(), &form);
      // Posted before the loop starts, so Run() finds it as soon as it reads the queue.
      PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
      code = app.Run();
      EXPECT_TRUE(form.Destroyed());
    }
    app.SetMainForm(mainForm);
  });
  worker.join();
  // The start value -1 would remain if Run() had not returned, so 0 shows an ordinary end. The
  // join above makes it safe to read what the thread wrote.
  EXPECT_EQ(code, 0);
}

class Lists : public ::testing::Test {
 protected:
  Lists() {
    uitest::TestApplication().SetMainForm(nullptr);
    // The text names row and column, so a test can tell exactly which cell the list asked for.
    list.OnGetText = [](int row, int column) {
      return L"строка " + std::to_wstring(row) + L" столбец " + std::to_wstring(column);
    };
  }
  // The edit stands on the first sheet and the list on the second, each alone there. The focus
  // tests rely on this.
  ui::Form form{uitest::TestApplication(), {.caption = L"Список", .bounds = {10, 10, 540, 360}}};
  ui::PageControl pages{&form, {6, 6, 530, 320}};
  ui::TabSheet sheet1{&pages, L"Программа"};
  ui::Edit edit{&sheet1, {8, 24, 217, 21}};
  ui::TabSheet sheet2{&pages, L"Файлы"};
  ui::ListView list{&sheet2, {8, 100, 510, 170}, {{L"Имя", 200}, {L"Путь", 200}, {L"Размер", 100}}};
};

TEST_F(Lists, OwnerDataRowsAppearAtTheFlush) {
  list.SetRowCount(50000);
  EXPECT_EQ(list.RowCount(), 50000);
  EXPECT_EQ(SendMessageW(list.Handle(), LVM_GETITEMCOUNT, 0, 0), 0) << "kept back";
  ui::ProcessAllMessages();
  EXPECT_EQ(SendMessageW(list.Handle(), LVM_GETITEMCOUNT, 0, 0), 50000);

  wchar_t text[64] = {};
  LVITEMW item{};
  // The columns count from 0, so 2 is the third. The row, 49999, goes in the message itself.
  item.iSubItem = 2;
  item.pszText = text;
  item.cchTextMax = 64;
  SendMessageW(list.Handle(), LVM_GETITEMTEXTW, 49999, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, L"строка 49999 столбец 2") << "asked from the owner on a tab sheet";

  list.SetRowCount(5000);  // Wine selects all of 50,000 rows in seconds
  ui::ProcessAllMessages();
  list.SelectAll(true);
  EXPECT_EQ(list.SelectedRows().size(), 5000u);
  list.SelectAll(false);
  // Selected directly in the window, as a user's clicks would do, so SelectedRows() has to read
  // the window's state. The mask names the bits to change and the state gives their new value.
  for (int row : {3, 7}) {
    LVITEMW selected{};
    selected.stateMask = LVIS_SELECTED;
    selected.state = LVIS_SELECTED;
    SendMessageW(list.Handle(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&selected));
  }
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{3, 7}));

  list.SetRowCount(5);
  ui::ProcessAllMessages();
  EXPECT_EQ(SendMessageW(list.Handle(), LVM_GETITEMCOUNT, 0, 0), 5);
  const LONG_PTR style = GetWindowLongPtrW(list.Handle(), GWL_STYLE);
  // The mask includes LVS_SINGLESEL and the expected value does not, so the check also proves that
  // several rows can be selected.
  EXPECT_EQ(style & (LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SINGLESEL),
            LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS);
}

TEST_F(Lists, TabSheetsShowOneAtATimeAndFillTheDisplayArea) {
  form.Show();
  EXPECT_EQ(pages.ActivePage(), &sheet1);
  EXPECT_TRUE(IsWindowVisible(sheet1.Handle()));
  EXPECT_FALSE(IsWindowVisible(sheet2.Handle()));
  EXPECT_FALSE(IsWindowVisible(list.Handle()));

  // As the user's choice of the tab: TCN_SELCHANGE through the form.
  SendMessageW(pages.Handle(), TCM_SETCURFOCUS, 1, 0);
  EXPECT_EQ(pages.ActivePage(), &sheet2);
  EXPECT_TRUE(IsWindowVisible(list.Handle()));
  EXPECT_FALSE(IsWindowVisible(sheet1.Handle()));

  pages.SetActivePage(sheet1);
  EXPECT_EQ(pages.ActivePage(), &sheet1);
  EXPECT_FALSE(IsWindowVisible(sheet2.Handle()));
  // The tab control must follow a change by code, or the highlighted tab would not match the sheet
  // shown.
  EXPECT_EQ(SendMessageW(pages.Handle(), TCM_GETCURSEL, 0, 0), 0);

  RECT area;
  GetClientRect(pages.Handle(), &area);
  // With FALSE the message turns the control's whole area into the display area left beside the
  // tabs.
  SendMessageW(pages.Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  RECT sheet;
  // The second sheet is hidden at this moment, so the check shows that a sheet out of view has the
  // right size as well.
  GetWindowRect(sheet2.Handle(), &sheet);
  // The rectangle is converted as two points, from screen coordinates to those of the tab control,
  // so that both can be compared.
  MapWindowPoints(nullptr, pages.Handle(), reinterpret_cast<POINT*>(&sheet), 2);
  EXPECT_TRUE(EqualRect(&area, &sheet));
  EXPECT_EQ(GetParent(sheet1.Handle()), pages.Handle());
}

// A focus left on a hidden sheet takes no key, and an Alt+letter searching the dialog for its
// control never comes back to it: a tab changed by any way takes that focus along.
TEST_F(Lists, AFocusOnASheetMovesIntoTheSheetShown) {
  form.Show();
  SetForegroundWindow(form.Handle());
  ui::ProcessAllMessages();
  edit.SetFocus();
  SendMessageW(pages.Handle(), TCM_SETCURFOCUS, 1, 0);  // as another program selects a tab
  EXPECT_EQ(GetFocus(), list.Handle()) << "the first control of the sheet shown";
  pages.SetActivePage(sheet1);
  // The way back works too, though here the sheet is changed by code and not through the tabs.
  EXPECT_EQ(GetFocus(), edit.Handle());

  // On the tabs themselves it stays, so that the arrows go on from tab to tab.
  SetFocus(pages.Handle());
  pages.SetActivePage(sheet2);
  EXPECT_EQ(GetFocus(), pages.Handle());

  // Changed while another window is active: the form, activated again, does not give the
  // focus back to the hidden control it had.
  pages.SetActivePage(sheet1);
  edit.SetFocus();
  ui::Form other{uitest::TestApplication(), {.caption = L"Другое", .bounds = {600, 10, 100, 60}}};
  other.Show();
  SetForegroundWindow(other.Handle());
  ui::ProcessAllMessages();
  // The next tab change must happen while the form is inactive, when the focus it will get back is
  // only remembered.
  ASSERT_NE(GetActiveWindow(), form.Handle());
  SendMessageW(pages.Handle(), TCM_SETCURFOCUS, 1, 0);
  SetForegroundWindow(form.Handle());
  ui::ProcessAllMessages();
  ASSERT_EQ(GetActiveWindow(), form.Handle());
  // Tests for any visible control with the focus, and leaves open which one it is.
  EXPECT_TRUE(GetFocus() && IsWindowVisible(GetFocus())) << "the focus where keys reach it";
}

}  // namespace
