/*
 * Passes the arguments on without the first, the program's name.
 */
#include "platform/ProgramMain.h"

int wmain(int argc, wchar_t* argv[]) {
  return ProgramMain(std::vector<std::wstring>(argv + 1, argv + argc));
}
