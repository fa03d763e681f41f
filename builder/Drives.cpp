#include "builder/Drives.h"

#include <windows.h>

#include <string>

#include "platform/FileSystem.h"

namespace builder {
namespace {

class LocalDrives final : public DriveQueries {
 public:
  bool RootExists(int drive) const override {
    const std::wstring root{static_cast<wchar_t>(L'@' + drive), L':', L'\\'};
    // An empty card reader or disc drive would otherwise ask the user to insert a disk.
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &oldMode);
    const bool exists = platform::DirectoryExists(root);
    SetThreadErrorMode(oldMode, nullptr);
    return exists;
  }
  int64_t FreeSpace(int drive) const override { return platform::DiskFree(drive); }
};

}  // namespace

const DriveQueries& SystemDrives() {
  static const LocalDrives drives;
  return drives;
}

int MostFreeDrive(const DriveQueries& drives) {
  int64_t best = 0;
  int result = kFirstDrive;
  for (int drive = kFirstDrive; drive <= kLastDrive; ++drive) {
    if (!drives.RootExists(drive)) continue;
    const int64_t free = drives.FreeSpace(drive);
    if (free > best) {
      best = free;
      result = drive;
    }
  }
  return result;
}

}  // namespace builder
