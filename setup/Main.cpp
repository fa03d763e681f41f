// The launcher, started by the end user from inside a package.
#include <windows.h>

#include <exception>

#include "setup/Setup1.h"
#include "ui/Application.h"

namespace {

// Users start the launcher from download folders, where a planted DLL of a system name
// would run with the installer's rights: from now on DLLs come from System32 only. Through
// GetProcAddress, since Windows 7 without its update lacks the function; SetDllDirectoryW
// at least takes the current directory out of the search there.
void LoadDllsFromSystem32Only() {
  SetDllDirectoryW(L"");
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  FARPROC proc = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  // Through void(*)(), the one function type that any other converts to without a warning.
  if (proc != nullptr)
    reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void (*)()>(proc))(
        LOAD_LIBRARY_SEARCH_SYSTEM32);
  // uxtheme loads msimg32 later through its delay-load table, which some loaders resolve
  // against the program's folder whatever the default: loaded now from System32, the later
  // load finds it in memory. It stays loaded for the program's life.
  LoadLibraryExW(L"msimg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  LoadDllsFromSystem32Only();
  ui::Application app;
  try {
    // A damaged package is refused before its window shows.
    setup::TForm1 form(app, setup::ShareFree, setup::OpenOwnPackage());
    const int status = app.Run();
    return form.InstallationFailed() ? 1 : status;
  } catch (...) {
    app.ShowException(std::current_exception());
    return 1;
  }
}
