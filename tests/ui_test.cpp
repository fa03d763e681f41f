#include <gtest/gtest.h>
#include <windows.h>

#include "ui/MessageQueue.h"

namespace {

int handled = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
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
  HWND window = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  PostMessageW(window, WM_APP, 0, 0);
  PostMessageW(window, WM_APP, 0, 0);
  ui::ProcessMessages();
  EXPECT_EQ(handled, 2) << "the first look takes every waiting message";

  PostMessageW(window, WM_APP, 0, 0);
  Sleep(static_cast<DWORD>(ui::kMessageIntervalMs) + 5);
  ui::ProcessMessages();
  EXPECT_EQ(handled, 3) << "a message never waits longer than the interval";
  DestroyWindow(window);
}

}  // namespace
