// Keeps Wine's desktop up while tests run. Wine ends its desktop process (explorer.exe) two
// seconds after the last window is gone, and the next program to make a window starts it
// again with that program's output: a test's, whose pipe CTest then waits on until the
// desktop ends. A hidden window of a process detached from every output keeps it up.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // One keeper a prefix is enough.
  CreateMutexW(nullptr, FALSE, L"ParceloDesktopKeeper");
  if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
