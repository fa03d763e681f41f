// The window driver's real input: keys and mouse through SendInput, and drag and drop.
#include <ole2.h>

#include "tests/support/FileDropData.h"
#include "tests/support/WindowDriver.h"

namespace testsupport {
namespace {

void SendMouseButton(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if (SendInput(1, &input, sizeof(input)) != 1) throw DriverError("SendInput refused a click");
}

// The virtual key decides which key is pressed, since KEYEVENTF_SCANCODE is not set. The scan code
// only fills the matching bits in the message the window receives.
void SendKey(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  if (SendInput(1, &input, sizeof(input)) != 1) throw DriverError("SendInput refused a key");
}

void MoveMouse(POINT screen) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Absolute coordinates run from 0 to 65535 across the primary screen. Dividing by the width
  // minus one puts the last pixel on the last unit: on a screen 1920 wide, x 1919 becomes 65535.
  input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  if (SendInput(1, &input, sizeof(input)) != 1) throw DriverError("SendInput refused a move");
}

// The source of a drag whose mouse moves in steps onto the target and drops there. The drag
// loop asks it after each message (the moves themselves and the loop's timer bring them), so
// that no thread is needed to move the mouse while DoDragDrop runs.
class ScriptedDropSource final : public IDropSource {
 public:
  ScriptedDropSource(POINT from, POINT to) : from_(from), to_(to) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == IID_IUnknown || id == IID_IDropSource) {
      *object = static_cast<IDropSource*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The source lives on the stack of DropFiles, so references are not counted and Release must not
  // delete it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Each call is one step. Calls 1 to 10 move the mouse, later ones wait until it stands on the
  // target. The button state is ignored because DropFiles presses no button. From (1, 1) to (101,
  // 51), call 1 moves to (11, 6) and call 10 lands exactly on the target, as multiplying comes
  // before dividing.
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
    if (escape) return DRAGDROP_S_CANCEL;
    ++step_;
    if (step_ <= kSteps) {
      MoveMouse({from_.x + (to_.x - from_.x) * step_ / kSteps,
                 from_.y + (to_.y - from_.y) * step_ / kSteps});
      return S_OK;
    }
    // A few rounds more, so that the target has seen the mouse arrive.
    POINT cursor;
    GetCursorPos(&cursor);
    if (cursor.x != to_.x || cursor.y != to_.y) {
      if (step_ > kGiveUp) return DRAGDROP_S_CANCEL;
      return S_OK;
    }
    // Four rounds on the target continue the drag and the fifth drops.
    return ++arrived_ < kRoundsOnTarget ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
  // Tells a refused drop from a drag that never got there, since both end as DRAGDROP_S_CANCEL.
  bool Arrived() const { return arrived_ > 0; }

 private:
  static constexpr int kSteps = 10;
  static constexpr int kRoundsOnTarget = 5;
  static constexpr int kGiveUp = 1000;
  POINT from_, to_;
  int step_ = 0;
  int arrived_ = 0;
};

}  // namespace

void BringToFront(HWND window, Timeout timeout) {
  WaitUntil(
      [&] {
        // Windows may refuse SetForegroundWindow, so only the window really in front ends the
        // wait. Every other round asks again.
        if (GetForegroundWindow() == window) return true;
        SetForegroundWindow(window);
        return false;
      },
      "the window in front", ProcessOf(window), timeout);
}

void MouseClick(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  MouseClick(window, {client.right / 2, client.bottom / 2});
}

void MouseClick(HWND window, POINT clientPoint) {
  ClientToScreen(window, &clientPoint);
  MoveMouse(clientPoint);
  SendMouseButton(MOUSEEVENTF_LEFTDOWN);
  SendMouseButton(MOUSEEVENTF_LEFTUP);
}

// GetFocus sees only the calling thread's windows, so the thread that owns the window is asked.
// Null means no focus there or a failed query.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

bool InMenuMode(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
         (info.flags & GUI_INMENUMODE);
}

void PressKeys(const std::vector<WORD>& keys) {
  for (WORD key : keys) SendKey(key, false);
  // Released in reverse, so that a modifier given first is held until the keys after it are up.
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) SendKey(*key, true);
}

void ChooseSystemMenuItem(HWND window, int position, Timeout timeout) {
  const DWORD processId = ProcessOf(window);
  // Keys sent in the moment a window comes to the front can reach no one under Wine: while
  // no menu has come up, the keys go again, after an Esc that ends a menu mode half entered.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  constexpr Timeout kAnswer{3000};
  HWND menu = nullptr;
  while (menu == nullptr) {
    BringToFront(window, timeout);
    PressKeys({VK_MENU, VK_SPACE});
    try {
      menu = WaitForWindow(processId, L"#32768", L"", kAnswer);
    } catch (const DriverError&) {
      if (std::chrono::steady_clock::now() + kAnswer > deadline) throw;
      if (InMenuMode(window)) PressKeys({VK_ESCAPE});
    }
  }
  for (int i = 0; i < position; ++i) PressKeys({VK_DOWN});
  PressKeys({VK_RETURN});
  WaitForWindowGone(menu, timeout);
}

DWORD DropFiles(HWND window, POINT clientPoint, const std::vector<std::wstring>& paths) {
  // DoDragDrop needs OLE on this thread. S_FALSE, for a thread already initialised, passes as
  // success and is balanced by OleUninitialize too.
  const HRESULT ole = OleInitialize(nullptr);
  if (FAILED(ole)) throw DriverError("OleInitialize failed");
  POINT target = clientPoint;
  ClientToScreen(window, &target);
  const POINT start{1, 1};
  MoveMouse(start);
  FileDropData data(paths);
  ScriptedDropSource source(start, target);
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result = DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect);
  OleUninitialize();
  // A drop that the target refuses ends as cancelled.
  if (result == DRAGDROP_S_CANCEL && source.Arrived()) return DROPEFFECT_NONE;
  // Reached when the source gave up waiting for the mouse, or Esc ended the drag before it
  // arrived.
  if (result == DRAGDROP_S_CANCEL) throw DriverError("the drag never reached its target");
  if (result != DRAGDROP_S_DROP) throw DriverError("DoDragDrop failed");
  return effect;
}

}  // namespace testsupport
