// Parcelo.exe: the package builder.
#include <windows.h>

#include "builder/Create1.h"
#include "builder/Create2.h"
#include "ui/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The application object restricts the DLL search to the system folder before anything
  // else is loaded.
  ui::Application app;
  app.SetTitle(L"Parcelo");
  TForm1 form1(app);
  TForm2 form2(app, &form1);
  form1.SetProgressWindow(form2);
  return app.Run();
}
