#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// A program of the stand-in archiver's build folder: WinRAR.exe, Default.SFX, record-run.exe.
std::wstring FakeRarFile(std::wstring_view name);
// Copies WinRAR.exe and its Default.SFX into the folder, creating it, as an installed archiver.
void InstallFakeRar(const std::wstring& folder);

}  // namespace testsupport
