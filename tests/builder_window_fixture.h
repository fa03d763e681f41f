// The builder's real windows in the test's own process, with scripted dialogs: the fixture
// of the builder's window tests.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "builder/Create1.h"
#include "builder/Create2.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDriver.h"
#include "ui/FileDrop.h"
#include "ui/MessageQueue.h"

namespace buildertest {

using testsupport::TempDir;
using testsupport::WriteFile;
using Log = std::vector<std::wstring>;

constexpr wchar_t kBuilt[] = L"notice:Установочная программа создана";

class FakeRegistry : public builder::ArchiverRegistry {
 public:
  std::optional<std::wstring> OpenCommand() const override {
    if (unreadable) throw platform::Error(L"Нет доступа к разделу реестра");
    return command;
  }
  std::optional<std::wstring> command;
  bool unreadable = false;
};

// Runs a probe from inside the servicing of the message queue: what long work lets happen
// between its steps. Post runs it once, at the next look at the queue; Repeat on a timer, as
// long as it returns true.
class QueueProbe {
 public:
  QueueProbe() {
    static const ATOM probeClass = [] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = WndProc;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.lpszClassName = L"ParceloTestProbe";
      return RegisterClassW(&windowClass);
    }();
    window_ = CreateWindowExW(0, MAKEINTATOM(probeClass), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~QueueProbe() { DestroyWindow(window_); }
  void Post(std::function<bool()> probe) {
    probe_ = std::move(probe);
    PostMessageW(window_, WM_APP, 0, 0);
  }
  void Repeat(std::function<bool()> probe) {
    probe_ = std::move(probe);
    SetTimer(window_, 1, USER_TIMER_MINIMUM, nullptr);
  }

 private:
  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<QueueProbe*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if ((message == WM_APP || message == WM_TIMER) && self) {
      if (self->probe_ && !self->probe_()) {
        self->probe_ = nullptr;
        KillTimer(window, 1);
      }
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  HWND window_ = nullptr;
  std::function<bool()> probe_;
};

// The text a window shows on screen now.
inline std::wstring Shown(const ui::Control& control) {
  return testsupport::WindowText(control.Handle());
}

class BuilderWindow : public ::testing::Test {
 protected:
  explicit BuilderWindow(bool closingEnds = false) {
    app.SetTitle(L"Parcelo");
    WriteFile(start + L"\\Parcelo.dat", "MZ launcher");
    before = platform::CurrentDirectory();
    platform::ChangeDirectory(start);
    closingEnds_ = closingEnds;
    Recreate();
  }

  // The windows made as the program makes them; FindArchiver asks `registry` then.
  void Recreate() {
    form2.reset();
    form1.reset();
    form1 = std::make_unique<TForm1>(app, registry);
    form2 = std::make_unique<TForm2>(app, form1.get());
    form1->SetProgressWindow(*form2);
    // Closing the window ends the program only where a test is about that; elsewhere the
    // next test's queue must not meet the end.
    if (!closingEnds_) app.SetMainForm(nullptr);
    form1->Show();
  }

  // ui::ProcessMessages looks at the queue only when the interval after its last look has
  // passed, which is longer after a long look. This waits for a short look, then for the
  // interval after it, so that the next call of long work looks.
  void PassMessageInterval() {
    Settle();  // nothing kept back: the look below is short
    bool looked = false;
    QueueProbe probe;
    probe.Post([&] {
      looked = true;
      return false;
    });
    const ULONGLONG giveUp = GetTickCount64() + 10000;
    while (!looked && GetTickCount64() < giveUp) {
      ui::ProcessMessages();
      Sleep(1);
    }
    ASSERT_TRUE(looked) << "ui::ProcessMessages never looked at the queue";
    Sleep(static_cast<DWORD>(ui::kMessageIntervalMs) + 5);
  }
  ~BuilderWindow() override {
    platform::ChangeDirectory(before);
    form2.reset();
    form1.reset();
  }

  // Puts what the controls keep back on screen, as the message loop does.
  void Settle() { ui::ProcessAllMessages(); }

  std::vector<std::vector<std::wstring>> Rows() {
    Settle();
    return testsupport::ListViewRows(form1->ListView1.Handle());
  }

  // What the dialogs showed, one line each: "box:<caption>|<text>", "notice:<text>",
  // "open:<filter>|multi or single|<initial folder>", "save:<filter>|<initial folder>|<name>",
  // "font:<face>|<size>", "folder:<text>".
  Log Logged() const {
    Log log;
    for (const testsupport::ShownDialog& shown : dialogs.Shown()) {
      switch (shown.kind) {
        case testsupport::DialogKind::MessageBox:
          log.push_back(L"box:" + shown.caption + L"|" + shown.text);
          break;
        case testsupport::DialogKind::Message:
          log.push_back(L"notice:" + shown.text);
          break;
        case testsupport::DialogKind::OpenDialog:
          log.push_back(L"open:" + shown.filter + L"|" +
                        (shown.multiSelect ? L"multi" : L"single") + L"|" + shown.initialDir);
          break;
        case testsupport::DialogKind::SaveDialog:
          log.push_back(L"save:" + shown.filter + L"|" + shown.initialDir + L"|" + shown.fileName);
          break;
        case testsupport::DialogKind::FontDialog:
          log.push_back(L"font:" + shown.font.name + L"|" + std::to_wstring(shown.font.size));
          break;
        case testsupport::DialogKind::FolderBrowser:
          log.push_back(L"folder:" + shown.text);
          break;
      }
    }
    return log;
  }
  long TimesShown(std::wstring_view line) const {
    const Log log = Logged();
    return std::count(log.begin(), log.end(), line);
  }
  UINT LastBoxFlags() const {
    const auto boxes = dialogs.Shown(testsupport::DialogKind::MessageBox);
    return boxes.empty() ? 0 : boxes.back().flags;
  }

  // Fills the project's fields so that every check passes.
  void FillFields(const std::wstring& output) {
    form1->LabeledEdit1.SetText(L"Атлас");
    form1->LabeledEdit2.SetText(L"North");
    form1->LabeledEdit3.SetText(L"C:\\Program Files\\Atlas");
    form1->LabeledEdit5.SetText(output);
  }

  void AddFolder(const std::wstring& folder) {
    dialogs.AnswerFolderBrowser(folder);
    form1->Button4.Click();
  }

  TempDir temp;
  const std::wstring start = temp / L"start";
  std::wstring before;
  ui::Application app;
  ui::OleSession ole;
  testsupport::ScriptedDialogs dialogs{app};
  FakeRegistry registry;
  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm2> form2;
  bool closingEnds_ = false;
};

}  // namespace buildertest
