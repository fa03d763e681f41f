// Both shipped programs' windows at their designed positions where the screen has room for
// them, and inside the work area where it has not: the 1024 x 768 test display at 96 and at
// 144 DPI.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "builder/Build.h"
#include "platform/FileSystem.h"
#include "tests/support/BuildRecorders.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDriver.h"

namespace {

namespace driver = testsupport;

// The system DPI of the programs started while it lives. Wine reads it from this value when
// a process starts, so the suite runs alone; the old state comes back at the end, and the
// test scripts remove a value left behind by a run that was cut short.
class ScopedSystemDpi {
 public:
  explicit ScopedSystemDpi(DWORD dpi) {
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                    KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
    DWORD old = 0, size = sizeof old;
    if (RegQueryValueExW(key_, kValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&old), &size) ==
        ERROR_SUCCESS)
      old_ = old;
    RegSetValueExW(key_, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
  }
  ~ScopedSystemDpi() {
    if (old_)
      RegSetValueExW(key_, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*old_),
                     sizeof *old_);
    else
      RegDeleteValueW(key_, kValue);
    RegCloseKey(key_);
  }
  ScopedSystemDpi(const ScopedSystemDpi&) = delete;
  ScopedSystemDpi& operator=(const ScopedSystemDpi&) = delete;

 private:
  static constexpr wchar_t kValue[] = L"LogPixels";
  HKEY key_ = nullptr;
  std::optional<DWORD> old_;
};

class ScreenFit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::FileExists(dist + L"\\Parcelo.exe"));
    project.productName = L"Лабиринт";
    project.companyName = L"Morvane";
    project.defaultPath = L"C:\\Игры\\Лабиринт";
    project.setupFileName = L"Setup.exe";
    project.outputFolder = temp / L"package";
    project.startDirectory = dist;
    testsupport::WriteFile(temp / L"src\\a.txt", "a");
    project.entries.push_back({L"a.txt", temp / L"src", L"1"});
    testsupport::QuietProgress progress;
    testsupport::Log shown;
    testsupport::RecordingDialogs dialogs{shown};
    builder::BuildHost host{progress, dialogs, [] {}, nullptr};
    builder::BuildPackage(project, host);
    ASSERT_EQ(shown, testsupport::Log{L"notice:Установочная программа создана"});
  }

  // The frames of the builder's and the launcher's first windows, each program started
  // at the DPI given.
  struct Frames {
    RECT builder, launcher, workArea;
  };
  Frames FramesAt(DWORD dpi) {
    const ScopedSystemDpi systemDpi(dpi);
    Frames frames{};
    driver::ChildProcess parcelo(dist + L"\\Parcelo.exe", {}, {.currentDirectory = dist});
    GetWindowRect(driver::WaitForWindow(parcelo.Id(), L"", L""), &frames.builder);
    driver::ChildProcess launcher(project.outputFolder + L"\\Setup.exe", {},
                                  {.currentDirectory = project.outputFolder});
    const HWND window = driver::WaitForWindow(launcher.Id(), L"", L"Установка программы Лабиринт");
    GetWindowRect(window, &frames.launcher);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    frames.workArea = monitor.rcWork;
    parcelo.Kill();
    launcher.Kill();
    return frames;
  }

  static void ExpectInside(const RECT& frame, const RECT& area) {
    EXPECT_GE(frame.left, area.left);
    EXPECT_GE(frame.top, area.top);
    EXPECT_LE(frame.right, area.right);
    EXPECT_LE(frame.bottom, area.bottom);
  }

  testsupport::TempDir temp;
  const std::wstring dist = platform::FullPath(driver::BesideTestExecutable(L"..\\dist"));
  builder::Project project;
};

TEST_F(ScreenFit, DesignedPositionsAt96Dpi) {
  const Frames frames = FramesAt(96);
  EXPECT_EQ(frames.builder.left, 200);
  EXPECT_EQ(frames.builder.top, 110);
  EXPECT_EQ(frames.launcher.left, 192);
  EXPECT_EQ(frames.launcher.top, 114);
}

// Scaled by 1.5, both windows would run past the right edge of the 1024-pixel screen; their
// height still fits, so their top stays the designed one.
TEST_F(ScreenFit, InsideTheWorkAreaAt144Dpi) {
  const Frames frames = FramesAt(144);
  ASSERT_EQ(frames.workArea.right - frames.workArea.left, 1024) << "the 1024 x 768 test display";
  SCOPED_TRACE("builder");
  ExpectInside(frames.builder, frames.workArea);
  EXPECT_EQ(frames.builder.right, frames.workArea.right) << "moved in just as far as needed";
  EXPECT_EQ(frames.builder.top, 165);
  SCOPED_TRACE("launcher");
  ExpectInside(frames.launcher, frames.workArea);
  EXPECT_EQ(frames.launcher.right, frames.workArea.right);
  EXPECT_EQ(frames.launcher.top, 171);
}

}  // namespace
