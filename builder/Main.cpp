// Parcelo.exe: the package builder.
#include <windows.h>

#include "builder/Create1.h"
#include "builder/Create2.h"
#include "platform/Error.h"
#include "ui/Application.h"
#include "ui/FileDrop.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The application object restricts the DLL search to the system folder before anything
  // else is loaded.
  ui::Application app;
  app.SetTitle(L"Parcelo");
  try {
    ui::OleSession ole;  // the builder window takes dropped files
    TForm1 form1(app);
    TForm2 form2(app, &form1);
    form1.SetProgressWindow(form2);
    return app.Run();
  } catch (const platform::Error& error) {
    // No window could be made: nothing runs the error report's message loop.
    MessageBoxW(nullptr, platform::ErrorReportText(error.Message()).c_str(), app.Title().c_str(),
                MB_OK | MB_ICONERROR);
    return 1;
  }
}
