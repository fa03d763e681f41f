#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The start of a console program, which the program defines: its arguments after its own
// name, as text (UTF-16 from Windows, UTF-8 decoded on POSIX). Its result is the exit code.
// The library platform_main holds the system's own entry point that calls it.
int ProgramMain(const std::vector<std::wstring>& arguments);

// What the system handed over that is no text: on POSIX, bytes that are not UTF-8, which no
// path of the programs could take without naming another file or folder. Windows hands over
// text only. A current folder that was removed has no path at all, so it is refused alike.
struct NotText {
  enum class What { Argument, CurrentFolder, ProgramPath, CurrentFolderGone };
  What what = What::Argument;
  size_t argument = 0;  // which argument after the program's own name, from 1
  std::wstring shown;   // its bytes, each one that is not text (or a control) as \xNN
};

// Called in place of ProgramMain, before anything is read or written, when an argument, the
// current folder or the program's own path is no text, or the current folder is gone; the
// first such one, arguments first.
// Its result is the exit code.
int ProgramRefusedStart(const NotText& refused);
