/*
 * Lets tests running under Wine use the Unix side: make and remove symbolic links, run shell
 * scripts and start a program in another locale. Paths are translated by Wine's own exports, and
 * the Unix programs are started through CreateProcessW. As these give nothing to wait on,
 * completion is seen from outside, by polling for a file or for a new process. Without those
 * exports UnixPath returns an empty string, which the other functions turn into false, -1 or
 * nullptr; failures after that point mostly throw.
 */
#include "tests/support/UnixLink.h"

#include <tlhelp32.h>
#include <windows.h>

#include <cstdlib>
#include <set>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

// Wine's own exports; absent on Windows.
using UnixFileName = char*(CDECL*)(const wchar_t*);
using DosFileName = wchar_t*(CDECL*)(const char*);

template <typename Function>
Function WineExport(const char* name) {
  // Null when kernel32.dll has no such export, which callers must check. The step through void*
  // avoids GCC's warning about casts between unlike function types.
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

std::string ToUtf8(const std::wstring& text) {
  // Three bytes for each UTF-16 unit is the most UTF-8 needs: a surrogate pair takes 4 bytes for 2
  // units. The call returns the real length, and 0 for empty text.
  std::string bytes(text.size() * 3, '\0');
  bytes.resize(static_cast<size_t>(
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                          static_cast<int>(bytes.size()), nullptr, nullptr)));
  return bytes;
}

std::wstring FromUtf8(const std::string& text) {
  // UTF-8 never gives more UTF-16 units than it has bytes: 4 bytes become at most 2 units.
  std::wstring wide(text.size(), L'\0');
  wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                                      static_cast<int>(text.size()), wide.data(),
                                                      static_cast<int>(wide.size()))));
  return wide;
}

}  // namespace

std::wstring UnixPath(const std::wstring& path) {
  const auto unixFileName = WineExport<UnixFileName>("wine_get_unix_file_name");
  if (!unixFileName) return {};
  char* name = unixFileName(path.c_str());
  if (!name) return {};
  const std::wstring result = FromUtf8(name);
  // Wine allocates the name on the process heap and leaves freeing it to the caller, so it is
  // copied first.
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

namespace {

// Wine starts a Unix program as any other, but gives no process handle to wait on: callers
// wait for what it does. False when it could not be started.
bool StartUnix(const char* program, const std::vector<std::wstring>& arguments) {
  const auto dosFileName = WineExport<DosFileName>("wine_get_dos_file_name");
  wchar_t* dosName = dosFileName ? dosFileName(program) : nullptr;
  if (!dosName) return false;
  const std::wstring programName = dosName;
  HeapFree(GetProcessHeap(), 0, dosName);
  // The quotes keep an argument with spaces in one piece. Quotes inside an argument are not
  // escaped, so it must contain none.
  std::wstring commandLine = L"\"" + programName + L"\"";
  for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to its command line, hence data() of a string that isn't const.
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

// Until the path exists or not, for at most `milliseconds`.
bool WaitForExistence(const std::wstring& path, bool exists, ULONGLONG milliseconds = 30000) {
  // Returns at once when the state already holds, so a leftover file must be removed before
  // waiting for a new one.
  for (const ULONGLONG giveUp = GetTickCount64() + milliseconds; Exists(path) != exists;) {
    if (GetTickCount64() > giveUp) return false;
    Sleep(1);
  }
  return true;
}

}  // namespace

// `link` must not exist yet, or the wait would be met before ln has run. False means there is no
// Unix side; a failed ln throws.
bool MakeUnixLink(const std::wstring& link, const std::string& target) {
  const std::wstring unixLink = UnixPath(link);
  if (unixLink.empty()) return false;
  if (!StartUnix("/bin/ln", {L"-s", FromUtf8(target), unixLink}) || !WaitForExistence(link, true))
    throw std::runtime_error("ln made no link");
  return true;
}

// Returns the script's exit status, or -1 without a Unix side; what it prints goes to "output" in
// `folder`. The script runs in a subshell, so an `exit 3` in it ends only that, and the 3 is still
// written to "status". The folder's path must contain no apostrophe, since the shell text puts it
// between them.
int RunUnixScript(const std::wstring& folder, const std::string& script) {
  const std::wstring unixFolder = UnixPath(folder);
  if (unixFolder.empty()) return -1;
  // Fails harmlessly when the folder exists. Its parent must exist; otherwise writing the script
  // below fails and throws.
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring scriptFile = folder + L"\\run.sh", status = folder + L"\\status";
  // A status left by an earlier run would end the wait at once and return the old result.
  DeleteFileW(status.c_str());
  // The status appears whole, by a rename, once the script has ended.
  const std::string wrapped = "(\n" + script + "\n) >'" + ToUtf8(unixFolder) +
                              "/output' 2>&1\necho $? >'" + ToUtf8(unixFolder) +
                              "/status.part'\nmv '" + ToUtf8(unixFolder) + "/status.part' '" +
                              ToUtf8(unixFolder) + "/status'\n";
  HANDLE file =
      CreateFileW(scriptFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  const bool saved =
      file != INVALID_HANDLE_VALUE &&
      WriteFile(file, wrapped.data(), static_cast<DWORD>(wrapped.size()), &written, nullptr) &&
      written == wrapped.size();
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!saved) throw std::runtime_error("cannot write the script");
  if (!StartUnix("/bin/sh", {UnixPath(scriptFile)}) || !WaitForExistence(status, true, 120000))
    throw std::runtime_error("the script did not end");
  char text[16] = {};
  file = CreateFileW(status.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                     nullptr);
  DWORD read = 0;
  if (file != INVALID_HANDLE_VALUE) {
    // Reads one byte less than the buffer, so the text stays zero-terminated; atoi stops at the
    // newline that echo adds.
    ReadFile(file, text, sizeof text - 1, &read, nullptr);
    CloseHandle(file);
  }
  return std::atoi(text);
}

namespace {

// The processes whose executable has this name.
std::set<DWORD> ProcessesNamed(const std::wstring& name) {
  std::set<DWORD> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is set first.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (CompareStringOrdinal(entry.szExeFile, -1, name.c_str(), -1, TRUE) == CSTR_EQUAL)
      found.insert(entry.th32ProcessID);
  CloseHandle(snapshot);
  return found;
}

}  // namespace

// Returns a handle the caller must close, and sets `processId` only on success. The program is
// recognized as a new process of the same file name, so no other of that name may start meanwhile,
// and it must live long enough for a poll to see it.
HANDLE StartInLocale(const std::wstring& exe, const std::vector<std::wstring>& arguments,
                     const std::wstring& currentDirectory, const std::wstring& locale,
                     DWORD& processId) {
  const std::wstring unixExe = UnixPath(exe), unixFolder = UnixPath(currentDirectory);
  if (unixExe.empty() || unixFolder.empty()) return nullptr;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process id keeps tests running in parallel from overwriting each other's script.
  const std::wstring scriptFile =
      std::wstring(temp) + L"parcelo-locale-" + std::to_wstring(GetCurrentProcessId()) + L".sh";
  // $1 is the folder and $2 the locale; `shift 2` leaves the program and its arguments in "$@",
  // which keeps arguments with spaces whole.
  const std::string script =
      "cd \"$1\" || exit 1\nlocale=$2\nshift 2\nwine=/usr/lib/wine/wine64\n"
      "[ -x \"$wine\" ] || wine=$(command -v wine64)\n"
      "exec env LANG=\"$locale\" LC_ALL=\"$locale\" \"$wine\" \"$@\" >/dev/null 2>&1\n";
  HANDLE file =
      CreateFileW(scriptFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  const bool saved =
      file != INVALID_HANDLE_VALUE &&
      WriteFile(file, script.data(), static_cast<DWORD>(script.size()), &written, nullptr) &&
      written == script.size();
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!saved) throw std::runtime_error("cannot write the script");

  // Without a separator find_last_of gives npos, and npos + 1 is 0: the whole text is the name.
  const std::wstring name = exe.substr(exe.find_last_of(L"\\/") + 1);
  // Must be taken before the start, or the new process could count as an earlier one.
  const std::set<DWORD> earlier = ProcessesNamed(name);
  std::vector<std::wstring> shellArguments{UnixPath(scriptFile), unixFolder, locale, unixExe};
  shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
  if (!StartUnix("/bin/sh", shellArguments)) throw std::runtime_error("cannot start /bin/sh");
  for (const ULONGLONG giveUp = GetTickCount64() + 30000; GetTickCount64() < giveUp; Sleep(10)) {
    for (DWORD id : ProcessesNamed(name)) {
      if (earlier.count(id)) continue;
      HANDLE process = OpenProcess(
          SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
      // The process may have ended since the snapshot; the search goes on.
      if (process == nullptr) continue;
      processId = id;
      return process;
    }
  }
  throw std::runtime_error("the program started in " + ToUtf8(locale) + " did not appear");
}

// Tries the Windows call first and rm only if that fails. Without -r, rm doesn't delete a real
// folder; the wait then runs out and the result is false.
bool RemoveFolderLink(const std::wstring& link) {
  if (RemoveDirectoryW(link.c_str())) return true;
  const std::wstring unixLink = UnixPath(link);
  if (unixLink.empty()) return false;
  return StartUnix("/bin/rm", {L"-f", unixLink}) && WaitForExistence(link, false);
}

}  // namespace testsupport
