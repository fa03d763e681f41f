#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Drives the windows of a process as a user would: finds them by process id, reads their
// state, clicks and types, answers message boxes and the open-file dialog. Works across
// processes and on the test's own windows alike. Every wait polls a state until a timeout,
// pumping the calling thread's messages meanwhile, and fails with a DriverError that says
// what was on screen.
namespace testsupport {

using Timeout = std::chrono::milliseconds;
// Generous: Wine starts windows slowly when many tests run at once.
inline constexpr Timeout kDefaultTimeout{30000};

// A wait that timed out, or a window or control that is not there or not usable. The
// message (UTF-8) names what was expected and describes the process's windows.
class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LaunchOptions {
  std::wstring currentDirectory{};  // empty: the test's own
  // Variables set on top of the test's environment; an empty value removes the variable.
  // Wine's loader takes no WINEDLLOVERRIDES from here: a program's DLL load order is set
  // under HKCU\Software\Wine\AppDefaults\<exe name>\DllOverrides.
  std::vector<std::pair<std::wstring, std::wstring>> environment{};
  // Standard output and error of a console program, inheritable handles such as files; the
  // test's own standard input goes with them. Null: the program's own console, if any.
  HANDLE standardOutput = nullptr;
  HANDLE standardError = nullptr;
  // A locale such as "el_GR.UTF-8": the program starts from a Unix shell with it, which sets
  // its ANSI code page (UnixLink.h's StartInLocale), without arguments; the environment and
  // the handles above are not passed then. Empty: the test's own.
  std::wstring locale{};
};

// A program started for a test; killed on destruction if it still runs.
class ChildProcess {
 public:
  ChildProcess(const std::wstring& exe, std::wstring_view arguments = {},
               const LaunchOptions& options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  DWORD Id() const { return id_; }
  HANDLE Handle() const { return process_; }
  bool HasExited() const;
  // Waits for the end and returns the exit code; DriverError with the windows still shown
  // when it runs on past the timeout.
  DWORD WaitForExit(Timeout timeout = kDefaultTimeout) const;
  void Kill();

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// The full path of a file beside the running test executable.
std::wstring BesideTestExecutable(std::wstring_view fileName);

// --- Reading windows (any process) ---

// The process's top-level windows, visible or not, front to back.
std::vector<HWND> TopLevelWindows(DWORD processId);
// Every descendant of `parent`, depth first, each level in Z-order (front first).
std::vector<HWND> ChildWindows(HWND parent);

std::wstring ClassName(HWND window);
// Through WM_GETTEXT, which Wine and Windows carry across processes (GetWindowTextW does
// not ask another process's edit for its text).
std::wstring WindowText(HWND window);
bool IsVisible(HWND window);  // it and all its parents are shown
bool IsEnabled(HWND window);
int ControlId(HWND window);
DWORD ProcessOf(HWND window);

// For failure messages, in UTF-8: "process 12 has top-level windows:" and a line for each,
// such as `#32770 "Ошибка" text: "Нет места на диске" [OK]` or `TForm1 "Setup" [disabled]`;
// or that the process has ended, with its exit code.
std::string DescribeWindows(DWORD processId);
std::string DescribeChildren(HWND parent);
std::string Utf8(std::wstring_view text);

// --- Waiting ---

// Polls `condition` until it holds; DriverError naming `what` and describing the process's
// windows otherwise, at once when the process (another than the test's) ends. The calling
// thread's messages are handled meanwhile, so that the test's own windows keep working (a
// WM_QUIT met is posted again and ends the handling); texts that ui/ controls keep back are
// not flushed by this.
void WaitUntil(const std::function<bool()>& condition, std::string_view what, DWORD processId,
               Timeout timeout = kDefaultTimeout);

// A visible top-level window of the process; an empty class or caption matches any. Fails at
// once when the process has ended. Visible is not ready: wait for the state a test needs.
HWND WaitForWindow(DWORD processId, std::wstring_view className, std::wstring_view caption,
                   Timeout timeout = kDefaultTimeout);
// Until the window is gone or hidden.
void WaitForWindowGone(HWND window, Timeout timeout = kDefaultTimeout);
void WaitForText(HWND window, std::wstring_view text, Timeout timeout = kDefaultTimeout);
void WaitForEnabled(HWND window, bool enabled, Timeout timeout = kDefaultTimeout);

// --- Finding controls ---

// A descendant of the class with the text (an empty text matches any, and "Да" matches the
// caption "&Да"); nullptr when none.
HWND FindChild(HWND parent, std::wstring_view className, std::wstring_view text = {});
// The same, DriverError listing the children when there is none.
HWND GetChild(HWND parent, std::wstring_view className, std::wstring_view text = {});
// The n-th (from 0) descendant of the class in ChildWindows order.
HWND GetNthChild(HWND parent, std::wstring_view className, int n);
// The descendant with the control id.
HWND GetChildById(HWND parent, int id);

// --- Acting as the user ---

// BM_CLICK sent: returns once the click's handler has run (DriverError after `timeout`). The
// control must be visible and enabled in an enabled window, as for a user. A click that
// opens a modal dialog or starts long work would not return before it ends: post it with
// PostClick and wait for what it does.
void Click(HWND button, Timeout timeout = kDefaultTimeout);
void PostClick(HWND button);
// WM_SETTEXT: one change notification, as a paste over the whole text. Like TypeText, it
// refuses a read-only edit.
void SetText(HWND edit, std::wstring_view text);
// Replaces the edit's text character by character (WM_CHAR), one change notification each.
void TypeText(HWND edit, std::wstring_view text);
bool IsChecked(HWND checkBox);
// Clicks the check box or radio button when its state differs.
void SetChecked(HWND checkBox, bool checked);
// Selects a tab as a click on it does, with TCN_SELCHANGING and TCN_SELCHANGE.
void SelectTab(HWND tabControl, int index);
int SelectedTab(HWND tabControl);
// WM_CLOSE posted, as the close box does.
void Close(HWND window);

// --- Real input (SendInput): it goes to the window in front ---

// Brings the window to the front and waits until it is the foreground window.
void BringToFront(HWND window, Timeout timeout = kDefaultTimeout);
// Presses the keys in order and releases them in reverse, as one chord: {VK_CONTROL, 'S'}.
// Unlike a posted key message, the receiver sees the modifiers in its key state.
void PressKeys(const std::vector<WORD>& keys);
// Moves the mouse to the middle of the window (or a point of its client area) and clicks
// the left button there.
void MouseClick(HWND window);
void MouseClick(HWND window, POINT clientPoint);
// The window that has the keyboard focus in the window's thread (any process), or nullptr.
HWND FocusOf(HWND window);
// Whether the window's thread tracks a menu: a popup menu open, or the menu bar or the system
// menu's icon selected from the keyboard (Esc closes a popup first, then the menu mode).
bool InMenuMode(HWND window);
// Opens the window's system menu from the keyboard (Alt+Space, the window brought to the
// front), moves down to the item at `position` (from 0, separators not counted) and chooses it.
void ChooseSystemMenuItem(HWND window, int position, Timeout timeout = kDefaultTimeout);

// Drags `paths` as Explorer does, a CF_HDROP data object in DoDragDrop, from the screen's top
// left corner onto `clientPoint` of `window`, moving the mouse there with SendInput, and drops
// them. Returns the effect the target answered: DROPEFFECT_NONE when it refused the drop.
DWORD DropFiles(HWND window, POINT clientPoint, const std::vector<std::wstring>& paths);

// --- Message boxes ---

struct MessageBoxInfo {
  HWND window = nullptr;
  std::wstring caption;
  std::wstring text;
  std::vector<int> buttons;  // ids of the visible buttons, such as IDYES and IDNO
};

MessageBoxInfo ReadMessageBox(HWND box);
// A visible #32770 of the process that holds a message text (the static with id 0xFFFF).
MessageBoxInfo WaitForMessageBox(DWORD processId, Timeout timeout = kDefaultTimeout);
// Presses the button with the id (IDOK, IDYES, IDNO, ...) of a system dialog: its BN_CLICKED
// posted to the dialog, as the button sends it. Returns at once.
void PressButton(HWND dialog, int id);
// Waits for a message box, presses `button` and returns what the box showed.
MessageBoxInfo AnswerMessageBox(DWORD processId, int button, Timeout timeout = kDefaultTimeout);

// --- The open-file dialog ---

// A visible #32770 of the process with a file-name field.
HWND WaitForOpenDialog(DWORD processId, Timeout timeout = kDefaultTimeout);
// Waits for the open dialog and confirms `paths` (full paths; several must share one
// folder) as a user types them into the file-name field; then waits until the dialog is
// gone, so that DriverError tells when the dialog refused the names.
void AnswerOpenDialog(DWORD processId, const std::vector<std::wstring>& paths,
                      Timeout timeout = kDefaultTimeout);
void CancelOpenDialog(DWORD processId, Timeout timeout = kDefaultTimeout);

// --- The folder browser ---

// A visible #32770 of the process with a folder tree.
HWND WaitForFolderBrowser(DWORD processId, Timeout timeout = kDefaultTimeout);
// Waits for the folder browser, selects the existing folder `path` in its tree as a click on
// it would (BFFM_SETSELECTIONW, which the browser takes from anyone) until the tree shows
// the folder's name selected, confirms and waits until the browser is gone.
void AnswerFolderBrowser(DWORD processId, const std::wstring& path,
                         Timeout timeout = kDefaultTimeout);
void CancelFolderBrowser(DWORD processId, Timeout timeout = kDefaultTimeout);

// --- Common controls of another process ---

int ListViewRowCount(HWND listView);
int ListViewColumnCount(HWND listView);
// Works for owner-data views too: the owner answers from its data. Texts are cut at 32,767
// characters.
std::wstring ListViewText(HWND listView, int row, int column);
std::vector<std::vector<std::wstring>> ListViewRows(HWND listView);
std::vector<int> ListViewSelection(HWND listView);
void ListViewSelect(HWND listView, int row, bool selected);

int ProgressPosition(HWND progressBar);
std::pair<int, int> ProgressRange(HWND progressBar);

}  // namespace testsupport
