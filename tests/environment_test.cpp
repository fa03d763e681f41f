// What the window tests rely on in the Wine prefix that scripts/test prepares.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/TestDrives.h"

using namespace testsupport;

TEST(EnvironmentTest, MsSansSerifExistsInTheRussianCharacterSet) {
  // Wine answers any face name with some font: only the face it really chose tells.
  HDC screen = GetDC(nullptr);
  // A negative height asks for the height of the characters without internal leading. At 96 dots
  // per inch 8 points give MulDiv(8, 96, 72) = 11, so -11 is passed.
  HFONT font = CreateFontW(-MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL,
                           FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Sans Serif");
  HGDIOBJ old = SelectObject(screen, font);
  wchar_t face[LF_FACESIZE];
  GetTextFaceW(screen, LF_FACESIZE, face);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  // Face and metrics are read while the font is selected. The old font goes back first, because a
  // font still selected into a device context must not be deleted.
  SelectObject(screen, old);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  EXPECT_STREQ(face, L"MS Sans Serif") << "is fonts-wine installed?";
  EXPECT_EQ(metrics.tmCharSet, RUSSIAN_CHARSET);
}

TEST(EnvironmentTest, FullDiskDriveRunsOutOfRoom) {
  std::optional<std::wstring> root = FullDiskRoot();
  if (!root) GTEST_SKIP() << kNoFullDisk;
  ULARGE_INTEGER total{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(root->c_str(), nullptr, &total, nullptr));
  // At most 1 MiB in all, so the 2 MiB block below cannot fit.
  EXPECT_LE(total.QuadPart, 1u << 20);

  TempDir dir(*root);
  HANDLE file = CreateFileW((dir / L"big").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Wine stores what fits and reports success with a short count; the next write fails.
  const std::string block = Pattern(2 << 20);
  size_t stored = 0;
  DWORD error = 0;
  // Each pass goes on from the bytes already stored, so a short count leads to one more write, and
  // that one has to fail. The error is taken at once, before CloseHandle can change it.
  while (stored < block.size()) {
    DWORD written = 0;
    // The leading :: picks the Win32 function; the plain name also finds the test helper, which
    // the share test below uses.
    if (!::WriteFile(file, block.data() + stored, static_cast<DWORD>(block.size() - stored),
                     &written, nullptr)) {
      error = GetLastError();
      break;
    }
    stored += written;
  }
  CloseHandle(file);
  EXPECT_LT(stored, block.size());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_DISK_FULL));
}

TEST(EnvironmentTest, NetworkShareServesFiles) {
  std::optional<std::wstring> root = NetworkShareRoot();
  if (!root) GTEST_SKIP() << "PARCELO_UNC_SHARE is unset: not run by scripts/test";
  ULARGE_INTEGER available{};
  EXPECT_TRUE(GetDiskFreeSpaceExW(root->c_str(), &available, nullptr, nullptr));
  EXPECT_GT(available.QuadPart, 0u);
  TempDir dir(*root);
  WriteFile(dir / L"файл.txt", "share");
  EXPECT_EQ(ReadFile(dir / L"файл.txt"), "share");
}
