// A program without the launcher's protection: it imports version.dll by name, which
// Windows looks for in the program's own folder first.
#include <windows.h>

#include <winver.h>

int main() {
  DWORD handle = 0;
  return static_cast<int>(GetFileVersionInfoSizeW(L"kernel32.dll", &handle) == 0);
}
