#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// A program of the stand-in archiver's build folder: WinRAR.exe, Default.SFX, record-run.exe.
std::wstring FakeRarFile(std::wstring_view name);
// Copies WinRAR.exe and its Default.SFX into the folder, creating it, as an installed archiver.
void InstallFakeRar(const std::wstring& folder);

// Registers an archiver in the machine's registry as WinRAR's setup does, for as long as it
// lives; a test that uses it takes the CTest lock winrar_registry. An archiver key that the
// machine has already is left alone (and fails the test).
class RegisteredArchiver {
 public:
  explicit RegisteredArchiver(const std::wstring& program);
  ~RegisteredArchiver();
  RegisteredArchiver(const RegisteredArchiver&) = delete;
  RegisteredArchiver& operator=(const RegisteredArchiver&) = delete;
};

}  // namespace testsupport
