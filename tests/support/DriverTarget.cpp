// A small window for the window driver's own tests: each control reports what was done to it
// in a label that the test reads back from another process.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "tests/support/DriverTargetIds.h"

namespace {

using namespace testsupport::driver_target;

int clicks = 0;
int changes = 0;
// Paths from the latest Open dialog. OpenFiles fills it and tells the list how many there are;
// OnNotify supplies the texts from it.
std::vector<std::wstring> files;

HWND Create(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id, int x,
            int y, int width, int height) {
  // For a child window the menu parameter carries the control id, by which SetLabel and the
  // WM_COMMAND and WM_NOTIFY handlers find it.
  return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                         nullptr);
}

void SetLabel(HWND window, int id, const std::wstring& text) {
  SetDlgItemTextW(window, id, text.c_str());
}

void OpenFiles(HWND window) {
  // Zero-filled because the dialog takes the buffer's initial content as the proposed file name.
  std::vector<wchar_t> buffer(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = window;
  // Pairs of description and pattern, ended by an empty string: the literal's own terminator
  // supplies the last null.
  dialog.lpstrFilter = L"Все файлы (*.*)\0*.*\0";
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  // Cleared before the dialog opens, so a cancelled one leaves the list empty.
  files.clear();
  if (GetOpenFileNameW(&dialog)) {
    // One full path, or the folder followed by the names.
    std::wstring first = buffer.data();
    // The strings are separated by nulls, with an empty one at the end. C:\d, a.txt, b.txt gives
    // C:\d\a.txt and C:\d\b.txt and the label "open: 2"; for a single file the string after the
    // first is empty, and `first` is already the full path.
    const wchar_t* name = buffer.data() + first.size() + 1;
    if (!*name) files.push_back(first);
    for (; *name; name += wcslen(name) + 1) files.push_back(first + L"\\" + name);
    SetLabel(window, kOpenLabel, L"open: " + std::to_wstring(files.size()));
  } else {
    SetLabel(window, kOpenLabel, L"open: cancelled");
  }
  // Sent after a cancel too. The list keeps no items of its own, so this count decides which rows
  // it asks OnNotify for.
  SendDlgItemMessageW(window, kFileList, LVM_SETITEMCOUNT, files.size(), 0);
}

void BrowseFolder(HWND window) {
  BROWSEINFOW request{};
  request.hwndOwner = window;
  request.lpszTitle = L"Выберите папку";
  request.ulFlags = BIF_RETURNONLYFSDIRS;
  // Blocks until the dialog closes and returns null on cancel. The caller owns the returned item
  // list, hence CoTaskMemFree.
  PIDLIST_ABSOLUTE folder = SHBrowseForFolderW(&request);
  wchar_t path[MAX_PATH] = L"";
  if (folder) {
    SHGetPathFromIDListW(folder, path);
    CoTaskMemFree(folder);
  }
  SetLabel(window, kBrowseLabel, folder ? std::wstring(L"folder: ") + path : L"folder: cancelled");
}

void CreateControls(HWND window) {
  Create(window, L"BUTTON", L"Click me", BS_PUSHBUTTON, kClickButton, 10, 10, 100, 25);
  Create(window, L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL, kEdit, 120, 10, 150, 22);
  Create(window, L"BUTTON", L"Option", BS_AUTOCHECKBOX, kCheckBox, 280, 10, 100, 22);
  Create(window, L"BUTTON", L"Ask", BS_PUSHBUTTON, kAskButton, 10, 40, 100, 25);
  Create(window, L"BUTTON", L"Open", BS_PUSHBUTTON, kOpenButton, 120, 40, 100, 25);
  Create(window, L"BUTTON", L"Quit", BS_PUSHBUTTON, kQuitButton, 230, 40, 100, 25);
  HWND disabled =
      Create(window, L"BUTTON", L"Disabled", BS_PUSHBUTTON, kDisabledButton, 340, 40, 100, 25);
  EnableWindow(disabled, FALSE);
  Create(window, L"BUTTON", L"Browse", BS_PUSHBUTTON, kBrowseButton, 450, 40, 30, 25);

  // LVS_OWNERDATA makes the list request its texts through LVN_GETDISPINFOW instead of storing
  // them.
  HWND list = Create(window, WC_LISTVIEWW, L"", WS_BORDER | LVS_REPORT | LVS_OWNERDATA, kFileList,
                     10, 75, 460, 120);
  const wchar_t* headings[] = {L"Файл", L"Номер"};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = i == 0 ? 380 : 60;
    column.pszText = const_cast<wchar_t*>(headings[i]);
    SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }

  HWND progress = Create(window, PROGRESS_CLASSW, L"", 0, kProgress, 10, 200, 460, 18);
  SendMessageW(progress, PBM_SETRANGE32, 0, 200);
  // 42 in a range of 0 to 200 is 21 percent, so position and percentage differ.
  SendMessageW(progress, PBM_SETPOS, 42, 0);

  HWND tabs = Create(window, WC_TABCONTROLW, L"", 0, kTabs, 10, 225, 460, 40);
  const wchar_t* tabNames[] = {L"Один", L"Два"};
  for (int i = 0; i < 2; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(tabNames[i]);
    SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }

  int y = 270;
  // The label ids must be consecutive, and a new one must lie between these two, or SetLabel finds
  // no control for it. The first label is at y = 270, the next at 288.
  for (int id = kClicksLabel; id <= kBrowseLabel; ++id, y += 18)
    Create(window, L"STATIC", L"", SS_LEFT, id, 10, y, 460, 18);

  wchar_t folder[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, folder);
  wchar_t variable[256] = L"";
  GetEnvironmentVariableW(L"DRIVER_TARGET_TEXT", variable, 256);
  // Has to follow the loop that creates the labels. An unset variable shows as empty text.
  SetLabel(window, kStartLabel, std::wstring(L"cwd: ") + folder + L"; env: " + variable);
}

void OnCommand(HWND window, int id, int code) {
  switch (id) {
    case kClickButton:
      SetLabel(window, kClicksLabel, L"clicks: " + std::to_wstring(++clicks));
      break;
    case kEdit:
      // An edit control also reports focus changes and updates, which must not count. Typing "ab"
      // ends with "changes: 2 text: ab".
      if (code == EN_CHANGE) {
        wchar_t text[256];
        GetDlgItemTextW(window, kEdit, text, 256);
        SetLabel(window, kChangesLabel,
                 L"changes: " + std::to_wstring(++changes) + L" text: " + text);
      }
      break;
    case kCheckBox:
      // BS_AUTOCHECKBOX has already toggled the box when the command arrives, so this reads the
      // new state.
      SetLabel(window, kCheckLabel,
               IsDlgButtonChecked(window, kCheckBox) ? L"checked" : L"unchecked");
      break;
    case kAskButton: {
      // The box runs its own message loop, and the label changes after the answer: 6 for Yes, 7
      // for No.
      int answer = MessageBoxW(window, L"Продолжить?", L"Вопрос", MB_YESNO | MB_ICONQUESTION);
      SetLabel(window, kAnswerLabel, L"answer: " + std::to_wstring(answer));
      break;
    }
    case kOpenButton:
      OpenFiles(window);
      break;
    case kBrowseButton:
      BrowseFolder(window);
      break;
    case kQuitButton:
      DestroyWindow(window);
      break;
  }
}

LRESULT OnNotify(HWND window, NMHDR* header) {
  if (header->idFrom == kFileList && header->code == LVN_GETDISPINFOW) {
    auto& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
    // The list may ask for things other than text, and the row must lie within `files`, which is
    // refilled by each Open.
    if ((item.mask & LVIF_TEXT) && item.iItem >= 0 &&
        static_cast<size_t>(item.iItem) < files.size()) {
      std::wstring text =
          item.iSubItem == 0 ? files[static_cast<size_t>(item.iItem)] : std::to_wstring(item.iItem);
      // Copied into the list's buffer, since `text` ends with this block; a long path is cut to
      // cchTextMax, terminator included. The second column shows the index from zero, so the third
      // file has 2.
      lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
    }
  } else if (header->idFrom == kTabs && header->code == TCN_SELCHANGE) {
    SetLabel(window, kTabLabel,
             L"tab: " + std::to_wstring(SendDlgItemMessageW(window, kTabs, TCM_GETCURSEL, 0, 0)));
  }
  return 0;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateControls(window);
      return 0;
    case WM_COMMAND:
      OnCommand(window, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(window, reinterpret_cast<NMHDR*>(lParam));
    case WM_DESTROY:
      // Travels as wParam of WM_QUIT and becomes the exit code, so closing the window ends the
      // process with 7.
      PostQuitMessage(7);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  INITCOMMONCONTROLSEX controls{sizeof(controls),
                                ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_TAB_CLASSES};
  // Must precede CreateWindowExW: its WM_CREATE builds the list, progress bar and tabs, whose
  // classes are registered here.
  InitCommonControlsEx(&controls);
  // The folder dialog in BrowseFolder needs COM initialized on this thread.
  OleInitialize(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system color given as a class brush is its index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"DriverTarget";
  RegisterClassW(&windowClass);
  HWND window =
      CreateWindowExW(0, L"DriverTarget", L"Driver target", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 500, 440, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, show);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Handles keys such as Tab between controls; a message it has processed must not be dispatched
    // again.
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
