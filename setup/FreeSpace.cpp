/*
 * Builds the free-space line from a folder text, trying a drive letter first and a network share
 * second. A drive is asked on each call, while a share's answer stays in shares_ and is reused
 * whatever the letter case.
 */
#include "setup/FreeSpace.h"

#include <windows.h>

#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "platform/win32/SystemPath.h"
#include "setup/InstallFolder.h"

namespace setup {
namespace {

std::wstring LineText(std::wstring_view drive, int64_t freeBytes) {
  std::wstring text = L"Свободно на диске ";
  text += drive;
  text += L": ";
  text += platform::DecimalText(freeBytes);
  text += L" байт";
  return text;
}

}  // namespace

int64_t ShareFree(const std::wstring& shareRoot) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(platform::SystemPath(shareRoot).c_str(), &available, nullptr, nullptr))
    return -1;
  return static_cast<int64_t>(available.QuadPart);
}

std::optional<std::wstring> FreeSpaceLine::TextFor(std::wstring_view folderText, bool typing) {
  if (folderText.size() >= 2 && folderText[1] == L':') {
    wchar_t letter = folderText[0];
    // DiskFree gets the drive's number counted from A as 1: "c:" becomes C, code 67, and 67 - 64
    // is 3.
    if (letter >= L'a' && letter <= L'z') letter = static_cast<wchar_t>(letter - L'a' + L'A');
    return LineText(std::wstring_view(&letter, 1), platform::DiskFree(letter - 64));
  }
  const std::wstring_view share = ShareOf(folderText);
  if (share.empty()) return std::nullopt;
  for (const Share& known : shares_)
    if (platform::SameText(known.name, share)) return LineText(share, known.freeBytes);
  // Each key of "\\srv\data" would name a new share: "\\srv\d", "\\srv\da", ...
  if (typing && share.size() == folderText.size()) return LineText(L"\\", -1);
  // A -1 is kept as well, so an unreachable server costs one time-out.
  const int64_t freeBytes = askShare_(std::wstring(share) + L"\\");
  shares_.push_back({std::wstring(share), freeBytes});
  return LineText(share, freeBytes);
}

}  // namespace setup
