/*
 * Checks message handling, error reporting from handlers, window placement, colours and the
 * conversion of fonts to and from the font dialog. The message tests use message-only windows or a
 * worker thread's own queue, and watch a counter, an event or the returned flags to see what was
 * handled. The remaining tests mostly compare plain function results with expected values. The
 * tests with threads join the worker before they read its results or close its handles.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <thread>

#include "platform/Error.h"
#include "ui/Application.h"
#include "ui/Color.h"
#include "ui/DialogService.h"
#include "ui/MessageQueue.h"
#include "ui/Placement.h"
#include "ui_test_app.h"

namespace {

// A running total that is not reset between steps, which is why the test expects 2 and then 3. The
// window procedure and the test run on one thread, so a plain int is enough.
int handled = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    // Counted before the nested call, so the total is the same whether the second message is taken
    // by the nested call or by the outer one.
    ++handled;
    // A handler may itself run long work that processes messages.
    ui::ProcessMessages();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(MessageQueue, PendingMessagesAreHandledWithinTheInterval) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CountingProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"ParceloCountingWindow";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  // A message-only window is never shown and gets no broadcasts, so only the posted messages reach
  // the counter.
  HWND window = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  PostMessageW(window, WM_APP, 0, 0);
  PostMessageW(window, WM_APP, 0, 0);
  ui::ProcessMessages();
  EXPECT_EQ(handled, 2) << "the first look takes every waiting message";

  PostMessageW(window, WM_APP, 0, 0);
  // Sleeps past the interval since the last look, with 5 ms to spare, so that the next call has to
  // look at the queue again.
  Sleep(static_cast<DWORD>(ui::kMessageIntervalMs) + 5);
  ui::ProcessMessages();
  EXPECT_EQ(handled, 3) << "a message never waits longer than the interval";
  DestroyWindow(window);
}

LRESULT CALLBACK SignallingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    // The handle of the event to set travels in lParam, so the procedure needs no global.
    SetEvent(reinterpret_cast<HANDLE>(lParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The event is set only by a message in the waiting thread's queue: the wait must handle it.
TEST(MessageQueue, WaitHandlesMessagesUntilTheEvent) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Manual-reset, unlike the event above: it stays set once the waiter has returned.
  HANDLE returned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread waiter([&] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = SignallingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ParceloSignallingWindow";
    RegisterClassW(&windowClass);
    // Posted messages go to the queue of the thread that created the window, so it is created
    // inside the waiter and not by the test's main thread.
    HWND window = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, windowClass.hInstance, nullptr);
    PostMessageW(window, WM_APP, 0, reinterpret_cast<LPARAM>(event));
    ui::WaitFor(event);
    SetEvent(returned);
    DestroyWindow(window);
  });
  // The result is kept before the event is set by hand below; otherwise a stuck wait would look
  // like a successful one.
  const DWORD waited = WaitForSingleObject(returned, 10000);
  SetEvent(event);  // lets a stuck wait end
  // The thread uses both handles until it ends, so they are closed only after the join.
  waiter.join();
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the wait never handled its queue";
  CloseHandle(event);
  CloseHandle(returned);
}

// A thread has its own queue and its own WM_QUIT, so the main thread of the tests goes on.
TEST(MessageQueue, QuitIsPostedAgainAndEndsLongWork) {
  bool first = true, second = true, throttled = true, terminating = false;
  MSG again{};
  BOOL found = FALSE;
  std::thread worker([&] {
    // The quit belongs to the calling thread's queue, and its exit code 3 must come back as
    // wParam.
    PostQuitMessage(3);
    first = ui::ProcessAllMessages();
    // The second call can fail only if the first put WM_QUIT back after taking it.
    second = ui::ProcessAllMessages();
    throttled = ui::ProcessMessages();
    terminating = ui::Terminating();
    found = PeekMessageW(&again, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  });
  worker.join();
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_FALSE(throttled);
  EXPECT_TRUE(terminating);
  ASSERT_TRUE(found) << "the message loop further out must still find WM_QUIT";
  EXPECT_EQ(again.wParam, 3u);
  EXPECT_FALSE(ui::Terminating()) << "another thread's quit";
}

TEST(Application, TitleFromExecutableName) {
  // The folder goes, the name is cut at its first dot, the first character is kept as it is and
  // the rest becomes lower case. So "my.setup.exe" gives "my" and not "My", and "_Setup.exe" gives
  // "_setup".
  const struct {
    const wchar_t* fileName;
    const wchar_t* title;
  } cases[] = {
      {L"SETUP.EXE", L"Setup"},
      {L"Установка.exe", L"Установка"},
      {L"УСТАНОВКА.EXE", L"Установка"},
      {L"_Setup.exe", L"_setup"},
      {L"my.setup.exe", L"my"},
      {L"C:\\Пакет\\SETUP.EXE", L"Setup"},
      {L"Setup", L"Setup"},
      {L"s.exe", L"s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::TitleFromExecutableName(c.fileName), c.title) << c.fileName;
  }
}

TEST(Application, DispatchReportsAnErrorAndGoesOn) {
  uitest::RecordingDialogs dialogs;
  ui::Application& app = uitest::TestApplication();
  app.SetTitle(L"Parcelo");
  ui::Dispatch([] { throw platform::Error(L"Cannot open file \"x\". Отказано в доступе"); });
  // The narrow message is UTF-8 and must reach the box decoded. Both boxes also gain a closing
  // full stop that the thrown texts lack.
  ui::Dispatch([] { throw std::runtime_error("\xD1\x81\xD0\xB1\xD0\xBE\xD0\xB9"); });  // "сбой"
  ui::Dispatch([] { throw ui::Terminated{}; });
  bool ran = false;
  ui::Dispatch([&] { ran = true; });
  EXPECT_TRUE(ran);
  // An ASSERT, because the lines below index into the list.
  ASSERT_EQ(dialogs.boxes.size(), 2u) << "ui::Terminated shows nothing";
  EXPECT_EQ(dialogs.boxes[0].text, L"Cannot open file \"x\". Отказано в доступе.");
  EXPECT_EQ(dialogs.boxes[0].caption, L"Parcelo");
  EXPECT_EQ(dialogs.boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_EQ(dialogs.boxes[1].text, L"сбой.");
}

// A work area of 1024 x 728 below a 40-pixel bar at the top, as a taskbar may leave it.
TEST(Placement, WindowsMoveInsideTheWorkAreaOnlyWhereTheyPassIt) {
  const RECT work{0, 40, 1024, 768};
  // A frame past the right or bottom edge moves back by the excess: 1129 - 300 = 829 wide gives x
  // = 1024 - 829 = 195, and 500 high gives y = 768 - 500 = 268. One too large for the area starts
  // at its left or top edge, so that its beginning stays in view.
  struct Case {
    const char* what;
    RECT frame;
    POINT expected;
  } cases[] = {
      {"fits: stays exactly", {300, 165, 1000, 745}, {300, 165}},
      {"touches the edges: stays", {0, 40, 1024, 768}, {0, 40}},
      {"past the right edge", {300, 165, 1129, 745}, {195, 165}},
      {"past the bottom edge", {10, 300, 500, 800}, {10, 268}},
      {"past the left and top edges", {-50, 0, 450, 400}, {0, 40}},
      {"wider than the work area", {300, 100, 1400, 500}, {0, 100}},
      {"larger than the work area", {300, 100, 1400, 900}, {0, 40}},
  };
  for (const Case& c : cases) {
    const POINT place = ui::FitInto(c.frame, work);
    EXPECT_EQ(place.x, c.expected.x) << c.what;
    EXPECT_EQ(place.y, c.expected.y) << c.what;
  }
}

TEST(Color, SystemColorsComeFromTheSystem) {
  // As 32 bits this is 0xFF000008, and 8 is COLOR_WINDOWTEXT. A plain RGB value, as in the last
  // check, passes through unchanged.
  EXPECT_EQ(ui::kWindowText, -16777208);
  EXPECT_TRUE(ui::IsSystemColor(ui::kButtonFace));
  EXPECT_FALSE(ui::IsSystemColor(ui::kWhite));
  EXPECT_EQ(ui::ToColorRef(ui::kWindowText), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(ui::ToColorRef(ui::kButtonFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ui::ToColorRef(0x00123456), 0x00123456u);
}

TEST(FontDialog, StartsFromThePointSizeAtTheScreensDpi) {
  ui::FontValue font;
  font.color = ui::kWindowText;
  const LOGFONTW at96 = ui::FontDialogStart(font, 96);
  // Negative heights measure the characters without internal leading. 8 points give 8 * 96 / 72 =
  // 10.67, rounded to 11, and 16 at 144 DPI; 14 points at 144 DPI give 28.
  EXPECT_EQ(at96.lfHeight, -11);
  EXPECT_STREQ(at96.lfFaceName, L"MS Sans Serif");
  EXPECT_EQ(at96.lfCharSet, RUSSIAN_CHARSET);
  EXPECT_EQ(at96.lfWeight, FW_NORMAL);
  EXPECT_EQ(ui::FontDialogStart(font, 144).lfHeight, -16);
  font.size = 14;
  font.bold = true;
  const LOGFONTW bold = ui::FontDialogStart(font, 144);
  EXPECT_EQ(bold.lfHeight, -28);
  EXPECT_EQ(bold.lfWeight, FW_BOLD);
}

// The size is the one chosen, never worked back from the scaled height (9 for 8 at 144 DPI).
TEST(FontDialog, ResultTakesTheChosenPointSize) {
  for (int dpi : {96, 144}) {
    ui::FontValue start;
    LOGFONTW chosen = ui::FontDialogStart(start, dpi);
    // The size arrives in tenths of a point, so 80 means 8 and 140 below means 14.
    const ui::FontValue same = ui::FontDialogResult(chosen, 80, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(same.size, 8) << dpi;
    EXPECT_EQ(same.name, L"MS Sans Serif");
    EXPECT_EQ(same.charset, RUSSIAN_CHARSET);
    EXPECT_EQ(same.color, static_cast<ui::ColorValue>(GetSysColor(COLOR_WINDOWTEXT)))
        << "a confirmed dialog stores the RGB colour it returns";

    lstrcpyW(chosen.lfFaceName, L"Arial");
    chosen.lfHeight = -MulDiv(14, dpi, 72);
    chosen.lfWeight = FW_BOLD;
    chosen.lfItalic = TRUE;
    chosen.lfCharSet = DEFAULT_CHARSET;
    const ui::FontValue bold = ui::FontDialogResult(chosen, 140, RGB(255, 0, 0));
    EXPECT_EQ(bold.size, 14) << dpi;
    EXPECT_EQ(bold.name, L"Arial");
    EXPECT_TRUE(bold.bold);
    EXPECT_TRUE(bold.italic);
    EXPECT_FALSE(bold.underline);
    EXPECT_EQ(bold.charset, DEFAULT_CHARSET);
    // RGB() puts red in the lowest byte, so pure red is 0xFF.
    EXPECT_EQ(bold.color, 0x000000FF);
  }
}

}  // namespace
