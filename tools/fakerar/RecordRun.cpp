// A program for the archive round trip: writes its current directory and the names and sizes
// of the files there, one a line, into the file that PARCELO_RECORD_RUN names, and ends with
// kRecordedExit so that a test sees its exit code handed on. When PARCELO_RECORD_HOLD names
// an event, it first waits until a test sets it, and gives up with 1 after a minute.
#include <windows.h>

#include <string>

namespace {

constexpr int kRecordedExit = 7;

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t target[MAX_PATH];
  if (GetEnvironmentVariableW(L"PARCELO_RECORD_RUN", target, MAX_PATH) == 0) return 1;
  wchar_t hold[MAX_PATH];
  if (GetEnvironmentVariableW(L"PARCELO_RECORD_HOLD", hold, MAX_PATH) != 0) {
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, hold);
    if (event == nullptr) return 1;
    const bool released = WaitForSingleObject(event, 60000) == WAIT_OBJECT_0;
    CloseHandle(event);
    if (!released) return 1;
  }
  wchar_t folder[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, folder);
  std::wstring record = folder;
  record += L"\n";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(L"*", &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      record += found.cFileName;
      record += L" " + std::to_wstring(found.nFileSizeLow) + L"\n";
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  HANDLE out = CreateFileW(target, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(out, record.data(), static_cast<DWORD>(record.size() * sizeof(wchar_t)), &written,
            nullptr);
  CloseHandle(out);
  return kRecordedExit;
}
