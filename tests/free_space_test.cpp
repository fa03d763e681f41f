#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "setup/FreeSpace.h"
#include "setup/InstallFolder.h"

namespace {

TEST(FreeSpaceLine, DriveLettersInBothCases) {
  setup::FreeSpaceLine line;
  for (const wchar_t* text : {L"C:\\Program Files\\X", L"c:\\games", L"c:", L"C:relative"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    std::optional<std::wstring> shown = line.TextFor(text, true);
    ASSERT_TRUE(shown.has_value());
    const std::wstring prefix = L"Свободно на диске C: ";
    ASSERT_EQ(shown->substr(0, prefix.size()), prefix);
    ASSERT_TRUE(shown->ends_with(L" байт"));
    // Other tests write meanwhile: the figure is the drive's, not an exact one.
    const int64_t shownBytes = std::stoll(shown->substr(prefix.size()));
    EXPECT_GT(shownBytes, 0);
  }
}

TEST(FreeSpaceLine, DriveThatDoesNotExistShowsMinusOne) {
  int missing = 26;
  while (missing > 3 && platform::DriveRootExists(missing)) --missing;
  ASSERT_GT(missing, 3) << "every drive letter is taken";
  const wchar_t letter = static_cast<wchar_t>(L'a' + missing - 1);
  setup::FreeSpaceLine line;
  const std::wstring text = std::wstring(1, letter) + L":\\games";
  EXPECT_EQ(
      line.TextFor(text, false),
      L"Свободно на диске " + std::wstring(1, static_cast<wchar_t>(letter - 32)) + L": -1 байт");
  // Not a letter: the drive number the character gives names no drive.
  EXPECT_EQ(line.TextFor(L"1:\\x", true), L"Свободно на диске 1: -1 байт");
}

TEST(FreeSpaceLine, TextsThatNameNoDriveHideTheLine) {
  setup::FreeSpaceLine line([](const std::wstring& root) -> int64_t {
    ADD_FAILURE() << "asked about " << testing::PrintToString(root);
    return -1;
  });
  for (const wchar_t* text : {L"", L"Prog", L"Prog\\Sub", L"\\Games", L"\\\\", L"\\\\server",
                              L"\\\\server\\", L"\\\\?\\C:\\Games", L"\\\\.\\PhysicalDrive0",
                              L"\\\\?\\UNC\\server\\share", L"\\\\\\share"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    EXPECT_FALSE(line.TextFor(text, true).has_value());
    EXPECT_FALSE(line.TextFor(text, false).has_value());
  }
}

// Against an unreachable server each question waits out a network time-out, and each key of
// a share's name names another share: typing must not ask at every key.
TEST(FreeSpaceLine, AShareIsAskedOnceWhenItsNameIsComplete) {
  std::vector<std::wstring> asked;
  setup::FreeSpaceLine line([&](const std::wstring& root) -> int64_t {
    asked.push_back(root);
    return root == L"\\\\srv\\data\\" ? 5000 : -1;
  });
  const std::wstring typed = L"\\\\srv\\data\\Games\\X";
  std::vector<std::optional<std::wstring>> shown;
  for (size_t length = 1; length <= typed.size(); ++length)
    shown.push_back(line.TextFor(typed.substr(0, length), true));
  EXPECT_EQ(asked, std::vector<std::wstring>{L"\\\\srv\\data\\"});
  EXPECT_FALSE(shown[5].has_value()) << "\\\\srv\\ alone";
  for (size_t i = 6; i <= 9; ++i)  // \\srv\d to \\srv\data
    EXPECT_EQ(shown[i], L"Свободно на диске \\: -1 байт") << i;
  for (size_t i = 10; i < shown.size(); ++i)
    EXPECT_EQ(shown[i], L"Свободно на диске \\\\srv\\data: 5000 байт") << i;

  // A known share answers at once, in any letter case, typed or not.
  EXPECT_EQ(line.TextFor(L"\\\\SRV\\Data", true), L"Свободно на диске \\\\SRV\\Data: 5000 байт");
  // No longer typed (chosen in the browser, or the edit left): complete as it stands.
  EXPECT_EQ(line.TextFor(L"\\\\srv\\dat", false), L"Свободно на диске \\\\srv\\dat: -1 байт");
  EXPECT_EQ(line.TextFor(L"\\\\srv\\dat", true), L"Свободно на диске \\\\srv\\dat: -1 байт");
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"\\\\srv\\data\\", L"\\\\srv\\dat\\"}));
}

TEST(FolderText, OnlyFullPathsAreInstallFolders) {
  for (const wchar_t* text :
       {L"C:\\", L"C:\\Games", L"d:/games", L"\\\\server\\share", L"\\\\server\\share\\Games\\"})
    EXPECT_TRUE(setup::IsFullFolderPath(text)) << testing::PrintToString(std::wstring(text));
  for (const wchar_t* text : {L"", L"Prog", L"Prog\\Sub", L".\\Prog", L"..\\Prog", L"C:",
                              L"C:Games", L"\\Games", L"/Games", L"\\\\server", L"\\\\server\\",
                              L"\\\\?\\C:\\Games", L"\\\\.\\C:\\Games", L"1:\\Games"})
    EXPECT_FALSE(setup::IsFullFolderPath(text)) << testing::PrintToString(std::wstring(text));
}

}  // namespace
