#include "tests/support/UnixLink.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

// Wine's own exports; absent on Windows.
using UnixFileName = char*(CDECL*)(const wchar_t*);
using DosFileName = wchar_t*(CDECL*)(const char*);

template <typename Function>
Function WineExport(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

std::wstring FromUtf8(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                                      static_cast<int>(text.size()), wide.data(),
                                                      static_cast<int>(wide.size()))));
  return wide;
}

// The Unix path of a Windows one, its last part need not exist; empty when not under Wine.
std::wstring UnixPath(const std::wstring& path) {
  const auto unixFileName = WineExport<UnixFileName>("wine_get_unix_file_name");
  if (!unixFileName) return {};
  char* name = unixFileName(path.c_str());
  if (!name) return {};
  const std::wstring result = FromUtf8(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Wine starts a Unix program as any other, but gives no process handle to wait on: callers
// wait for what it does. False when it could not be started.
bool StartUnix(const char* program, const std::vector<std::wstring>& arguments) {
  const auto dosFileName = WineExport<DosFileName>("wine_get_dos_file_name");
  wchar_t* dosName = dosFileName ? dosFileName(program) : nullptr;
  if (!dosName) return false;
  const std::wstring programName = dosName;
  HeapFree(GetProcessHeap(), 0, dosName);
  std::wstring commandLine = L"\"" + programName + L"\"";
  for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(programName.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process))
    return false;
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  return true;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Until the path exists or not, for at most 30 seconds.
bool WaitForExistence(const std::wstring& path, bool exists) {
  for (const ULONGLONG giveUp = GetTickCount64() + 30000; Exists(path) != exists;) {
    if (GetTickCount64() > giveUp) return false;
    Sleep(1);
  }
  return true;
}

}  // namespace

bool MakeUnixLink(const std::wstring& link, const std::string& target) {
  const std::wstring unixLink = UnixPath(link);
  if (unixLink.empty()) return false;
  if (!StartUnix("/bin/ln", {L"-s", FromUtf8(target), unixLink}) || !WaitForExistence(link, true))
    throw std::runtime_error("ln made no link");
  return true;
}

bool RemoveFolderLink(const std::wstring& link) {
  if (RemoveDirectoryW(link.c_str())) return true;
  const std::wstring unixLink = UnixPath(link);
  if (unixLink.empty()) return false;
  return StartUnix("/bin/rm", {L"-f", unixLink}) && WaitForExistence(link, false);
}

}  // namespace testsupport
