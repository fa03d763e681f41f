// The launcher's real window in this process, its dialogs answered by a script.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "package/AnsiText.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "setup/OwnPackage.h"
#include "setup/Setup1.h"
#include "tests/support/OneFileSetup.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDriver.h"
#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/MessageQueue.h"

namespace {

using setup::TForm1;
using testsupport::ReadFile;
using testsupport::TempDir;

// A function-local static, built at the first call and shared by every test of the process, so
// whatever a form leaves in it must be undone by End() before the next form is made.
ui::Application& App() {
  static ui::Application app;
  return app;
}

// What a page shows, read from the window handles.
struct PageState {
  // State() and the expected values in the tests fill these fields by position. A field inserted
  // or moved here shifts the meaning of each such list, and bools convert silently, so change them
  // together.
  std::wstring headline;
  bool memo = false;
  bool checkBox = false;
  bool ticked = false;
  bool group = false;
  bool back = false;
  bool backEnabled = false;
  bool next = false;
  bool nextEnabled = false;
  std::wstring nextCaption;
  // One EXPECT_EQ thus checks the whole page, captions included; a field added later is compared
  // as well.
  bool operator==(const PageState&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// PageState. In its output "back=1/0" means that the button is shown but disabled.
void PrintTo(const PageState& s, std::ostream* os) {
  *os << testing::PrintToString(s.headline) << " memo=" << s.memo << " box=" << s.checkBox << "/"
      << s.ticked << " group=" << s.group << " back=" << s.back << "/" << s.backEnabled
      << " next=" << s.next << "/" << s.nextEnabled << " " << testing::PrintToString(s.nextCaption);
}

// Holds at most 1023 characters and the terminator; a longer text comes back cut. The zeroed
// buffer makes a window without text, or a failed call, give an empty string.
std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

// Reads the control's own WS_VISIBLE bit. IsWindowVisible would also ask for visible parents and
// say no for everything in a form not yet shown. So Edit1 counts as shown while the GroupBox1
// around it is hidden.
bool Shown(const ui::Control& control) {
  return (GetWindowLongPtrW(control.Handle(), GWL_STYLE) & WS_VISIBLE) != 0;
}

// Looks at the control's own enabled state, apart from its visibility: in the designed state
// Button3 is hidden and yet usable.
bool Usable(const ui::Control& control) {
  return IsWindowEnabled(control.Handle()) != 0;
}

// Client rectangle of a control within its parent, at 96 DPI (the test display's).
RECT PlaceOf(const ui::Control& control) {
  RECT place;
  GetWindowRect(control.Handle(), &place);
  // A RECT is laid out as two POINTs, hence the count of 2. Coordinates become those of the direct
  // parent: Edit1 at 16,20 lies in the group box at 144,144, not at 16,20 of the form.
  MapWindowPoints(HWND_DESKTOP, GetParent(control.Handle()), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// Label1's text before start-up has put the program and company names in. Page 1 shows a longer
// sentence, so finding this one means that start-up stopped early.
const wchar_t kWelcomeDesign[] = L"Добро пожаловать в программу установки.";
const wchar_t kLicenceHeading[] = L"Прочтите и подтвердите согласие на лицензию:";
const wchar_t kReadMeHeading[] = L"Перед установкой важно прочитать информацию о программе:";
const wchar_t kFolderHeading[] = L"Выберите папку для установки программы:";
const wchar_t kReadyHeading[] = L"Все готово к установке.";
const wchar_t kDoneHeading[] = L"Установка завершена, нажмите \"Готово\" для выхода.";

// Each test has its own folder, dialog script and at most one form at a time. The usual order is
// to write the package, queue the answers, call Start(), then click; the form reads its package
// while it is constructed, so files and answers must be there first.
class SetupWindow : public ::testing::Test {
 protected:
  SetupWindow() : startedIn_(platform::CurrentDirectory()) {}
  // The form goes and the process leaves the package folder before the members are destroyed:
  // Windows keeps a directory in use while it is some process's current one.
  ~SetupWindow() override {
    End();
    platform::ChangeDirectory(startedIn_);
  }

  // setup.ini in the package folder, in the ANSI code page.
  void WriteIni(std::wstring_view text) { testsupport::WriteFile(Pkg(L"setup.ini"), Ansi(text)); }
  void WriteText(std::wstring_view name, std::wstring_view text) {
    testsupport::WriteFile(Pkg(name), Ansi(text));
  }
  static std::string Ansi(std::wstring_view text) { return package::ToAnsi(text); }
  std::wstring Pkg(std::wstring_view name) const { return dir / name; }

  // A package of the two text pages as asked, and a data.dat of two small files; `edit`
  // may change setup.ini's text.
  void WritePackage(bool licence, bool readMe, std::wstring_view defaultPath = L"C:\\Игры\\Лаб",
                    const std::function<void(std::wstring&)>& edit = nullptr) {
    // FileSize is the sum of the two entries, 3 + 4 = 7, and data.dat holds them one after the
    // other without separators: "aaa" becomes a.txt and "bbbb" becomes sub\b.txt. Changing one of
    // these means changing the others.
    std::wstring ini =
        std::wstring(L"[Main]\r\nProgName=Лабиринт\r\nCompanyName=Morvane\r\nDefaultPath=") +
        std::wstring(defaultPath) + L"\r\nUseReadMe=" + (readMe ? L"-1" : L"0") +
        L"\r\nUseLicense=" + (licence ? L"-1" : L"0") +
        L"\r\n[Data]\r\nFileCount=2\r\nFileSize=7\r\n[ReadMe]\r\nFontName=Courier "
        L"New\r\nSize=10\r\nColor=255\r\n[License]\r\nFontName=Arial\r\nSize=9\r\nColor=-"
        L"16777208\r\n[Files]\r\nFileName1=a.txt\r\nFileSize1=3\r\nFileName2=sub\\b.txt\r\n"
        L"FileSize2=4\r\n";
    // Runs on the finished text just before it is written, so a test can search for a value
    // exactly as it stands above.
    if (edit) edit(ini);
    WriteIni(ini);
    testsupport::WriteFile(Pkg(L"data.dat"), "aaabbbb");
    // A text file is written just when its page is asked for. A file of an earlier call is not
    // removed, so a test that writes several packages has to clear the folder itself.
    if (licence) WriteText(L"License.txt", L"Условия\r\nвторая строка");
    if (readMe) WriteText(L"ReadMe.txt", L"Прочти меня");
  }

  // A package whose data.dat holds big.bin (449999 bytes of x) and one byte of a second entry,
  // last.bin or, when `failing`, one whose name escapes the target; the launcher on its ready
  // page with the target typed in.
  static constexpr size_t kBigSize = 449999;
  // The sizes add up as 449999 + 1 = 450000. The first entry is large enough to keep the run busy,
  // and the second shows whether the run went on after it. The returned form is on page 5, so one
  // more click on Button3 starts the installation.
  TForm1& ReadyWithABigEntry(bool failing) {
    WritePackage(false, false);
    // Replaces the setup.ini that WritePackage has just written. Without a [Main] section both
    // text pages are off, so the first click below leads from page 1 to page 4 and the second one
    // to page 5.
    WriteIni(
        L"[Data]\r\nFileCount=2\r\nFileSize=450000\r\n[Files]\r\nFileName1=big.bin\r\n"
        L"FileSize1=449999\r\nFileName2=" +
        std::wstring(failing ? L"..\\escape.bin" : L"last.bin") + L"\r\nFileSize2=1\r\n");
    testsupport::WriteFile(Pkg(L"data.dat"), std::string(kBigSize + 1, 'x'));
    TForm1& f = Start();
    f.Button3.Click();
    Type(f.Edit1, dir / L"target");
    f.Button3.Click();
    return f;
  }

  // The launcher started in the package folder.
  TForm1& Start(setup::FreeSpaceLine::ShareQuery askShare = setup::ShareFree) {
    return StartIn(dir.Path(), std::move(askShare));
  }
  TForm1& StartIn(const std::wstring& currentDirectory,
                  setup::FreeSpaceLine::ShareQuery askShare = setup::ShareFree) {
    // Comes before the form is made, because the constructor reads setup.ini from the current
    // directory.
    EXPECT_TRUE(platform::ChangeDirectory(currentDirectory));
    // emplace destroys a form still held before it builds the new one, so a reference returned
    // earlier is dead from here on. The new reference is good until End() or the next start.
    form.emplace(App(), std::move(askShare));
    return *form;
  }
  // The window gone as when the program ends; this process goes on to the next test.
  void End() {
    // The order matters: destroying the form may still post WM_QUIT, so the queue is emptied after
    // it. A WM_QUIT left behind would end the message loop of the next test at once.
    form.reset();
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // The shared application outlives the form and must not keep a pointer to it.
    App().SetMainForm(nullptr);
  }

  PageState State() {
    // Deferred work is run first, since the texts and styles below are read from the window
    // handles and not from the control objects.
    ui::FlushDeferred();
    TForm1& f = *form;
    // In the order of PageState's fields. Handle() makes a window that does not exist yet, so
    // calling State() creates the windows of hidden controls too; a test of which windows exist
    // has to look before it.
    return {TextOf(f.Label1.Handle()), Shown(f.Memo1),     Shown(f.CheckBox1),
            f.CheckBox1.Checked(),     Shown(f.GroupBox1), Shown(f.Button2),
            Usable(f.Button2),         Shown(f.Button3),   Usable(f.Button3),
            TextOf(f.Button3.Handle())};
  }
  std::wstring ShownText(const ui::Control& control) {
    ui::FlushDeferred();
    return TextOf(control.Handle());
  }
  std::vector<testsupport::ShownDialog> Boxes() const {
    return dialogs.Shown(testsupport::DialogKind::MessageBox);
  }
  std::vector<std::wstring> BoxTexts() const { return dialogs.MessageTexts(); }

  // As the user: a click on the box, a paste over the edit's whole text.
  static void Tick(ui::CheckBox& box) { SendMessageW(box.Handle(), BM_CLICK, 0, 0); }
  // WM_SETTEXT swaps the whole text in one step, and a single-line edit box reports it to its
  // parent with EN_CHANGE as it does for keys. Typing key by key is therefore a series of calls
  // with growing text.
  static void Type(ui::Edit& edit, const std::wstring& text) {
    SendMessageW(edit.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }

  const std::wstring startedIn_;
  TempDir dir;
  // Declared before the form and so destroyed after it: the script is still in place while the
  // form goes.
  testsupport::ScriptedDialogs dialogs{App()};
  std::optional<TForm1> form;
};

// The designed state, as a start-up that stops at its first conversion shows it.
TEST_F(SetupWindow, DesignedWindowAndControls) {
  WriteIni(L"[Main]\r\nUseReadMe=maybe\r\n");
  // The answer is queued before Start() because the box comes up inside the form's constructor.
  dialogs.AnswerMessageBox(IDOK);
  TForm1& f = Start();
  ASSERT_EQ(BoxTexts(), std::vector<std::wstring>{L"'maybe' is not a valid boolean value."});
  // Masked to icon and button set, so that further flags such as modality do not matter here.
  EXPECT_EQ(Boxes()[0].flags & (MB_ICONMASK | MB_TYPEMASK), UINT{MB_ICONERROR | MB_OK});
  EXPECT_EQ(f.PageNumber(), 0);

  HWND window = f.Handle();
  EXPECT_EQ(TextOf(window), L"Установка программы");
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 532);
  EXPECT_EQ(client.bottom, 336);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  RECT outer;
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, 192);
  EXPECT_EQ(outer.top, 114);
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME) << "the user cannot resize it";
  // The executable's icon, in the title bar and on the task bar, from the window class.
  ASSERT_NE(App().MainIcon(), nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON)), App().MainIcon());
  EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM)), App().MainIcon());

  // Coordinates are relative to the direct parent, with right and bottom exclusive: 144 to 513 is
  // 369 pixels wide. `visible` is the control's own style bit. A null className leaves the class
  // unchecked, and `name` serves for the failure message.
  struct Expected {
    const ui::Control& control;
    const wchar_t* name;
    const wchar_t* className;
    RECT place;  // right and bottom 0: sized to its text
    bool visible;
    bool enabled;
    const wchar_t* text;
  };
  const Expected controls[] = {
      {f.Image1, L"Image1", nullptr, {8, 16, 131, 279}, true, true, L""},
      {f.Label1, L"Label1", L"Static", {200, 16, 505, 129}, true, true, kWelcomeDesign},
      {f.Label2, L"Label2", L"Static", {144, 132, 0, 0}, true, true, L"Извлечение файлов..."},
      {f.Bevel1, L"Bevel1", nullptr, {8, 290, 521, 293}, true, true, L""},
      {f.Label3, L"Label3", L"Static", {16, 285, 0, 0}, true, false, L"Morvane Parcelo"},
      {f.Label4, L"Label4", L"Static", {144, 208, 0, 0}, false, true, L""},
      {f.Image2, L"Image2", nullptr, {152, 16, 184, 48}, true, true, L""},
      {f.ProgressBar1,
       L"ProgressBar1",
       L"msctls_progress32",
       {144, 152, 513, 169},
       false,
       true,
       L""},
      {f.GroupBox1,
       L"GroupBox1",
       nullptr,
       {144, 144, 513, 249},
       false,
       true,
       L"Выберите путь установки"},
      {f.Edit1, L"Edit1", L"Edit", {16, 20, 265, 41}, true, true, L""},
      {f.Button1, L"Button1", L"Button", {272, 20, 355, 45}, true, true, L"Просмотр..."},
      {f.Label5, L"Label5", L"Static", {16, 56, 0, 0}, true, true, L"Размер программы:"},
      {f.Label6, L"Label6", L"Static", {16, 80, 0, 0}, true, true, L"Свободно на диске:"},
      {f.ProgressBar2,
       L"ProgressBar2",
       L"msctls_progress32",
       {144, 224, 513, 241},
       false,
       true,
       L""},
      {f.Button3, L"Button3", L"Button", {344, 304, 419, 329}, false, true, L"Далее >"},
      {f.Button4, L"Button4", L"Button", {440, 304, 515, 329}, true, false, L"Отмена"},
      {f.Button2, L"Button2", L"Button", {264, 304, 339, 329}, false, false, L"< Назад"},
      {f.Memo1, L"Memo1", L"Edit", {152, 80, 505, 257}, false, true, L""},
      {f.CheckBox1,
       L"CheckBox1",
       L"Button",
       {152, 262, 481, 279},
       false,
       true,
       L"Я принимаю условия данного соглашения"},
  };
  for (const Expected& e : controls) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(e.name)));
    wchar_t className[64] = {};
    GetClassNameW(e.control.Handle(), className, 64);
    if (e.className) {
      EXPECT_EQ(std::wstring(className), e.className);
    }
    RECT place = PlaceOf(e.control);
    EXPECT_EQ(place.left, e.place.left);
    EXPECT_EQ(place.top, e.place.top);
    // A label sized to its text has no fixed right edge, since that depends on the font. It must
    // at least have some width, unless its text is empty as for Label4, where just the top left
    // corner is checked.
    if (e.place.right != 0) {
      EXPECT_EQ(place.right, e.place.right);
      EXPECT_EQ(place.bottom, e.place.bottom);
    } else if (*e.text != L'\0') {
      EXPECT_GT(place.right, place.left) << "sized to its text";
    }
    EXPECT_EQ(Shown(e.control), e.visible);
    EXPECT_EQ(Usable(e.control), e.enabled);
    EXPECT_EQ(ShownText(e.control), e.text);
  }

  // Fonts: the headline 10 points, the rest the form's 8, all "MS Sans Serif" in Russian.
  for (const ui::Control* control :
       std::initializer_list<const ui::Control*>{&f.Label1, &f.Label2, &f.Button4, &f.Edit1}) {
    LOGFONTW font{};
    HFONT handle = reinterpret_cast<HFONT>(SendMessageW(control->Handle(), WM_GETFONT, 0, 0));
    ASSERT_NE(handle, nullptr);
    GetObjectW(handle, sizeof(font), &font);
    EXPECT_EQ(std::wstring(font.lfFaceName), L"MS Sans Serif");
    EXPECT_EQ(font.lfCharSet, RUSSIAN_CHARSET);
    // A negative lfHeight is the character height in pixels, points * 96 / 72 at 96 DPI: 10 points
    // give 13.33 and so -13, 8 points give 10.67 and so -11.
    EXPECT_EQ(font.lfHeight, control == &f.Label1 ? -13 : -11);
  }

  // Z-order is tab order: the controls that take part in it, in the designed order.
  auto zOrder = [](HWND parent) {
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so the list runs from top
    // to bottom, the way the Tab key walks.
    std::vector<HWND> children;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      children.push_back(c);
    return children;
  };
  const std::vector<HWND> designed = {
      f.ProgressBar1.Handle(), f.GroupBox1.Handle(), f.ProgressBar2.Handle(), f.Button3.Handle(),
      f.Button4.Handle(),      f.Button2.Handle(),   f.Memo1.Handle(),        f.CheckBox1.Handle()};
  // Keeps just the handles named in `designed`, in the order found. Labels and images may lie
  // anywhere between them without failing the test, while a missing control makes the lists
  // differ.
  std::vector<HWND> inOrder;
  for (HWND h : zOrder(window))
    if (std::find(designed.begin(), designed.end(), h) != designed.end()) inOrder.push_back(h);
  EXPECT_EQ(inOrder, designed);
  const std::vector<HWND> inGroup = zOrder(f.GroupBox1.Handle());
  // Both iterators point into the same list, so comparing them compares positions. Should the edit
  // be missing, find gives end(), which is not less than any position, and the check fails.
  EXPECT_LT(std::find(inGroup.begin(), inGroup.end(), f.Edit1.Handle()),
            std::find(inGroup.begin(), inGroup.end(), f.Button1.Handle()));
  for (const ui::Button* button : {&f.Button1, &f.Button2, &f.Button3, &f.Button4})
    EXPECT_NE(GetWindowLongPtrW(button->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON)
        << "no default button";

  // Only the close box ends the program now; it asks nothing.
  f.Close();
  EXPECT_TRUE(f.Destroyed());
  // The single box is still the one that start-up showed.
  EXPECT_EQ(Boxes().size(), 1u);
}

// The key's value is seen through the page that follows the welcome page: 3 when the read-me is
// used, 4 when it is not. Any number other than zero counts as true, even 0,5 with a decimal
// comma, and words count in any of the tried spellings.
TEST_F(SetupWindow, BooleanKeys) {
  struct Case {
    const wchar_t* value;  // nullptr: the key is missing
    bool used;
  } cases[] = {{L"-1", true}, {L"1", true},      {L"True", true},   {L"true", true}, {L"0,5", true},
               {L"0", false}, {L"False", false}, {L"FALSE", false}, {nullptr, false}};
  // The file is there in every round, so the page reached depends on the key alone.
  WriteText(L"ReadMe.txt", L"text");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.value ? c.value : L"(missing)")));
    // For the missing key the whole file is empty, section header included.
    WriteIni(c.value ? L"[Main]\r\nUseReadMe=" + std::wstring(c.value) + L"\r\n" : L"");
    TForm1& f = Start();
    EXPECT_TRUE(Boxes().empty());
    f.Button3.Click();
    EXPECT_EQ(f.PageNumber(), c.used ? 3 : 4);
    End();
  }
}

// An empty value is an error, unlike a missing key, which counts as false. The third text has a
// good first key and a bad second one, so a valid UseReadMe does not get start-up past a bad
// UseLicense.
TEST_F(SetupWindow, BadBooleanLeavesTheDesignedState) {
  for (const wchar_t* ini : {L"[Main]\r\nUseReadMe=\r\n", L"[Main]\r\nUseLicense=yes\r\n",
                             L"[Main]\r\nUseReadMe=0\r\nUseLicense=1x\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(ini)));
    // Drops the boxes of the round before; without it the count of one below would fail from the
    // second round on.
    dialogs.Clear();
    dialogs.AnswerMessageBox(IDOK);
    WriteIni(ini);
    TForm1& f = Start();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find(L"is not a valid boolean value."), std::wstring::npos);
    EXPECT_EQ(Boxes()[0].caption, App().Title());
    EXPECT_EQ(f.PageNumber(), 0);
    EXPECT_EQ(TextOf(f.Handle()), L"Установка программы");
    EXPECT_EQ(ShownText(f.Label1), kWelcomeDesign);
    EXPECT_TRUE(Shown(f.Label2));
    // With Next hidden and Cancel disabled, the buttons offer no way on from here; the page number
    // stays 0.
    EXPECT_FALSE(Shown(f.Button3));
    EXPECT_FALSE(Usable(f.Button4));
    End();
  }
}

TEST_F(SetupWindow, WelcomePage) {
  WritePackage(false, false);
  TForm1& f = Start();
  EXPECT_TRUE(Boxes().empty());
  // Made before the window shows: only what page 1 shows, in the designed Z-order. Asking a
  // control for its handle would make its window, so the window tree is read directly.
  std::vector<HWND> made;
  // This walk has to come before any Handle(), State() or Shown() on a child control, since those
  // would add windows to the tree and spoil the list.
  for (HWND c = GetWindow(f.Handle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    made.push_back(c);
  // The expected handles are asked for after `made` is filled, so creating one here could no
  // longer hide its absence. Label2 and the controls of later pages are not in the list: their
  // windows do not exist yet.
  EXPECT_EQ(made, (std::vector<HWND>{f.Image1.Handle(), f.Label3.Handle(), f.Bevel1.Handle(),
                                     f.Image2.Handle(), f.Button3.Handle(), f.Button4.Handle(),
                                     f.Label1.Handle()}));
  EXPECT_EQ(TextOf(f.Handle()), L"Установка программы Лабиринт");
  EXPECT_EQ(State(), (PageState{L"Добро пожаловать в программу установки Лабиринт от Morvane. Эта "
                                L"программа установит Лабиринт на ваш компьютер.",
                                false, false, false, false, false, false, true, true, L"Далее >"}));
  EXPECT_FALSE(Shown(f.Label2));
  EXPECT_TRUE(Usable(f.Button4));
  EXPECT_EQ(f.PageNumber(), 1);
}

// Nothing is written to the folder. The names are empty strings, which is why the title ends in a
// space and the welcome text has gaps where they would stand.
TEST_F(SetupWindow, MissingSetupIniGivesEveryDefault) {
  TForm1& f = Start();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(TextOf(f.Handle()), L"Установка программы ");
  EXPECT_EQ(ShownText(f.Label1),
            L"Добро пожаловать в программу установки  от . Эта программа "
            L"установит  на ваш компьютер.");
  f.Button3.Click();
  EXPECT_EQ(f.PageNumber(), 4);
  // A missing FileSize counts as 1. A malformed one shows as 0 instead, see
  // BadProgramSizeLeavesPageOneComplete.
  EXPECT_EQ(ShownText(f.Label5), L"Размер программы: 1 байт");
  EXPECT_EQ(ShownText(f.Edit1), L"");
  // An empty folder text: setting it again changes nothing, so the line keeps its design.
  EXPECT_EQ(ShownText(f.Label6), L"Свободно на диске:");
  EXPECT_TRUE(Shown(f.Label6));
}

// Each combination of the two text pages, forward to the ready page and back again.
TEST_F(SetupWindow, Transitions) {
  // With both pages on, Next goes 1, 2, 3, 4, 5 and Back goes 5, 4, 3, 2. Back stops at the first
  // page after the welcome page, which is 4 when neither text is used.
  struct Case {
    bool licence, readMe;
    std::vector<int> forward;  // pages shown by Next from page 1
    std::vector<int> back;     // pages shown by Back from page 5, until it is disabled
  } cases[] = {
      {false, false, {4, 5}, {4}},
      {true, false, {2, 4, 5}, {4, 2}},
      {false, true, {3, 4, 5}, {4, 3}},
      {true, true, {2, 3, 4, 5}, {4, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "licence " << c.licence << ", information " << c.readMe);
    WritePackage(c.licence, c.readMe);
    TForm1& f = Start();
    std::vector<int> forward, back;
    while (f.PageNumber() < 5) {
      // Next is disabled on the licence page until the box is ticked; without the tick the click
      // would do nothing and the loop would stay on page 2.
      if (f.PageNumber() == 2) Tick(f.CheckBox1);
      f.Button3.Click();
      forward.push_back(f.PageNumber());
      // Ends the loop should the pages stop advancing: no case needs more than four clicks, and
      // the lists then differ and show where it stuck.
      if (forward.size() > 5) break;
    }
    while (Shown(f.Button2) && Usable(f.Button2) && back.size() < 5) {
      f.Button2.Click();
      back.push_back(f.PageNumber());
    }
    EXPECT_EQ(forward, c.forward);
    EXPECT_EQ(back, c.back);
    EXPECT_TRUE(Boxes().empty());
    End();
    // Otherwise the License.txt of the second case would still lie there in the third, which is to
    // run without it.
    testsupport::RemoveTree(dir.Path());
    platform::ForceDirectories(dir.Path());
  }
}

// A one-file package's pages come from its setup file, whatever the current folder holds: a
// licence that is there shows, a read-me that it lacks makes no page.
TEST_F(SetupWindow, OneFilePackageShowsItsOwnTexts) {
  // A complete package with another program name in the current folder: were anything read from
  // there, the name Лабиринт or a read-me page would show.
  WritePackage(true, true);
  TempDir own;
  // UseReadMe is on although no ReadMe.txt is written beside it, which is the case of the text
  // that the package lacks.
  testsupport::WriteFile(own / L"setup.ini",
                         Ansi(L"[Main]\r\nProgName=Своя\r\nCompanyName=Morvane\r\nUseReadMe=-1\r\n"
                              L"UseLicense=-1\r\n[Data]\r\nFileCount=1\r\nFileSize=2\r\n[Files]\r\n"
                              L"FileName1=own.txt\r\nFileSize1=2\r\n"));
  testsupport::WriteFile(own / L"License.txt", Ansi(L"Своя лицензия"));
  testsupport::WriteFile(own / L"data.dat", "ok");
  // Done once for both rounds, as the form is built directly below and not through StartIn(),
  // which would change the directory.
  ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
  // Format 2 holds the texts in UTF-8; format 1, which earlier builders wrote, in the ANSI
  // code page: both read alike here.
  for (uint32_t format : {2u, 1u}) {
    SCOPED_TRACE(format);
    testsupport::MakeOneFileSetup(testsupport::BesideTestExecutable(L"..\\dist\\Parcelo.dat"),
                                  own.Path(), own / L"Setup.exe", format);
    std::optional<setup::OneFilePackage> package = setup::ReadOwnPackage(
        platform::FileStream::OpenRead(own / L"Setup.exe", platform::Sharing::ShareRead));
    ASSERT_TRUE(package);
    // Makes sure that the file really is in the format asked for, so that the second round does
    // not repeat the first unnoticed.
    ASSERT_EQ(package->header.format, format);

    // The package is moved into the form, and `package` is not to be used after this line; each
    // round reads its own.
    form.emplace(App(), setup::ShareFree, std::move(package));
    TForm1& f = *form;
    EXPECT_EQ(ShownText(f.Label1),
              L"Добро пожаловать в программу установки Своя от Morvane. Эта "
              L"программа установит Своя на ваш компьютер.");
    f.Button3.Click();
    EXPECT_EQ(State().headline, kLicenceHeading);
    EXPECT_EQ(f.Memo1.Lines(), std::vector<std::wstring>{L"Своя лицензия"});
    Tick(f.CheckBox1);
    f.Button3.Click();
    EXPECT_EQ(State().headline, kFolderHeading) << "no read-me page";
    EXPECT_EQ(ShownText(f.Label5), L"Размер программы: 2 байт");
    End();
  }
}

TEST_F(SetupWindow, PageStates) {
  WritePackage(true, true);
  TForm1& f = Start();
  f.Button3.Click();
  // Read in field order: memo and box shown, box clear, no group, Back shown but disabled, Next
  // shown but disabled. Back is off because this is the first page after the welcome page.
  EXPECT_EQ(State(), (PageState{kLicenceHeading, true, true, false, false, true, false, true, false,
                                L"Далее >"}));
  EXPECT_EQ(f.Memo1.Lines(), (std::vector<std::wstring>{L"Условия", L"вторая строка"}));
  EXPECT_EQ(f.Memo1.GetFont().name, L"Arial");
  EXPECT_EQ(f.Memo1.GetFont().size, 9);
  // The negative Color of the [License] section arrives as the system's window text colour,
  // whereas the 255 of [ReadMe] below is passed on as it stands.
  EXPECT_EQ(f.Memo1.GetFont().color, ui::kWindowText);
  EXPECT_EQ(f.Memo1.GetFont().charset, DEFAULT_CHARSET);

  Tick(f.CheckBox1);
  f.Button3.Click();
  // The box is hidden here but still ticked: the third flag after the headline reads the control's
  // state, not what can be seen.
  EXPECT_EQ(State(), (PageState{kReadMeHeading, true, false, true, false, true, true, true, true,
                                L"Далее >"}));
  EXPECT_EQ(f.Memo1.Lines(), std::vector<std::wstring>{L"Прочти меня"});
  EXPECT_EQ(f.Memo1.GetFont().name, L"Courier New");
  EXPECT_EQ(f.Memo1.GetFont().size, 10);
  EXPECT_EQ(f.Memo1.GetFont().color, 255);

  f.Button3.Click();
  EXPECT_EQ(State(), (PageState{kFolderHeading, false, false, true, true, true, true, true, true,
                                L"Далее >"}));
  EXPECT_EQ(ShownText(f.Label5), L"Размер программы: 7 байт");
  EXPECT_EQ(ShownText(f.Edit1), L"C:\\Игры\\Лаб");
  // The first 21 characters run up to and including the space after "C:". The number behind them
  // changes with the disk and is left out.
  EXPECT_EQ(ShownText(f.Label6).substr(0, 21), L"Свободно на диске C: ");

  f.Button3.Click();
  EXPECT_EQ(State(), (PageState{kReadyHeading, false, false, true, false, true, true, true, true,
                                L"Установить"}));
  f.Button2.Click();
  // The ready page had changed the caption to "Установить"; going back must restore it.
  EXPECT_EQ(ShownText(f.Button3), L"Далее >");
  EXPECT_EQ(f.PageNumber(), 4);
  for (const ui::Control* c : std::initializer_list<const ui::Control*>{&f.Label2, &f.ProgressBar1,
                                                                        &f.ProgressBar2, &f.Label4})
    EXPECT_FALSE(Shown(*c));
  EXPECT_TRUE(Usable(f.Button4));
}

TEST_F(SetupWindow, LicenceBoxAndItsMemory) {
  WritePackage(true, true);
  TForm1& f = Start();
  f.Button3.Click();
  EXPECT_FALSE(f.CheckBox1.Checked());
  EXPECT_FALSE(Usable(f.Button3));
  Tick(f.CheckBox1);
  EXPECT_TRUE(f.CheckBox1.Checked());
  EXPECT_TRUE(Usable(f.Button3));
  Tick(f.CheckBox1);
  EXPECT_FALSE(f.CheckBox1.Checked());
  EXPECT_FALSE(Usable(f.Button3));
  // Clicks while the button is disabled, which must have no effect.
  f.Button3.Click();
  EXPECT_EQ(f.PageNumber(), 2) << "Next is disabled while the box is clear";
  Tick(f.CheckBox1);
  f.Button3.Click();
  EXPECT_EQ(f.PageNumber(), 3);
  f.Button2.Click();
  EXPECT_EQ(f.PageNumber(), 2);
  // The tick is kept while another page is shown, and Next is enabled from it at once, without a
  // new click on the box.
  EXPECT_TRUE(f.CheckBox1.Checked());
  EXPECT_TRUE(Usable(f.Button3));
  EXPECT_FALSE(Usable(f.Button2)) << "page 1 is never shown again";
}

TEST_F(SetupWindow, FolderSurvivesBackAndReturn) {
  WritePackage(false, true);
  TForm1& f = Start();
  f.Button3.Click();
  f.Button3.Click();
  ASSERT_EQ(f.PageNumber(), 4);
  // Differs from DefaultPath on purpose: if the page filled in the default each time it is shown,
  // the text would be back to C:\Игры\Лаб after the return.
  Type(f.Edit1, L"D:\\Games\\Лаб");
  f.Button2.Click();
  ASSERT_EQ(f.PageNumber(), 3);
  f.Button3.Click();
  EXPECT_EQ(ShownText(f.Edit1), L"D:\\Games\\Лаб");
  // A hidden free-space line stays hidden when the group is shown again.
  Type(f.Edit1, L"Prog");
  // "Prog" names neither a drive nor a share, so the line hides itself. The check relies on
  // Shown() reading the label's own bit, since the group around it is hidden and shown in turn
  // below.
  ASSERT_FALSE(Shown(f.Label6));
  f.Button2.Click();
  f.Button3.Click();
  ASSERT_EQ(f.PageNumber(), 4);
  EXPECT_TRUE(Shown(f.GroupBox1));
  EXPECT_FALSE(Shown(f.Label6));
  Type(f.Edit1, L"Z:\\Other");
  f.Button3.Click();
  ASSERT_EQ(f.PageNumber(), 5);
  f.Button2.Click();
  EXPECT_EQ(ShownText(f.Edit1), L"Z:\\Other");
  EXPECT_EQ(ShownText(f.Label6).substr(0, 21), L"Свободно на диске Z: ");
}

TEST_F(SetupWindow, BrowseReplacesTheWholeFolder) {
  WritePackage(false, false);
  TForm1& f = Start();
  f.Button3.Click();
  // The answers are used in the order queued: the first click is cancelled, the second one gets
  // Z:\tmp.
  dialogs.CancelFolderBrowser();
  dialogs.AnswerFolderBrowser(L"Z:\\tmp");
  f.Button1.Click();
  EXPECT_EQ(ShownText(f.Edit1), L"C:\\Игры\\Лаб") << "cancelled: no change";
  f.Button1.Click();
  const auto browsers = dialogs.Shown(testsupport::DialogKind::FolderBrowser);
  ASSERT_EQ(browsers.size(), 2u);
  for (const auto& browser : browsers) EXPECT_EQ(browser.text, L"Выберите папку для установки");
  // The chosen folder is taken as it is; neither the old text nor the program's name is added to
  // it.
  EXPECT_EQ(ShownText(f.Edit1), L"Z:\\tmp");
  EXPECT_EQ(ShownText(f.Label6).substr(0, 21), L"Свободно на диске Z: ");
  f.Button3.Click();
  f.Button2.Click();
  EXPECT_EQ(ShownText(f.Edit1), L"Z:\\tmp");
}

TEST_F(SetupWindow, FreeSpaceLineFollowsTheFolderText) {
  WritePackage(false, false, L"");
  TForm1& f = Start();
  f.Button3.Click();
  EXPECT_EQ(ShownText(f.Label6), L"Свободно на диске:") << "empty DefaultPath keeps the design";
  // The letter may be typed in lower case; the line shows it in upper case.
  Type(f.Edit1, L"c:\\games");
  EXPECT_TRUE(Shown(f.Label6));
  EXPECT_EQ(ShownText(f.Label6).substr(0, 21), L"Свободно на диске C: ");
  Type(f.Edit1, L"Prog");
  EXPECT_FALSE(Shown(f.Label6));
  Type(f.Edit1, L"Z:\\x");
  EXPECT_TRUE(Shown(f.Label6));
  // Emptying the text hides the line, in contrast to the start of the page, where the empty text
  // was no change and the line kept its design.
  Type(f.Edit1, L"");
  EXPECT_FALSE(Shown(f.Label6));
  // A server alone has no root to ask about: the share's name is needed too.
  Type(f.Edit1, L"\\\\server");
  EXPECT_FALSE(Shown(f.Label6));
}

// Wine finds \\server\share under dosdevices\unc\server\share of its prefix.
TEST_F(SetupWindow, FreeSpaceOfANetworkShare) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr) GTEST_SKIP() << "WINEPREFIX is not set: not under the test prefix";
  std::wstring unixPrefix;
  // Turns a host path into one on Wine's Z: drive, which stands for the host's root: /home/x
  // becomes \home\x and is put behind "Z:". Each byte becomes one character, so this takes the
  // prefix to be ASCII.
  for (const char* p = prefix; *p; ++p) unixPrefix += static_cast<wchar_t>(*p == '/' ? '\\' : *p);
  // The process number in the name keeps test runs at the same time from sharing, or removing, one
  // folder.
  const std::wstring share = L"Z:" + unixPrefix + L"\\dosdevices\\unc\\parcelotest\\share" +
                             std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(platform::ForceDirectories(share));
  WritePackage(false, false);
  TForm1& f = Start();
  f.Button3.Click();
  const std::wstring name = L"\\\\parcelotest\\share" + std::to_wstring(GetCurrentProcessId());
  Type(f.Edit1, name + L"\\Games");
  const std::wstring line = ShownText(f.Label6);
  const std::wstring expected = L"Свободно на диске " + name + L": ";
  EXPECT_EQ(line.substr(0, expected.size()), expected) << testing::PrintToString(line);
  // stoll reads the digits and stops at the unit behind them; a line without a number would throw
  // and fail the test. The amount itself is not known, just that it is above zero.
  EXPECT_GT(std::stoll(line.substr(expected.size())), 0) << testing::PrintToString(line);
  Type(f.Edit1, L"\\\\parcelotest\\noshare\\Games");
  // A share that cannot be asked is shown with -1, and the page still lets the user go on, as the
  // next click shows.
  EXPECT_EQ(ShownText(f.Label6), L"Свободно на диске \\\\parcelotest\\noshare: -1 байт");
  f.Button3.Click();
  EXPECT_EQ(f.PageNumber(), 5) << "a network folder is a full path";
  RemoveDirectoryW(share.c_str());
}

// A server that does not answer: each question of the system waits out a network time-out,
// and each key of a share's name would name another share.
TEST_F(SetupWindow, NetworkFolderTypedKeyByKeyAsksOncePerShare) {
  WritePackage(false, false, L"");
  std::vector<std::wstring> asked;
  // Takes the place of the real question: it notes each root it is asked for and reports failure.
  // The tests below count the entries of `asked`, since the label alone would not tell a repeated
  // question from a stored answer.
  TForm1& f = Start([&](const std::wstring& root) -> int64_t {
    asked.push_back(root);
    Sleep(20);
    return -1;
  });
  // The window must be shown and in front for SetFocus to work, and the focus matters here:
  // leaving the edit is one of the events that complete a share's name.
  f.Show();
  SetForegroundWindow(f.Handle());
  f.Button3.Click();
  f.Edit1.SetFocus();
  ASSERT_EQ(GetFocus(), f.Edit1.Handle());
  // What the line shows while the share's name is still being typed: a lone backslash for the
  // root, and -1 without anyone having been asked.
  const std::wstring pending = L"Свободно на диске \\: -1 байт";
  const std::wstring typed = L"\\\\far\\data\\Игры";
  // The name is complete at length 11, when the backslash after "data" arrives, and the one
  // question is asked then. At length 8 the edit holds \\far\da, still incomplete, and the four
  // letters after the backslash leave the share as it is.
  for (size_t length = 1; length <= typed.size(); ++length) {
    Type(f.Edit1, typed.substr(0, length));
    if (length == 8) {
      EXPECT_EQ(ShownText(f.Label6), pending) << "\\\\far\\d";
    }
  }
  EXPECT_EQ(asked, std::vector<std::wstring>{L"\\\\far\\data\\"});
  EXPECT_EQ(ShownText(f.Label6), L"Свободно на диске \\\\far\\data: -1 байт");

  // Without a "\" after it, the name is complete once the edit is left.
  Type(f.Edit1, L"\\\\far\\other");
  EXPECT_EQ(ShownText(f.Label6), pending);
  // Moving the focus to another control completes the name, and the second question follows within
  // this call.
  f.Button1.SetFocus();
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(ShownText(f.Label6), L"Свободно на диске \\\\far\\other: -1 байт");

  // The browser's answer is complete as it comes; the page shown again asks nothing.
  dialogs.AnswerFolderBrowser(L"\\\\far\\third");
  f.Button1.Click();
  EXPECT_EQ(ShownText(f.Label6), L"Свободно на диске \\\\far\\third: -1 байт");
  f.Button3.Click();
  f.Button2.Click();
  EXPECT_EQ(ShownText(f.Edit1), L"\\\\far\\third");
  // Three shares, three questions: going to page 5 and back has added none. The root is handed
  // over with a closing backslash even where the user typed none.
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"\\\\far\\data\\", L"\\\\far\\other\\",
                                              L"\\\\far\\third\\"}));

  // Closed while a name is being typed: the focus goes with the window, nothing is asked.
  f.Edit1.SetFocus();
  Type(f.Edit1, L"\\\\far\\fourth");
  SendMessageW(f.Handle(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(f.Destroyed());
  EXPECT_EQ(asked.size(), 3u);
}

TEST_F(SetupWindow, RelativeFolderIsRefused) {
  WritePackage(false, false);
  TForm1& f = Start();
  f.Button3.Click();
  // None of these is a full path: a bare name, nothing, a path relative to the current folder of
  // drive C:, one relative to the current drive, and a server without a share.
  for (const wchar_t* text : {L"Prog", L"", L"C:Games", L"\\Games", L"\\\\server"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    dialogs.Clear();
    dialogs.AnswerMessageBox(IDOK);
    Type(f.Edit1, text);
    f.Button3.Click();
    EXPECT_EQ(f.PageNumber(), 4);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find(L"полный путь"), std::wstring::npos);
    EXPECT_EQ(Boxes()[0].caption, App().Title());
    EXPECT_EQ(ShownText(f.Edit1), text) << "the text stays for the user to mend";
    EXPECT_EQ(State().headline, kFolderHeading);
  }
  // After five refusals the page still accepts a full path.
  Type(f.Edit1, L"C:\\Games");
  f.Button3.Click();
  EXPECT_EQ(f.PageNumber(), 5);
}

TEST_F(SetupWindow, ExitQuestion) {
  WritePackage(true, false);
  TForm1& f = Start();
  f.Button3.Click();
  Tick(f.CheckBox1);
  // Taken with the box ticked, so the comparison after "No" also proves that the tick was kept.
  const PageState before = State();
  dialogs.AnswerMessageBox(IDNO);
  f.Button4.Click();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text,
            L"Установка программы еще не завершена.\rВы можете установить программу познее.\rВы "
            L"действительно хотите выйти ?");
  EXPECT_EQ(Boxes()[0].caption, L"Выход");
  // Compared without a mask: the question has no icon, and its first button is the default one.
  EXPECT_EQ(Boxes()[0].flags, UINT{MB_YESNO});
  EXPECT_FALSE(f.Destroyed());
  EXPECT_EQ(State(), before);
  EXPECT_EQ(f.PageNumber(), 2);

  dialogs.AnswerMessageBox(IDYES);
  f.Button4.Click();
  EXPECT_TRUE(f.Destroyed());
}

// A close that comes while a box is up waits for its answer, whatever the answer.
TEST_F(SetupWindow, CloseDuringTheExitQuestionWaitsForTheAnswer) {
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    dialogs.Clear();
    WritePackage(false, false);
    TForm1& f = Start();
    // Starts as true so that the test also fails if the box never appears and the callback does
    // not run.
    bool gone = true;
    dialogs.AnswerMessageBox([&](const testsupport::ShownDialog&) {
      // Sent, not posted, so the form handles it before the call returns and the next line sees
      // whether the window survived. Even the answer "No" does not cancel this close; it just
      // comes first.
      SendMessageW(f.Handle(), WM_CLOSE, 0, 0);
      gone = f.Destroyed();
      return answer;
    });
    f.Button4.Click();
    EXPECT_FALSE(gone) << "the box went with its window";
    EXPECT_TRUE(f.Destroyed()) << "the close asked for acts after the answer";
    EXPECT_FALSE(f.InstallationFailed());
    End();
  }
}

TEST_F(SetupWindow, CloseBoxAsksNothing) {
  WritePackage(true, true);
  TForm1& f = Start();
  f.Button3.Click();
  // The same page as a click on Button4 would leave, but WM_CLOSE skips the question that the
  // button asks.
  SendMessageW(f.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(f.Destroyed());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SetupWindow, EscInTheLicenceTextClosesNothing) {
  WritePackage(true, false);
  TForm1& f = Start();
  f.Show();
  SetForegroundWindow(f.Handle());
  ui::ProcessAllMessages();
  ASSERT_EQ(ui::DialogWindow(), f.Handle()) << "the window takes the dialog keys";
  f.Button3.Click();
  f.Memo1.SetFocus();
  // Posted, because dialog keys are handled in the message loop; a sent message would go straight
  // to the memo and miss that path. A multi-line edit control in a dialog turns Esc into a
  // WM_CLOSE for the dialog, which is what must not take effect.
  PostMessageW(f.Memo1.Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageW(f.Memo1.Handle(), WM_KEYUP, VK_ESCAPE, 0xC0000001);
  ui::ProcessAllMessages();
  // The second pass gives a message posted during the first one, such as a close, its chance to
  // act before the checks.
  ui::ProcessAllMessages();
  EXPECT_FALSE(f.Destroyed());
  EXPECT_EQ(f.PageNumber(), 2);
}

TEST_F(SetupWindow, BadProgramSizeLeavesPageOneComplete) {
  // The size is wrong but the name is good: page 1 is built in full, and the box is the single
  // trace until page 4 shows 0 bytes.
  WriteIni(L"[Main]\r\nProgName=Игра\r\n[Data]\r\nFileSize=12x\r\n");
  dialogs.AnswerMessageBox(IDOK);
  TForm1& f = Start();
  EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"'12x' is not a valid integer value."});
  EXPECT_EQ(f.PageNumber(), 1);
  EXPECT_EQ(TextOf(f.Handle()), L"Установка программы Игра");
  EXPECT_FALSE(Shown(f.Label2));
  EXPECT_TRUE(Shown(f.Button3));
  EXPECT_TRUE(Usable(f.Button4));
  f.Button3.Click();
  EXPECT_EQ(ShownText(f.Label5), L"Размер программы: 0 байт");
}

// A failing read leaves the page half-built; the buttons go on from the stored page.
TEST_F(SetupWindow, BadFontValuesLeaveTheTextPageHalfBuilt) {
  // `page` tells which text page reads the value: 2 for [License], 3 for [ReadMe]. Both sections
  // use the same key names, so the values must differ for the search to hit the right one.
  struct Case {
    const wchar_t* value;  // as WritePackage writes it
    const wchar_t* bad;
    int page;
  } cases[] = {{L"Arial\r\nSize=9", L"Arial\r\nSize=big", 2},
               {L"Color=-16777208", L"Color=big", 2},
               {L"Size=10", L"Size=big", 3},
               {L"Color=255", L"Color=big", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.bad)));
    dialogs.Clear();
    dialogs.AnswerMessageBox(IDOK);
    WritePackage(true, true, L"C:\\Игры\\Лаб", [&](std::wstring& ini) {
      const std::wstring good = c.value;
      // The text must occur in setup.ini: if find failed, replace would throw. A change to
      // WritePackage's font values has to be repeated in the cases above.
      ini.replace(ini.find(good), good.size(), c.bad);
    });
    TForm1& f = Start();
    f.Button3.Click();
    if (c.page == 3) {
      Tick(f.CheckBox1);
      f.Button3.Click();
    }
    EXPECT_EQ(f.PageNumber(), c.page);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"'big' is not a valid integer value."});
    PageState state = State();
    EXPECT_TRUE(state.memo);
    if (c.page == 2) {
      EXPECT_EQ(state.headline, ShownText(f.Label1));
      EXPECT_NE(state.headline, kLicenceHeading) << "the headline is not yet changed";
      EXPECT_FALSE(state.checkBox);
      EXPECT_TRUE(state.nextEnabled) << "Next keeps the state of page 1";
      // Next looks enabled, as page 1 left it, but the licence is not accepted; the click must not
      // lead past it.
      f.Button3.Click();
      EXPECT_EQ(f.PageNumber(), 2) << "no way past the licence without the box";
    } else {
      // The page is built over the one before it, so the licence's headline and text are still
      // there when the read-me's font cannot be read.
      EXPECT_EQ(state.headline, kLicenceHeading);
      EXPECT_EQ(f.Memo1.Lines(), (std::vector<std::wstring>{L"Условия", L"вторая строка"}))
          << "the memo keeps its previous text";
      f.Button3.Click();
      EXPECT_EQ(f.PageNumber(), 4) << "the buttons go on from the stored page";
    }
    End();
  }
}

TEST_F(SetupWindow, TextFileRemovedAfterStartUp) {
  WritePackage(true, true);
  TForm1& f = Start();
  // Start-up found the file and kept the page in the sequence; the text itself is opened when the
  // page is shown, so the error comes at the click and not at the start.
  ASSERT_TRUE(platform::RemoveFile(Pkg(L"License.txt")));
  dialogs.AnswerMessageBox(IDOK);
  f.Button3.Click();
  EXPECT_EQ(f.PageNumber(), 2);
  ASSERT_EQ(Boxes().size(), 1u);
  // The message must begin with this; what the system adds about the reason differs between
  // systems and is not compared.
  EXPECT_EQ(Boxes()[0].text.find(L"Cannot open file \"" + dir.Path() + L"\\License.txt\""), 0u)
      << testing::PrintToString(Boxes()[0].text);
  EXPECT_TRUE(Shown(f.Memo1));
  EXPECT_FALSE(Shown(f.CheckBox1));
}

// A scanner that holds the file open for reading does not break the page.
TEST_F(SetupWindow, TextFileReadByAnotherProgram) {
  WritePackage(true, false);
  TForm1& f = Start();
  // Stays open across the click, which is when the launcher opens the file. It is closed before
  // the checks, so that a failed check leaves no handle that would keep the folder from being
  // removed.
  HANDLE reader =
      CreateFileW(Pkg(L"License.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  f.Button3.Click();
  CloseHandle(reader);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(f.Memo1.Lines().size(), 2u);
}

TEST_F(SetupWindow, StartedFromAnotherFolderReadsTheCurrentOne) {
  WritePackage(false, false);
  // This executable lies elsewhere: the package is where the current directory is.
  TForm1& f = StartIn(dir.Path());
  EXPECT_EQ(TextOf(f.Handle()), L"Установка программы Лабиринт");
  f.Button3.Click();
  Type(f.Edit1, dir / L"target");
  f.Button3.Click();
  // Moves away between page 5 and the installation. data.dat must therefore be found by a path
  // fixed at the start; a bare name looked up now would miss it.
  platform::ChangeDirectory(startedIn_);
  f.Button3.Click();
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(ReadFile(dir / L"target\\sub\\b.txt"), "bbbb") << "data.dat of the start directory";
}

// Starts a program of the Linux host, which Wine runs natively (its handle tells nothing of
// its end); true when it started.
bool StartOnHost(const std::wstring& program, const std::wstring& arguments) {
  // A copy that may be written to, as CreateProcessW can change the command line in place. The
  // program's path is repeated as its first word, the place where a program expects its own name.
  std::wstring commandLine = program + L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Polls until the drive's root exists or not, for at most 30 s.
bool WaitForDrive(int drive, bool exists) {
  // Needed after StartOnHost(), which returns before the program has done its work. The drive is
  // looked at every 10 ms, first without a wait, and a time-out gives false.
  for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < 30000; Sleep(10))
    if (platform::DriveRootExists(drive) == exists) return true;
  return false;
}

// A package on a drive of its own, as on a CD: Wine's dosdevices link of a free letter.
TEST_F(SetupWindow, StartedFromADriveRoot) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr) GTEST_SKIP() << "WINEPREFIX is not set: not under the test prefix";
  const std::wstring unixRoot =
      L"/tmp/parcelo-drive-root-" + std::to_wstring(GetCurrentProcessId());
  // The same folder as unixRoot, named the Windows way: the host's ln needs the one, the calls of
  // this process the other.
  const std::wstring root =
      L"Z:\\tmp\\parcelo-drive-root-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(platform::ForceDirectories(root));
  int drive = 17;  // Q:
  while (drive > 3 && platform::DriveRootExists(drive)) --drive;
  // Drive 1 is A, so 17 gives 'a' + 16 = 'q'. The letter is in lower case because Wine names its
  // dosdevices links so.
  const std::wstring letter = {static_cast<wchar_t>(L'a' + drive - 1), L':'};
  std::wstring link(prefix, prefix + std::strlen(prefix));
  link += L"/dosdevices/" + letter;
  // The -f and -n replace a link left under this name instead of making a new one inside the
  // folder it points to.
  ASSERT_TRUE(StartOnHost(L"Z:\\bin\\ln", L"-sfn " + unixRoot + L" " + link));
  ASSERT_TRUE(WaitForDrive(drive, true)) << "no dosdevices link";
  const std::wstring drivePackage = letter + L"\\";

  platform::ChangeDirectory(drivePackage);
  // Written to the test's own folder, not to the drive, and then copied to the drive's folder; the
  // form is started on the copy.
  WritePackage(false, true);
  for (const wchar_t* name : {L"setup.ini", L"data.dat", L"ReadMe.txt"})
    ASSERT_TRUE(CopyFileW(Pkg(name).c_str(), (root + L"\\" + name).c_str(), FALSE));
  TForm1& f = StartIn(drivePackage);
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(TextOf(f.Handle()), L"Установка программы Лабиринт");
  f.Button3.Click();
  EXPECT_EQ(f.PageNumber(), 3);
  EXPECT_EQ(f.Memo1.Lines(), std::vector<std::wstring>{L"Прочти меня"});
  f.Button3.Click();
  // The target lies in the test's folder, so the drive is just read from, as a CD would be.
  Type(f.Edit1, dir / L"target");
  f.Button3.Click();
  f.Button3.Click();
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(ReadFile(dir / L"target\\a.txt"), "aaa");
  End();
  // The process must leave the drive before its link is removed, and the form must be gone before
  // that.
  platform::ChangeDirectory(dir.Path());
  StartOnHost(L"Z:\\bin\\rm", L"-f " + link);
  EXPECT_TRUE(WaitForDrive(drive, false));
  testsupport::RemoveTree(root);
}

TEST_F(SetupWindow, InstallationPage) {
  WritePackage(false, false);
  TForm1& f = Start();
  f.Button3.Click();
  Type(f.Edit1, dir / L"target");
  f.Button3.Click();
  // The click on page 5 runs the whole installation and returns after its end, so the results can
  // be checked on the next lines without waiting.
  f.Button3.Click();
  EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(f.PageNumber(), setup::kInstallPage);
  EXPECT_EQ(ShownText(f.Label1), kDoneHeading);
  EXPECT_EQ(ShownText(f.Button4), L"Готово");
  EXPECT_TRUE(Usable(f.Button4));
  EXPECT_EQ(GetFocus(), f.Button4.Handle()) << "the focus left on the hidden Next";
  for (const ui::Control* c : std::initializer_list<const ui::Control*>{
           &f.Label2, &f.Label4, &f.ProgressBar1, &f.ProgressBar2, &f.GroupBox1, &f.Button2,
           &f.Button3})
    EXPECT_FALSE(Shown(*c));
  EXPECT_EQ(ReadFile(dir / L"target\\a.txt"), "aaa");
  EXPECT_EQ(ReadFile(dir / L"target\\sub\\b.txt"), "bbbb");
  f.Button4.Click();
  EXPECT_TRUE(f.Destroyed()) << "no question after the installation";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SetupWindow, InstallationErrorLeavesTheRunningPage) {
  WritePackage(false, false);
  // a.txt takes 3 of the 6 bytes, which leaves 3 for the 4 of sub\b.txt.
  testsupport::WriteFile(Pkg(L"data.dat"), "aaabbb");  // one byte short
  dialogs.AnswerMessageBox(IDOK);
  TForm1& f = Start();
  f.Button3.Click();
  Type(f.Edit1, dir / L"target");
  f.Button3.Click();
  f.Button3.Click();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].text.find(L"поврежден"), std::wstring::npos);
  EXPECT_EQ(Boxes()[0].flags & MB_ICONMASK, UINT{MB_ICONERROR});
  EXPECT_EQ(f.PageNumber(), setup::kInstallPage);
  // The headline still belongs to the ready page, while Label2 and the bars are those of a run:
  // the page stays as the error found it, with no button to go on or back.
  EXPECT_EQ(ShownText(f.Label1), kReadyHeading);
  EXPECT_EQ(ShownText(f.Label2), L"Установка программы...");
  EXPECT_TRUE(Shown(f.ProgressBar1));
  EXPECT_FALSE(Usable(f.Button4));
  EXPECT_EQ(ShownText(f.Button4), L"Отмена");
  EXPECT_FALSE(Shown(f.Button3));
  EXPECT_FALSE(Shown(f.Button2));
  // The failed run leaves no target folder behind, although a.txt had all its bytes in data.dat.
  EXPECT_FALSE(platform::DirectoryExists(dir / L"target"));
  // Tells a failed run from one that the user ended, for the status with which the program ends.
  EXPECT_TRUE(f.InstallationFailed());
  f.Close();
  EXPECT_TRUE(f.Destroyed()) << "the close box still ends the program";
}

// A close met while the installation runs waits for its end, then ends the program.
TEST_F(SetupWindow, CloseDuringTheInstallation) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "failing run" : "complete run");
    dialogs.Clear();
    if (failing) dialogs.AnswerMessageBox(IDOK);
    TForm1& f = ReadyWithABigEntry(failing);
    ASSERT_EQ(f.PageNumber(), 5);
    // Posted before the click, so it waits in the queue until the installation itself looks there.
    PostMessageW(f.Handle(), WM_CLOSE, 0, 0);
    // The run's first servicing of the queue then looks at it, whatever the throttle.
    Sleep(static_cast<DWORD>(ui::kMessageIntervalMs) + 5);
    f.Button3.Click();
    // The window is gone but the form object still lives in `form` until End(), so it may be asked
    // about its state.
    EXPECT_TRUE(f.Destroyed());
    // The entry being written when the close arrives is finished in both runs, not cut off.
    EXPECT_EQ(ReadFile(dir / L"target\\big.bin"), std::string(kBigSize, 'x'));
    EXPECT_EQ(f.InstallationFailed(), failing);
    if (failing) {
      ASSERT_EQ(Boxes().size(), 1u) << "the error is reported before the end";
      EXPECT_NE(Boxes()[0].text.find(L"..\\escape.bin"), std::wstring::npos);
    } else {
      EXPECT_TRUE(Boxes().empty());
      EXPECT_EQ(ReadFile(dir / L"target\\last.bin"), "x") << "the run went on to its end";
    }
    End();
    // The second round must find no files of the first, or its check of big.bin would prove
    // nothing.
    testsupport::RemoveTree(dir / L"target");
  }
}

// Sends WM_CLOSE to the form when the installation first moves its entry's bar: the close
// then comes in the run, before the entries after the first, whatever the queue's throttle.
class CloseAtFirstProgress {
 public:
  // WH_CALLWNDPROC shows each message sent to a window of this thread before the window gets it.
  // For a hook on the own thread no module handle is needed.
  explicit CloseAtFirstProgress(TForm1& form)
      : hook_(SetWindowsHookExW(WH_CALLWNDPROC, Sent, nullptr, GetCurrentThreadId())) {
    target = &form;
  }
  ~CloseAtFirstProgress() {
    // The hook goes first, so Sent() is no longer called when the pointer is cleared.
    UnhookWindowsHookEx(hook_);
    target = nullptr;
  }
  CloseAtFirstProgress(const CloseAtFirstProgress&) = delete;
  CloseAtFirstProgress& operator=(const CloseAtFirstProgress&) = delete;
  bool Hooked() const { return hook_ != nullptr; }

 private:
  static LRESULT CALLBACK Sent(int code, WPARAM wParam, LPARAM lParam) {
    const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
    // The pointer is tested before it is used and is null once the close is sent; the bar's
    // further steps then pass through untouched.
    if (code == HC_ACTION && target && sent.message == PBM_SETPOS &&
        sent.hwnd == target->ProgressBar2.Handle())
      SendMessageW(std::exchange(target, nullptr)->Handle(), WM_CLOSE, 0, 0);
    // The message must go on down the chain; the bar itself receives its step after the close has
    // been handled.
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  // A hook procedure gets no pointer of its own, so the form is passed through this static. Hence
  // there may be just one such object at a time.
  static inline TForm1* target = nullptr;
  HHOOK hook_;
};

// The error of a failing run is answered before a close met in the run or during its box
// acts; the program then ends with the failure for its status.
TEST_F(SetupWindow, CloseDuringAFailingInstallationWaitsForTheErrorBox) {
  for (bool inTheBox : {false, true}) {
    SCOPED_TRACE(inTheBox ? "close while the box is up" : "close in the run");
    dialogs.Clear();
    TForm1& f = ReadyWithABigEntry(true);
    ASSERT_EQ(f.PageNumber(), 5);
    // Starts as true, so a box that never came up fails the check below as well.
    bool gone = true;
    dialogs.AnswerMessageBox([&](const testsupport::ShownDialog&) {
      if (inTheBox) SendMessageW(f.Handle(), WM_CLOSE, 0, 0);
      gone = f.Destroyed();
      return IDOK;
    });
    {
      // The braces end the hook with the click, before the checks. An ASSERT that leaves the
      // function in between still unhooks, through the destructor.
      std::optional<CloseAtFirstProgress> closer;
      if (!inTheBox) {
        closer.emplace(f);
        ASSERT_TRUE(closer->Hooked());
      }
      // The run, the error box with its answer, and the close held back until then all happen
      // within this call.
      f.Button3.Click();
    }
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find(L"..\\escape.bin"), std::wstring::npos);
    EXPECT_FALSE(gone) << "the box went with its window";
    EXPECT_TRUE(f.Destroyed()) << "the close asked for acts after the answer";
    // The close does not wipe out the failure: the flag is still set once the window is gone.
    EXPECT_TRUE(f.InstallationFailed());
    EXPECT_EQ(ReadFile(dir / L"target\\big.bin"), std::string(kBigSize, 'x'));
    End();
    testsupport::RemoveTree(dir / L"target");
  }
}

}  // namespace
