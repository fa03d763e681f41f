// A form's commands (system menu, context menu, keys), the list's keys and the drop target.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "tests/support/FileDropData.h"
#include "ui/Button.h"
#include "ui/Commands.h"
#include "ui/Edit.h"
#include "ui/FileDrop.h"
#include "ui/Form.h"
#include "ui/ListView.h"
#include "ui/MessageQueue.h"
#include "ui/PageControl.h"
#include "ui_test_app.h"

namespace {

class CommandForm : public ui::Form {
 public:
  CommandForm()
      : Form(uitest::TestApplication(), {.caption = L"Команды", .bounds = {120, 80, 420, 330}}) {
    // A form made while there is no main form becomes the main form, and destroying that one ends
    // the message loop. Taking the role back keeps the loop usable for the tests that follow.
    uitest::TestApplication().SetMainForm(nullptr);
  }
  // Parents are declared before their children, because each control is given its parent's address
  // when it is built. Destruction runs the other way, children first.
  ui::PageControl PageControl1{this, {6, 6, 400, 250}};
  ui::TabSheet TabSheet1{&PageControl1, L"Страница"};
  ui::Edit Edit1{&TabSheet1, {8, 8, 180, 21}};
  ui::Button Button1{&TabSheet1, {8, 40, 75, 25}, L"Кнопка"};
  ui::ListView ListView1{&TabSheet1, {8, 72, 380, 140}, {{L"Имя", 200}}};

  // Runs of each command, in the order of the list below: open, save, save as. {0, 1, 0} means
  // that only save ran, once.
  std::array<int, 3> executed{};
  // Declared last, so it is destroyed first, while the form's window and the counters its handlers
  // use still exist. The second value in {'S', true} adds Shift to the key.
  ui::FormCommands commands{*this,
                            {{L"Открыть проект...", {'O'}, [this] { ++executed[0]; }},
                             {L"Сохранить проект", {'S'}, [this] { ++executed[1]; }},
                             {L"Сохранить проект как...", {'S', true}, [this] { ++executed[2]; }}}};
};

// The buffer starts zeroed, so a position without text gives an empty string. The text includes
// the shortcut after the tab character.
std::wstring MenuText(HMENU menu, UINT position) {
  wchar_t text[128] = {};
  GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
  return text;
}

// A key as the queue delivers it to the focused window, with Ctrl (and Shift) held in the
// thread's key state, where TranslateAccelerator and the list view look for them.
void PressWithCtrl(HWND window, WPARAM key, bool shift = false) {
  // SetKeyboardState changes only this thread's key table, the one GetKeyState reads. No message
  // for Ctrl or Shift is posted, so handlers see just the one key.
  BYTE state[256] = {};
  GetKeyboardState(state);
  state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
  if (shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
  SetKeyboardState(state);
  // Posted, not sent: shortcuts are recognised where the queue is serviced, and a sent message
  // would go straight to the window procedure.
  PostMessageW(window, WM_KEYDOWN, key, 1);
  ui::ProcessAllMessages();
  // The modifiers must be cleared again, or every later key in this thread would still count as
  // pressed with Ctrl.
  state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_SHIFT] = state[VK_LSHIFT] = 0;
  SetKeyboardState(state);
  PostMessageW(window, WM_KEYUP, key, 0xC0000001);
  ui::ProcessAllMessages();
}

class Commands : public ::testing::Test {
 protected:
  // Declared before the form, so it is in place from the form's construction until after its
  // destruction.
  uitest::RecordingDialogs dialogs;
  CommandForm form;
};

TEST_F(Commands, StandAboveTheSystemMenusOwnItems) {
  HMENU system = GetSystemMenu(form.Handle(), FALSE);
  EXPECT_EQ(MenuText(system, 0), L"Открыть проект...\tCtrl+O");
  EXPECT_EQ(MenuText(system, 1), L"Сохранить проект\tCtrl+S");
  EXPECT_EQ(MenuText(system, 2), L"Сохранить проект как...\tCtrl+Shift+S");
  EXPECT_EQ(GetMenuState(system, 3, MF_BYPOSITION) & MF_SEPARATOR, UINT{MF_SEPARATOR});
  // The system's own commands have identifiers from SC_SIZE upwards, so the item after the
  // separator is recognised without depending on its translated text.
  EXPECT_GE(GetMenuItemID(system, 4), UINT{SC_SIZE}) << "the standard items follow";
  EXPECT_EQ(MenuText(form.commands.ContextMenu(), 1), L"Сохранить проект\tCtrl+S");

  SendMessageW(form.Handle(), WM_SYSCOMMAND, GetMenuItemID(system, 1), 0);
  EXPECT_EQ(form.executed, (std::array<int, 3>{0, 1, 0}));

  form.commands.SetEnabled(false);
  for (HMENU menu : {system, form.commands.ContextMenu()})
    EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_GRAYED);
  // Sending the message directly goes round the menu, which would not offer a greyed item. The
  // command itself therefore has to check that it is enabled.
  SendMessageW(form.Handle(), WM_SYSCOMMAND, GetMenuItemID(system, 1), 0);
  EXPECT_EQ(form.executed, (std::array<int, 3>{0, 1, 0})) << "greyed, it does nothing";
  form.commands.SetEnabled(true);
  EXPECT_FALSE(GetMenuState(system, 1, MF_BYPOSITION) & MF_GRAYED);
}

TEST_F(Commands, KeysWorkWithTheFocusInAnEditAndTypeNothing) {
  form.Show();
  SetForegroundWindow(form.Handle());
  ui::ProcessAllMessages();
  // The shortcuts depend on the form being the window that takes the dialog keys. Without this the
  // presses below would fail for an unrelated reason.
  ASSERT_EQ(ui::DialogWindow(), form.Handle());
  form.Edit1.SetFocus();
  PressWithCtrl(form.Edit1.Handle(), 'S');
  PressWithCtrl(form.Edit1.Handle(), 'S', /*shift=*/true);
  PressWithCtrl(form.Edit1.Handle(), 'O');
  EXPECT_EQ(form.executed, (std::array<int, 3>{1, 1, 1}));
  // Three shortcuts were pressed with the focus in the edit, and none may leave a character there.
  EXPECT_EQ(form.Edit1.Text(), L"");

  form.commands.SetEnabled(false);
  PressWithCtrl(form.Edit1.Handle(), 'S');
  EXPECT_EQ(form.executed, (std::array<int, 3>{1, 1, 1})) << "greyed, the key does nothing";
  EXPECT_EQ(form.Edit1.Text(), L"");

  // A plain S is typed.
  form.commands.SetEnabled(true);
  // The character is posted ready made, so the result does not depend on the keyboard layout in
  // use.
  PostMessageW(form.Edit1.Handle(), WM_CHAR, L's', 1);
  ui::ProcessAllMessages();
  EXPECT_EQ(form.Edit1.Text(), L"s");
}

// The menu's own loop reads the keys posted before it opens: Down twice and Enter choose the
// second item.
TEST_F(Commands, ContextMenuOpensOnTheFreeAreaOnly) {
  form.Show();
  ui::ProcessAllMessages();
  const auto rightClick = [&](const ui::Control& on) {
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN})
      PostMessageW(form.Handle(), WM_KEYDOWN, key, 1);
    // Inside the window's client area, below the tabs.
    POINT point{4, 290};
    ClientToScreen(on.Handle(), &point);
    SendMessageW(form.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(on.Handle()),
                 MAKELPARAM(point.x, point.y));
    // Where no menu opens, the three posted keys are still in the queue. They are used up here, or
    // they would choose an item in the next menu.
    ui::ProcessAllMessages();
  };
  rightClick(form.TabSheet1);
  // Two Downs and Enter reach the second item, so only the middle counter moves.
  EXPECT_EQ(form.executed, (std::array<int, 3>{0, 1, 0}));
  rightClick(form);
  EXPECT_EQ(form.executed, (std::array<int, 3>{0, 2, 0}));
  rightClick(form.Button1);
  rightClick(form.ListView1);
  EXPECT_EQ(form.executed, (std::array<int, 3>{0, 2, 0})) << "a control's right click is its own";

  form.commands.SetEnabled(false);
  rightClick(form.TabSheet1);
  EXPECT_EQ(form.executed, (std::array<int, 3>{0, 2, 0})) << "a greyed item cannot be chosen";
}

TEST_F(Commands, ListSelectsAllWithCtrlAAndPassesOtherKeysOn) {
  std::vector<WORD> keys;
  form.ListView1.OnGetText = [](int row, int) { return std::to_wstring(row); };
  form.ListView1.OnKeyDown = [&](WORD key) { keys.push_back(key); };
  form.ListView1.SetRowCount(5);
  // The row count reaches the window only when the queue is serviced. Until then there are no rows
  // to select.
  ui::ProcessAllMessages();
  form.ListView1.SetFocus();
  PressWithCtrl(form.ListView1.Handle(), 'A');
  EXPECT_EQ(form.ListView1.SelectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
  // Ctrl+A is used up by the list. Since the Ctrl press itself is not posted as a message, the
  // handler must have seen nothing at all.
  EXPECT_TRUE(keys.empty());
  PostMessageW(form.ListView1.Handle(), WM_KEYDOWN, VK_DELETE, 1);
  ui::ProcessAllMessages();
  EXPECT_EQ(keys, std::vector<WORD>{VK_DELETE});
}

// Commands made for a while: gone, they leave the window its standard system menu and take
// their context menu and keys along.
TEST(FormCommands, GoneTheyLeaveTheStandardMenuAndNoKeys) {
  uitest::RecordingDialogs dialogs;
  ui::Form form(uitest::TestApplication(), {.caption = L"Окно", .bounds = {10, 10, 200, 100}});
  uitest::TestApplication().SetMainForm(nullptr);
  const int standardItems = GetMenuItemCount(GetSystemMenu(form.Handle(), FALSE));
  int executed = 0;
  HMENU contextMenu = nullptr;
  {
    ui::FormCommands commands{form, {{L"Сохранить проект", {'S'}, [&] { ++executed; }}}};
    contextMenu = commands.ContextMenu();
    // One command adds two entries, the item itself and the separator below it.
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(form.Handle(), FALSE)), standardItems + 2);
    EXPECT_EQ(form.Commands(), &commands);
  }
  EXPECT_FALSE(IsMenu(contextMenu));
  EXPECT_EQ(form.Commands(), nullptr);
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(form.Handle(), FALSE)), standardItems);
  MSG key{};
  key.hwnd = form.Handle();
  key.message = WM_KEYDOWN;
  key.wParam = 'S';
  EXPECT_FALSE(form.TranslateKey(key));
  // The identifier of the command that is gone. Its handler captured a local variable, so a
  // leftover registration would show in the counter below.
  SendMessageW(form.Handle(), WM_SYSCOMMAND, ui::FormCommands::IdOf(0), 0);
  EXPECT_EQ(executed, 0);
}

class DropTarget : public Commands {
 protected:
  // Declared before the target, as registering a window for drops needs OLE initialised on the
  // thread, and destroyed after it.
  ui::OleSession ole;
  ui::FileDropTarget target{form};
  std::vector<ui::FileDrag> asked, dropped;
  // The answer OnDragOver gives. A test sets it to false to refuse the drag.
  bool taken = true;

  DropTarget() {
    target.OnDragOver = [this](const ui::FileDrag& drag) {
      asked.push_back(drag);
      return taken;
    };
    target.OnDrop = [this](const ui::FileDrag& drag) { dropped.push_back(drag); };
  }
  // Runs before the members and the base fixture are destroyed, so the registration is withdrawn
  // while the window and the OLE session still exist.
  ~DropTarget() override { target.Revoke(); }
};

TEST_F(DropTarget, TakesADropOnlyOnceTheSourceIsAnswered) {
  testsupport::FileDropData data({L"C:\\Данные\\a.txt", L"D:\\Папка", L"E:\\"});
  // The source offers copy and move, and the target must narrow this to copy alone.
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(target.DragEnter(&data, MK_LBUTTON, {10, 20}, &effect), S_OK);
  EXPECT_EQ(effect, DWORD{DROPEFFECT_COPY});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].paths,
            (std::vector<std::wstring>{L"C:\\Данные\\a.txt", L"D:\\Папка", L"E:\\"}));
  EXPECT_EQ(asked[0].point.y, 20);

  effect = DROPEFFECT_COPY;
  // Drop only records the files and answers the source. OnDrop follows when the queue is next
  // serviced, so a slow handler does not hold up the program the files come from.
  target.Drop(&data, 0, {30, 40}, &effect);
  EXPECT_EQ(effect, DWORD{DROPEFFECT_COPY});
  EXPECT_TRUE(dropped.empty()) << "not inside the source's drag loop";
  ui::ProcessAllMessages();
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].paths.size(), 3u);
  EXPECT_EQ(dropped[0].point.x, 30);
}

TEST_F(DropTarget, RefusedOrUnfitDragsDropNothing) {
  testsupport::FileDropData data({L"C:\\a.txt"});
  taken = false;
  DWORD effect = DROPEFFECT_COPY;
  target.DragEnter(&data, MK_LBUTTON, {1, 1}, &effect);
  EXPECT_EQ(effect, DWORD{DROPEFFECT_NONE});
  // The effect is both input and output: the last call overwrote it with its answer, so the
  // allowed effects are set anew before each call.
  effect = DROPEFFECT_COPY;
  target.Drop(&data, 0, {1, 1}, &effect);
  EXPECT_EQ(effect, DWORD{DROPEFFECT_NONE});

  // A source that allows only a move is refused: nothing of it is taken away.
  taken = true;
  effect = DROPEFFECT_MOVE;
  target.DragEnter(&data, MK_LBUTTON, {1, 1}, &effect);
  EXPECT_EQ(effect, DWORD{DROPEFFECT_NONE});
  target.DragLeave();

  // Data without files.
  testsupport::FileDropData none(std::vector<std::wstring>{});
  effect = DROPEFFECT_COPY;
  target.DragEnter(&none, MK_LBUTTON, {1, 1}, &effect);
  EXPECT_EQ(effect, DWORD{DROPEFFECT_NONE});
  // An accepted drop would be delivered only now, so the list is checked after the queue has run.
  ui::ProcessAllMessages();
  EXPECT_TRUE(dropped.empty());
}

}  // namespace
