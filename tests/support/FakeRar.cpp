#include "tests/support/FakeRar.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/FileSystem.h"
#include "tests/support/WindowDriver.h"

namespace testsupport {
namespace {

constexpr wchar_t kClassKey[] = L"software\\classes\\winrar";
constexpr wchar_t kOpenCommandKey[] = L"software\\classes\\winrar\\shell\\open\\command";

}  // namespace

std::wstring FakeRarFile(std::wstring_view name) {
  return BesideTestExecutable(L"..\\fakerar\\" + std::wstring(name));
}

void InstallFakeRar(const std::wstring& folder) {
  platform::ForceDirectories(folder);
  for (const wchar_t* name : {L"WinRAR.exe", L"Default.SFX"}) {
    // FALSE lets the copy replace a file of an earlier run.
    if (!CopyFileW(FakeRarFile(name).c_str(), (folder + L"\\" + name).c_str(), FALSE))
      throw std::runtime_error("cannot copy the stand-in archiver");
  }
}

RegisteredArchiver::RegisteredArchiver(const std::wstring& program) {
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_READ, &key), ERROR_SUCCESS)
      << "an archiver key of this machine is left alone";
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kOpenCommandKey, 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring command = L"\"" + program + L"\" \"%1\"";
  // The null name sets the key's default value; the size is in bytes and counts the closing NUL.
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

RegisteredArchiver::~RegisteredArchiver() {
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kClassKey);
}

}  // namespace testsupport
