// Ends with the ANSI code page it ran with as its exit code: what a test's locale gave it.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return static_cast<int>(GetACP());
}
