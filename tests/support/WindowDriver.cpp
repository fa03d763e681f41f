/*
 * Drives the windows of another process as a user would: it starts the program, finds windows and
 * controls, reads them, and sends or posts the messages that clicks and typing cause. Waiting goes
 * through WaitUntil, which polls a condition, notices the end of the watched process and handles
 * this thread's own messages between tries. Messages whose answer is needed go through Send, which
 * has a time limit; a press that may open a modal window or close a dialog is posted, and its
 * effect awaited. Where a message carries a bare pointer, RemoteMemory puts the data into the
 * target process. Failures are thrown as DriverError.
 */
#include "tests/support/WindowDriver.h"

#include <commctrl.h>
#include <dlgs.h>
#include <shlobj.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <optional>

#include "platform/Text.h"
#include "tests/support/UnixLink.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// The static of a message box that holds its text.
constexpr int kMessageTextId = 0xFFFF;

// Folds case one character at a time, so the length stays the same; serves only for comparing
// class names and environment names.
std::wstring Upper(std::wstring_view text) {
  std::wstring upper(text);
  for (auto& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  return upper;
}

// Reads the thread's last error at the moment of the call, so it belongs right after the failed
// call, before another one replaces the value.
std::string LastErrorText() {
  return "error " + std::to_string(GetLastError());
}

// Takes milliseconds and cuts to tenths without rounding: 1250 gives 12 tenths, shown as "1.2 s".
std::string Seconds(Timeout timeout) {
  const auto tenths = timeout.count() / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

std::string Quoted(std::wstring_view text) {
  // Appended, not concatenated: GCC 12 warns falsely (-Wrestrict) on "\"" + std::string.
  std::string quoted(1, '"');
  quoted += Utf8(text);
  quoted += '"';
  return quoted;
}

// The text of a window that may be closing meanwhile: nothing when it no longer answers.
std::optional<std::wstring> TryText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &length))
    return std::nullopt;
  // One character more than the text, for the null that WM_GETTEXT writes and counts in its buffer
  // size.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_NORMAL, 5000, &copied))
    return std::nullopt;
  // The text may have become shorter between the two messages, so the count really copied decides;
  // the resize also drops the spare null.
  text.resize(std::min<size_t>(copied, length));
  return text;
}

std::wstring TextOrEmpty(HWND window) {
  return TryText(window).value_or(L"");
}

// "&Да" matches "Да": the mnemonic marks are not what a user reads.
std::wstring WithoutMnemonics(std::wstring_view text) {
  std::wstring plain;
  for (size_t i = 0; i < text.size(); ++i) {
    // Skips the mark and keeps the character after it, so "&&" gives one "&"; a lone "&" at the
    // very end stays.
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

// An empty `wanted` accepts any window without asking it for its text. Otherwise the text may
// match with its mnemonic marks or without them, and a window that does not answer counts as
// having an empty text.
bool TextMatches(HWND window, std::wstring_view wanted) {
  if (wanted.empty()) return true;
  std::wstring text = TextOrEmpty(window);
  return text == wanted || WithoutMnemonics(text) == wanted;
}

// Reads through TextOrEmpty, not WindowText: Send calls this while reporting its own timeout, and
// a reading that went through Send again could time out and recurse.
std::string Describe(HWND window) {
  const std::wstring className = ClassName(window);
  return className.empty() ? "a window that is gone"
                           : Utf8(className) + " " + Quoted(TextOrEmpty(window));
}

// Adds the state of the process's windows at the moment of failure, because an unexpected dialog
// often explains why a step did not work.
[[noreturn]] void Fail(std::string_view problem, DWORD processId) {
  throw DriverError(std::string(problem) + "; " + DescribeWindows(processId));
}

// Sends a message and waits for the answer, handling messages sent to this thread meanwhile.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
             Timeout timeout = kDefaultTimeout) {
  DWORD_PTR result = 0;
  // Taken before the message goes out: the window may be destroyed while it handles the message,
  // and its process could then no longer be found for the failure text.
  const DWORD processId = ProcessOf(window);
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL,
                           static_cast<UINT>(timeout.count()), &result)) {
    // Only a timeout brings the list of windows; another failure, such as a handle that is no
    // longer a window, reports the error code alone.
    if (GetLastError() == ERROR_TIMEOUT)
      Fail("no answer to message " + std::to_string(message) + " within " + Seconds(timeout) +
               " from " + Describe(window),
           processId);
    throw DriverError("message " + std::to_string(message) + " not delivered (" + LastErrorText() +
                      ")");
  }
  return static_cast<LRESULT>(result);
}

// Handles this thread's messages for at most `wait`; once a WM_QUIT has been met, it is
// posted again and the queue is left to whoever ends the message loop.
void PumpMessages(Timeout wait) {
  // Per thread, as the message queue is, and not set back to false: after the first WM_QUIT each
  // later wait on this thread is a plain sleep, or the reposted message would be taken out again
  // every time.
  thread_local bool quitSeen = false;
  if (quitSeen) {
    Sleep(static_cast<DWORD>(wait.count()));
    return;
  }
  // MWMO_INPUTAVAILABLE also wakes for messages already seen in the queue but not removed; without
  // it the wait could run its full time with input pending.
  MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(wait.count()), QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quitSeen = true;
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// A process handle for reading its state; closed on destruction.
class ProcessHandle {
 public:
  // Process id 0 opens nothing, which WaitUntil uses to leave its own process unwatched. A failed
  // open also leaves a null handle, so users must be ready for null.
  ProcessHandle(DWORD processId, DWORD access)
      : handle_(processId == 0 ? nullptr : OpenProcess(access, FALSE, processId)) {}
  ~ProcessHandle() {
    if (handle_) CloseHandle(handle_);
  }
  // Not copyable: two copies would close the same handle twice.
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Looks without waiting. A null handle reads as not ended, and `exitCode` is then left as it was.
// The handle needs SYNCHRONIZE for the wait and a query right for the exit code.
bool Ended(HANDLE process, DWORD* exitCode) {
  if (!process || WaitForSingleObject(process, 0) != WAIT_OBJECT_0) return false;
  GetExitCodeProcess(process, exitCode);
  return true;
}

// Memory in another process (or this one) for the messages whose data a pointer carries.
class RemoteMemory {
 public:
  // Commits the block in the process that owns `window`. When this throws, the destructor does not
  // run, but `process_` is already built and still closes its handle.
  RemoteMemory(HWND window, size_t size)
      : process_(ProcessOf(window), PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE) {
    if (!process_.Get())
      throw DriverError("cannot open the process of a window: " + LastErrorText());
    address_ = static_cast<char*>(
        VirtualAllocEx(process_.Get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!address_) throw DriverError("VirtualAllocEx failed: " + LastErrorText());
  }
  // The body runs before `process_` is destroyed, so the handle is still open here. MEM_RELEASE
  // requires a size of 0 and frees the whole block.
  ~RemoteMemory() { VirtualFreeEx(process_.Get(), address_, 0, MEM_RELEASE); }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  // The address as the other process sees it.
  char* Address() const { return address_; }
  // `offset` and `size` are in bytes, and the caller keeps them within the size given to the
  // constructor.
  void Write(size_t offset, const void* data, size_t size) {
    if (!WriteProcessMemory(process_.Get(), address_ + offset, data, size, nullptr))
      throw DriverError("WriteProcessMemory failed: " + LastErrorText());
  }
  void Read(size_t offset, void* data, size_t size) const {
    if (!ReadProcessMemory(process_.Get(), address_ + offset, data, size, nullptr))
      throw DriverError("ReadProcessMemory failed: " + LastErrorText());
  }

 private:
  ProcessHandle process_;
  char* address_ = nullptr;
};

// Visible, and it and every parent enabled: what a user can click.
void RequireUsable(HWND control) {
  if (!IsWindow(control)) throw DriverError("the control is gone");
  std::string problem;
  if (!IsVisible(control)) problem = "is not visible";
  // Climbs from the control towards the desktop: a control that is itself enabled still takes no
  // clicks while its dialog is disabled, as under a modal box. The first problem found ends the
  // walk, so an invisible control skips it.
  for (HWND w = control; problem.empty() && w && w != GetDesktopWindow();
       w = GetAncestor(w, GA_PARENT)) {
    if (!IsWindowEnabled(w)) problem = w == control ? "is disabled" : "is in a disabled window";
  }
  if (!problem.empty()) Fail(Describe(control) + " " + problem, ProcessOf(control));
}

// An edit that is read-only still accepts WM_SETTEXT, so without this check a test could enter
// text that a user could not. The style bit is tested for the EDIT class only, since other classes
// give the low style bits other meanings.
void RequireWritable(HWND edit) {
  RequireUsable(edit);
  if (Upper(ClassName(edit)) == L"EDIT" && (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY))
    Fail(Describe(edit) + " is read-only", ProcessOf(edit));
}

// Null when there is no such field, by which WaitForOpenDialog tells the open dialog from other
// dialogs.
HWND FileNameField(HWND dialog) {
  // Explorer-style dialogs name the field cmb13, an edit inside a ComboBoxEx32 and its combo
  // box, all three with that id; older templates have the edit edt1.
  for (HWND child : ChildWindows(dialog)) {
    const int id = ControlId(child);
    if ((id == cmb13 || id == edt1) && Upper(ClassName(child)) == L"EDIT") return child;
  }
  return nullptr;
}

HWND MessageTextOf(HWND dialog) {
  for (HWND child : ChildWindows(dialog))
    if (ControlId(child) == kMessageTextId && Upper(ClassName(child)) == L"STATIC") return child;
  return nullptr;
}

// #32770 is the class of standard dialogs in general, so the static with the message text's id is
// what marks a message box. With several open, the first one enumerated is returned.
HWND FindMessageBox(DWORD processId) {
  for (HWND window : TopLevelWindows(processId))
    if (ClassName(window) == L"#32770" && IsVisible(window) && MessageTextOf(window)) return window;
  return nullptr;
}

}  // namespace

// --- ChildProcess ---

ChildProcess::ChildProcess(const std::wstring& exe, std::wstring_view arguments,
                           const LaunchOptions& options) {
  // The path is quoted so that spaces do not split it; `arguments` is appended as it stands, so
  // any quoting inside it is the caller's.
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!arguments.empty()) commandLine += L" " + std::wstring(arguments);

  if (!options.locale.empty()) {
    if (!arguments.empty()) throw DriverError("a start in a locale takes no arguments");
    // Fills `id_` and returns a handle that the destructor will close. The environment and output
    // handles in `options` take no part in this way of starting.
    process_ = StartInLocale(exe, {}, options.currentDirectory, options.locale, id_);
    if (process_ == nullptr) throw DriverError("a locale of its own needs Wine");
    return;
  }
  // Names compare without case, as Windows compares them.
  std::map<std::wstring, std::wstring> variables;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    // The entries lie one behind the other, each ended by a null, and an empty entry ends the
    // block.
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
      std::wstring_view text(entry);
      size_t equals = text.find(L'=', 1);  // "=C:=C:\dir" entries start with "="
      if (equals == std::wstring_view::npos) continue;
      // The upper-case name is only the key; the value keeps the whole entry in its own spelling.
      // "Path=C:\bin" is stored under "PATH", so an override named "path" replaces it and does not
      // stand beside it.
      variables[Upper(text.substr(0, equals))] = std::wstring(text);
    }
    FreeEnvironmentStringsW(block);
  }
  // An empty value removes the variable from the child's environment; it does not set it to an
  // empty text.
  for (const auto& [name, value] : options.environment) {
    if (value.empty())
      variables.erase(Upper(name));
    else
      variables[Upper(name)] = name + L"=" + value;
  }
  std::wstring environment;
  // The map yields the entries sorted by upper-case name, the order Windows expects in a block.
  // Each entry gets its own null, and the one added after the loop ends the block.
  for (const auto& [key, entry] : variables) environment += entry + L'\0';
  environment += L'\0';

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  // Handles are inherited only when an output is redirected, and the caller's handles must then be
  // inheritable. With STARTF_USESTDHANDLES all three streams come from `startup`, so the input of
  // this process is handed on explicitly.
  const bool redirected = options.standardOutput || options.standardError;
  if (redirected) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = options.standardOutput;
    startup.hStdError = options.standardError;
  }
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, hence the writable `data()` and not a constant
  // string.
  const auto start = [&] {
    return CreateProcessW(
        exe.c_str(), commandLine.data(), nullptr, nullptr, redirected, CREATE_UNICODE_ENVIRONMENT,
        environment.data(),
        options.currentDirectory.empty() ? nullptr : options.currentDirectory.c_str(), &startup,
        &info);
  };
  // Wine on a loaded machine now and then refuses a start with ERROR_INTERNAL_ERROR; no process
  // was made and nothing of the program has run, so the start gets one more try.
  bool started = start();
  if (!started && GetLastError() == ERROR_INTERNAL_ERROR) started = start();
  if (!started) throw DriverError("cannot start " + Utf8(exe) + ": " + LastErrorText());
  CloseHandle(info.hThread);
  // Kept open until the destructor: as long as a handle exists, Windows does not give the process
  // id to another process, so `id_` stays valid for finding windows.
  process_ = info.hProcess;
  id_ = info.dwProcessId;
}

// Ends the program with the object, so that a test leaving by an exception does not leave it
// running. Kill needs the open handle and therefore comes first.
ChildProcess::~ChildProcess() {
  Kill();
  CloseHandle(process_);
}

bool ChildProcess::HasExited() const {
  return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
}

// The end of the process is here the condition itself, while WaitUntil otherwise treats it as a
// failure; its second look at the condition makes such an end count as success.
DWORD ChildProcess::WaitForExit(Timeout timeout) const {
  WaitUntil([this] { return HasExited(); }, "the process to end", id_, timeout);
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

// Does nothing once the process has ended. TerminateProcess only begins the end, so the wait, of
// at most ten seconds, gives the process time to be really gone; its exit code is then 1.
void ChildProcess::Kill() {
  if (HasExited()) return;
  TerminateProcess(process_, 1);
  WaitForSingleObject(process_, 10000);
}

// Keeps the folder of the running program with its last backslash: for "C:\t\run.exe", the name
// "app.exe" gives "C:\t\app.exe".
std::wstring BesideTestExecutable(std::wstring_view fileName) {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + std::wstring(fileName);
}

// --- Reading windows ---

std::vector<HWND> TopLevelWindows(DWORD processId) {
  // EnumWindows takes a plain function pointer, so the lambda cannot capture; the process id and
  // the result list travel through its LPARAM. Hidden windows are collected too, and callers
  // filter them.
  struct Search {
    DWORD processId;
    std::vector<HWND> found;
  } search{processId, {}};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (ProcessOf(window) == s->processId) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// EnumChildWindows descends through all levels, so controls nested in other controls are found as
// well; FileNameField needs this to reach the edit inside the combo box.
std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Empty for a window that no longer exists, which Describe relies on.
std::wstring ClassName(HWND window) {
  wchar_t name[256];
  int length = GetClassNameW(window, name, 256);
  return std::wstring(name, length > 0 ? length : 0);
}

// Unlike TryText, this throws when the window is gone or does not answer. The system itself
// carries the WM_GETTEXT buffer between processes, so no RemoteMemory is needed.
std::wstring WindowText(HWND window) {
  auto length = static_cast<size_t>(Send(window, WM_GETTEXTLENGTH));
  std::wstring text(length + 1, L'\0');
  auto copied = static_cast<size_t>(
      Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(std::min(copied, length));
  return text;
}

bool IsVisible(HWND window) {
  return IsWindowVisible(window) != FALSE;
}

bool IsEnabled(HWND window) {
  return IsWindowEnabled(window) != FALSE;
}

int ControlId(HWND window) {
  // Only the low 16 bits are kept, so an id of -1 becomes 65535, the value that kMessageTextId is
  // compared with.
  return LOWORD(GetWindowLongPtrW(window, GWLP_ID));
}

DWORD ProcessOf(HWND window) {
  // Stays 0 when the window no longer exists.
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  return processId;
}

std::string Utf8(std::wstring_view text) {
  return platform::ToUtf8(text);
}

// Serves failure texts, so it must not throw over the failure being reported: texts come from
// TextOrEmpty, and a process that cannot be opened is treated as still running. A message box may
// read: #32770 "Save" text: "Continue?" [&Yes] [&No].
std::string DescribeWindows(DWORD processId) {
  ProcessHandle process(processId, PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE);
  DWORD exitCode = 0;
  std::string text = "process " + std::to_string(processId);
  if (Ended(process.Get(), &exitCode))
    return text + " has ended with exit code " + std::to_string(exitCode);
  std::vector<HWND> windows = TopLevelWindows(processId);
  if (windows.empty()) return text + " shows no window";
  text += " has top-level windows:";
  for (HWND window : windows) {
    text += "\n  " + Describe(window);
    if (!IsVisible(window)) text += " [hidden]";
    if (!IsEnabled(window)) text += " [disabled]";
    if (HWND message = MessageTextOf(window)) text += " text: " + Quoted(TextOrEmpty(message));
    if (ClassName(window) == L"#32770" && IsVisible(window)) {
      for (HWND child : ChildWindows(window))
        if (Upper(ClassName(child)) == L"BUTTON" && IsVisible(child))
          text += " [" + Utf8(TextOrEmpty(child)) + "]";
    }
  }
  return text;
}

std::string DescribeChildren(HWND parent) {
  std::string text = "children of " + Describe(parent) + ":";
  for (HWND child : ChildWindows(parent)) {
    text += "\n  " + Describe(child) + " id " + std::to_string(ControlId(child));
    if (!IsVisible(child)) text += " [hidden]";
    if (!IsEnabled(child)) text += " [disabled]";
  }
  return text;
}

// --- Waiting ---

void WaitUntil(const std::function<bool()>& condition, std::string_view what, DWORD processId,
               Timeout timeout) {
  // This process is not watched for its end: id 0 gives a null handle, which Ended never reports
  // as ended.
  const bool ownProcess = processId == GetCurrentProcessId();
  ProcessHandle process(ownProcess ? 0 : processId,
                        SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION);
  // A steady clock, so that setting the system time does not move the deadline.
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Tried before the deadline is looked at, so even a timeout of zero gives the condition one
    // chance. An exception thrown by the condition leaves the wait at once.
    if (condition()) return;
    DWORD exitCode = 0;
    // The condition may have come true just before the end (the end itself, for one).
    if (Ended(process.Get(), &exitCode) && !condition())
      throw DriverError("waiting for " + std::string(what) + ": process " +
                        std::to_string(processId) + " has ended with exit code " +
                        std::to_string(exitCode));
    if (Clock::now() >= deadline)
      Fail("timed out after " + Seconds(timeout) + " waiting for " + std::string(what), processId);
    // Windows owned by this thread go on answering while it waits; a plain sleep would block a
    // program that sends them a message.
    PumpMessages(Timeout(10));
  }
}

// An empty class name or caption accepts any. The class compares without case, the caption through
// TextMatches, so mnemonic marks may be left out. Of several matches the first one enumerated is
// returned.
HWND WaitForWindow(DWORD processId, std::wstring_view className, std::wstring_view caption,
                   Timeout timeout) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : TopLevelWindows(processId)) {
          if (!IsVisible(window)) continue;
          if (!className.empty() && Upper(ClassName(window)) != Upper(className)) continue;
          if (!TextMatches(window, caption)) continue;
          found = window;
          return true;
        }
        return false;
      },
      "a window " + (className.empty() ? std::string() : Utf8(className) + " ") +
          (caption.empty() ? std::string() : Quoted(caption)),
      processId, timeout);
  return found;
}

// A hidden window counts as gone. Its description and process are taken before the wait, while it
// can still be asked; if it is gone already, the first try of the condition succeeds.
void WaitForWindowGone(HWND window, Timeout timeout) {
  WaitUntil([&] { return !IsWindow(window) || !IsVisible(window); }, Describe(window) + " to close",
            ProcessOf(window), timeout);
}

// Compares exactly, mnemonic marks included. The shown text in the failure message is read once,
// before the wait begins, and a window that disappears meanwhile makes WindowText throw.
void WaitForText(HWND window, std::wstring_view text, Timeout timeout) {
  WaitUntil([&] { return WindowText(window) == text; },
            Quoted(text) + " in " + Utf8(ClassName(window)) + " (it shows " +
                Quoted(TextOrEmpty(window)) + " now)",
            ProcessOf(window), timeout);
}

void WaitForEnabled(HWND window, bool enabled, Timeout timeout) {
  WaitUntil([&] { return IsEnabled(window) == enabled; },
            Describe(window) + (enabled ? " to be enabled" : " to be disabled"), ProcessOf(window),
            timeout);
}

// --- Finding controls ---

HWND FindChild(HWND parent, std::wstring_view className, std::wstring_view text) {
  // The class must be given, since an empty one equals no class name; an empty text accepts any.
  // Hidden and disabled controls are found too, so the acting functions check for themselves.
  for (HWND child : ChildWindows(parent)) {
    if (Upper(ClassName(child)) != Upper(className)) continue;
    if (!TextMatches(child, text)) continue;
    return child;
  }
  return nullptr;
}

HWND GetChild(HWND parent, std::wstring_view className, std::wstring_view text) {
  if (HWND child = FindChild(parent, className, text)) return child;
  throw DriverError("no " + Utf8(className) + (text.empty() ? "" : " " + Quoted(text)) + " in " +
                    DescribeChildren(parent));
}

// `n` counts from 0. The counter rises only for controls of the wanted class: with n = 1 the first
// match compares 0 with 1 and is passed over, and the second is returned.
HWND GetNthChild(HWND parent, std::wstring_view className, int n) {
  int seen = 0;
  for (HWND child : ChildWindows(parent))
    if (Upper(ClassName(child)) == Upper(className) && seen++ == n) return child;
  throw DriverError("no " + Utf8(className) + " number " + std::to_string(n) + " in " +
                    DescribeChildren(parent));
}

// `id` is compared with the low 16 bits only, and the first control wins when several share it.
HWND GetChildById(HWND parent, int id) {
  for (HWND child : ChildWindows(parent))
    if (ControlId(child) == id) return child;
  throw DriverError("no control with id " + std::to_string(id) + " in " + DescribeChildren(parent));
}

// --- Acting as the user ---

void Click(HWND button, Timeout timeout) {
  RequireUsable(button);
  Send(button, BM_CLICK, 0, 0, timeout);
}

// Returns before the click is handled, so the caller has to wait for its effect.
void PostClick(HWND button) {
  RequireUsable(button);
  if (!PostMessageW(button, BM_CLICK, 0, 0))
    throw DriverError("cannot post a click: " + LastErrorText());
}

void SetText(HWND edit, std::wstring_view text) {
  RequireWritable(edit);
  // WM_SETTEXT needs a terminating null, which a string_view need not have.
  std::wstring copy(text);
  Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

void TypeText(HWND edit, std::wstring_view text) {
  RequireWritable(edit);
  // Selects the whole text, so that the first character typed replaces it.
  Send(edit, EM_SETSEL, 0, -1);
  if (text.empty()) {
    // With no character to replace the selection, Backspace deletes it.
    Send(edit, WM_CHAR, VK_BACK, 0);
    return;
  }
  // One WM_CHAR for each character lets the edit filter and notify as it does for real typing,
  // unlike the single WM_SETTEXT of SetText.
  for (wchar_t c : text) Send(edit, WM_CHAR, c, 1);
}

// The indeterminate state of a three-state box counts as not checked.
bool IsChecked(HWND checkBox) {
  return Send(checkBox, BM_GETCHECK) == BST_CHECKED;
}

// Clicks only when the state differs, so the program gets its usual notification and an already
// correct box is not toggled away.
void SetChecked(HWND checkBox, bool checked) {
  if (IsChecked(checkBox) != checked) Click(checkBox);
}

void SelectTab(HWND tabControl, int index) {
  RequireUsable(tabControl);
  // Without TCS_BUTTONS, moving the focus selects the tab and notifies as a click does.
  Send(tabControl, TCM_SETCURFOCUS, static_cast<WPARAM>(index));
  // Read back, because the program can refuse the change and the index may not exist.
  if (SelectedTab(tabControl) != index)
    Fail("tab " + std::to_string(index) + " not selected", ProcessOf(tabControl));
}

int SelectedTab(HWND tabControl) {
  return static_cast<int>(Send(tabControl, TCM_GETCURSEL));
}

// Posted, since the program may ask something in a message box before it closes, and a sent
// message would wait for that answer.
void Close(HWND window) {
  if (!PostMessageW(window, WM_CLOSE, 0, 0))
    throw DriverError("cannot post WM_CLOSE: " + LastErrorText());
}

// --- Message boxes ---

MessageBoxInfo ReadMessageBox(HWND box) {
  MessageBoxInfo info;
  info.window = box;
  info.caption = WindowText(box);
  if (HWND text = MessageTextOf(box)) info.text = WindowText(text);
  // Buttons are kept by id, such as IDYES, and not by caption, so tests do not depend on the
  // language of the system.
  for (HWND child : ChildWindows(box))
    if (Upper(ClassName(child)) == L"BUTTON" && IsVisible(child))
      info.buttons.push_back(ControlId(child));
  return info;
}

MessageBoxInfo WaitForMessageBox(DWORD processId, Timeout timeout) {
  HWND box = nullptr;
  WaitUntil([&] { return (box = FindMessageBox(processId)) != nullptr; }, "a message box",
            processId, timeout);
  return ReadMessageBox(box);
}

// `dialog` must be the window that handles the button's WM_COMMAND. Returns before the press is
// handled, so callers wait for what it causes.
void PressButton(HWND dialog, int id) {
  HWND button = GetChildById(dialog, id);
  RequireUsable(button);
  // The button's notification itself, posted: a BM_CLICK is lost in Wine's open dialog when
  // the focus moves away from its file-name field, and a sent press would wait for any modal
  // window that the press opens.
  if (!PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(button)))
    throw DriverError("cannot post a button press: " + LastErrorText());
}

// The box is read before the press, so its text can still be checked once it is gone. The timeout
// applies to the appearing and to the closing separately, so the call may take twice as long.
MessageBoxInfo AnswerMessageBox(DWORD processId, int button, Timeout timeout) {
  MessageBoxInfo info = WaitForMessageBox(processId, timeout);
  if (std::find(info.buttons.begin(), info.buttons.end(), button) == info.buttons.end())
    Fail("the message box has no button " + std::to_string(button), processId);
  PressButton(info.window, button);
  WaitForWindowGone(info.window, timeout);
  return info;
}

// --- The open-file dialog ---

HWND WaitForOpenDialog(DWORD processId, Timeout timeout) {
  HWND dialog = nullptr;
  // Waiting for the file-name field, not just for a dialog, also ensures that Confirm has
  // something to type into.
  WaitUntil(
      [&] {
        for (HWND window : TopLevelWindows(processId))
          if (ClassName(window) == L"#32770" && IsVisible(window) && FileNameField(window)) {
            dialog = window;
            return true;
          }
        return false;
      },
      "the open dialog", processId, timeout);
  return dialog;
}

namespace {

// Types into the file-name field and confirms. The confirmation that goes into a folder is
// sent, so that it is done on return (going into the folder already shown changes nothing to
// wait for); the one that closes the dialog is posted, and a message box it brings up fails.
void Confirm(HWND dialog, std::wstring_view typed, bool intoFolder, Timeout timeout) {
  SetText(FileNameField(dialog), typed);
  // Taken while the dialog exists: after it closes, ProcessOf would give 0, and the search for a
  // message box would look in the wrong process.
  const DWORD processId = ProcessOf(dialog);
  HWND ok = GetChildById(dialog, IDOK);
  RequireUsable(ok);
  if (intoFolder) {
    Send(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok), timeout);
    // The dialog must stay open on a folder, because the file names are typed into it next.
    if (!IsWindow(dialog) || !IsVisible(dialog))
      Fail("the open dialog closed on the folder " + Quoted(typed), processId);
    return;
  }
  PressButton(dialog, IDOK);
  WaitUntil(
      [&] {
        // Fail throws straight through WaitUntil, so a refusal is reported at once and not after
        // the whole timeout.
        if (FindMessageBox(processId)) Fail("the open dialog refused " + Quoted(typed), processId);
        return !IsWindow(dialog) || !IsVisible(dialog);
      },
      "the open dialog to take " + Quoted(typed), processId, timeout);
}

}  // namespace

void AnswerOpenDialog(DWORD processId, const std::vector<std::wstring>& paths, Timeout timeout) {
  if (paths.empty()) throw DriverError("AnswerOpenDialog needs at least one path");
  HWND dialog = WaitForOpenDialog(processId, timeout);
  // One full path needs neither quotes nor a change of folder first.
  if (paths.size() == 1) return Confirm(dialog, paths[0], false, timeout);
  // Several names are typed in quotes, relative to the folder the dialog shows: Wine puts
  // the folder before quoted full paths too.
  const std::wstring folder = paths[0].substr(0, paths[0].find_last_of(L'\\') + 1);
  // For "C:\a\x.txt" and "C:\a\y.txt" the folder is "C:\a\" and this becomes "x.txt" "y.txt",
  // quotes included, with a space after each.
  std::wstring names;
  for (const auto& path : paths) {
    // The folder part must be equal to the letter, case included, and no backslash may follow it:
    // next to "C:\a\x.txt", the path "C:\a\b\z.txt" is refused. Nothing has been typed yet at this
    // point.
    if (path.substr(0, folder.size()) != folder || path.find(L'\\', folder.size()) != path.npos)
      throw DriverError("the paths for one open dialog must lie in one folder");
    names += L"\"" + path.substr(folder.size()) + L"\" ";
  }
  // The folder goes first, as the names are then looked up in it.
  Confirm(dialog, folder, true, timeout);
  Confirm(dialog, names, false, timeout);
}

void CancelOpenDialog(DWORD processId, Timeout timeout) {
  HWND dialog = WaitForOpenDialog(processId, timeout);
  PressButton(dialog, IDCANCEL);
  WaitForWindowGone(dialog, timeout);
}

// --- The folder browser ---

namespace {

// The tree view marks a folder browser among the dialogs; null when there is none.
HWND FolderTree(HWND dialog) {
  for (HWND child : ChildWindows(dialog))
    if (Upper(ClassName(child)) == L"SYSTREEVIEW32") return child;
  return nullptr;
}

std::wstring SelectedTreeText(HWND tree) {
  auto item = reinterpret_cast<HTREEITEM>(Send(tree, TVM_GETNEXTITEM, TVGN_CARET));
  if (!item) return {};
  // One block holds the TVITEMW and, right behind it, the text buffer. The struct is written in
  // this process's layout, so both processes must have the same bitness.
  RemoteMemory memory(tree, sizeof(TVITEMW) + MAX_PATH * sizeof(wchar_t));
  TVITEMW request{};
  request.mask = TVIF_TEXT;
  request.hItem = item;
  // An address in the tree's process, valid there and not here.
  request.pszText = reinterpret_cast<wchar_t*>(memory.Address() + sizeof(TVITEMW));
  request.cchTextMax = MAX_PATH;
  memory.Write(0, &request, sizeof(request));
  if (!Send(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(memory.Address()))) return {};
  // Zeroed, and read one character short of its size, so the text is ended by a null whatever
  // comes back.
  wchar_t text[MAX_PATH] = {};
  memory.Read(sizeof(TVITEMW), text, sizeof(text) - sizeof(wchar_t));
  return text;
}

}  // namespace

HWND WaitForFolderBrowser(DWORD processId, Timeout timeout) {
  HWND dialog = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : TopLevelWindows(processId))
          if (ClassName(window) == L"#32770" && IsVisible(window) && FolderTree(window)) {
            dialog = window;
            return true;
          }
        return false;
      },
      "the folder browser", processId, timeout);
  return dialog;
}

void AnswerFolderBrowser(DWORD processId, const std::wstring& path, Timeout timeout) {
  HWND dialog = WaitForFolderBrowser(processId, timeout);
  HWND tree = FolderTree(dialog);
  // The path travels in the browser's own memory: the message passes a bare pointer.
  const size_t bytes = (path.size() + 1) * sizeof(wchar_t);
  // Lives until the function returns, so the address stays valid for every repeated message in the
  // wait below.
  RemoteMemory memory(dialog, bytes);
  memory.Write(0, path.c_str(), bytes);
  // A drive shows under a name of the shell's ("Диск (C:)"); a folder under its own name.
  const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
  // Asked again until it shows: a browser just opened may still be filling its tree.
  WaitUntil(
      [&] {
        // TRUE says that the LPARAM is a path and not a shell item list.
        Send(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(memory.Address()), timeout);
        const std::wstring selected = SelectedTreeText(tree);
        // For "C:\" nothing follows the last backslash, so `name` is empty and any selected item
        // will do; "C:\a\docs" needs an item called exactly "docs".
        return name.empty() ? !selected.empty() : selected == name;
      },
      "the folder browser to select " + Quoted(path), processId, timeout);
  PressButton(dialog, IDOK);
  WaitForWindowGone(dialog, timeout);
}

void CancelFolderBrowser(DWORD processId, Timeout timeout) {
  HWND dialog = WaitForFolderBrowser(processId, timeout);
  PressButton(dialog, IDCANCEL);
  WaitForWindowGone(dialog, timeout);
}

// --- Common controls ---

int ListViewRowCount(HWND listView) {
  return static_cast<int>(Send(listView, LVM_GETITEMCOUNT));
}

int ListViewColumnCount(HWND listView) {
  auto header = reinterpret_cast<HWND>(Send(listView, LVM_GETHEADER));
  // A list view without a header counts as one column, so ListViewRows still reads the text of
  // each item.
  return header ? static_cast<int>(Send(header, HDM_GETITEMCOUNT)) : 1;
}

namespace {

// Far more than a list view cell shows.
constexpr size_t kCellChars = 32768;

// An LVITEMW and its text buffer in the list view's process: LVM_GETITEMTEXTW passes a
// pointer that nobody marshals.
class RemoteItem {
 public:
  // Allocated once and used again for each cell, which saves ListViewRows an allocation in the
  // other process per cell.
  explicit RemoteItem(HWND listView)
      : listView_(listView), memory_(listView, sizeof(LVITEMW) + kCellChars * sizeof(wchar_t)) {}

  std::wstring Text(int row, int column) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(memory_.Address() + sizeof(LVITEMW));
    item.cchTextMax = static_cast<int>(kCellChars);
    memory_.Write(0, &item, sizeof(item));
    auto length = static_cast<size_t>(Send(listView_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                           reinterpret_cast<LPARAM>(memory_.Address())));
    // The length comes from the other process; the cap at 32767 characters keeps the read inside
    // the buffer.
    std::wstring text(std::min(length, kCellChars - 1), L'\0');
    memory_.Read(sizeof(LVITEMW), text.data(), text.size() * sizeof(wchar_t));
    return text;
  }

 private:
  HWND listView_;
  RemoteMemory memory_;
};

}  // namespace

std::wstring ListViewText(HWND listView, int row, int column) {
  return RemoteItem(listView).Text(row, column);
}

std::vector<std::vector<std::wstring>> ListViewRows(HWND listView) {
  // Both counts are taken once, before the cells are read, so the list should not be changing
  // meanwhile.
  const int rows = ListViewRowCount(listView);
  const int columns = ListViewColumnCount(listView);
  RemoteItem item(listView);
  std::vector<std::vector<std::wstring>> table(static_cast<size_t>(rows));
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      table[static_cast<size_t>(row)].push_back(item.Text(row, column));
  return table;
}

std::vector<int> ListViewSelection(HWND listView) {
  std::vector<int> rows;
  // -1 starts the search before the first row, and each answer is the starting point of the next
  // search. With rows 1 and 3 selected the answers are 1, 3 and -1, which ends the loop.
  int row = -1;
  while ((row = static_cast<int>(
              Send(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) != -1)
    rows.push_back(row);
  return rows;
}

// As LVM_SETITEMSTATE defines it, a row of -1 applies the change to all rows.
void ListViewSelect(HWND listView, int row, bool selected) {
  RemoteMemory memory(listView, sizeof(LVITEMW));
  LVITEMW item{};
  // Limits the change to the selection bit, so the focus and other states of the row stay as they
  // are.
  item.stateMask = LVIS_SELECTED;
  item.state = selected ? LVIS_SELECTED : 0;
  memory.Write(0, &item, sizeof(item));
  if (!Send(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
            reinterpret_cast<LPARAM>(memory.Address())))
    Fail("row " + std::to_string(row) + " cannot be selected", ProcessOf(listView));
}

int ProgressPosition(HWND progressBar) {
  return static_cast<int>(Send(progressBar, PBM_GETPOS));
}

std::pair<int, int> ProgressRange(HWND progressBar) {
  // TRUE asks for the low limit and FALSE for the high one, so the pair is lowest, then highest.
  return {static_cast<int>(Send(progressBar, PBM_GETRANGE, TRUE)),
          static_cast<int>(Send(progressBar, PBM_GETRANGE, FALSE))};
}

}  // namespace testsupport
