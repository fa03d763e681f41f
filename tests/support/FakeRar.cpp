#include "tests/support/FakeRar.h"

#include <windows.h>

#include <stdexcept>

#include "platform/FileSystem.h"
#include "tests/support/WindowDriver.h"

namespace testsupport {

std::wstring FakeRarFile(std::wstring_view name) {
  return BesideTestExecutable(L"..\\fakerar\\" + std::wstring(name));
}

void InstallFakeRar(const std::wstring& folder) {
  platform::ForceDirectories(folder);
  for (const wchar_t* name : {L"WinRAR.exe", L"Default.SFX"}) {
    if (!CopyFileW(FakeRarFile(name).c_str(), (folder + L"\\" + name).c_str(), FALSE))
      throw std::runtime_error("cannot copy the stand-in archiver");
  }
}

}  // namespace testsupport
