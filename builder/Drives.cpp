#include "builder/Drives.h"

#include "platform/FileSystem.h"

namespace builder {

bool SystemDrivesFor::RootExists(int drive) const {
  return platform::DriveRootExists(drive);
}

int64_t SystemDrivesFor::FreeSpace(int drive) const {
  return platform::DiskFree(drive, outputFolder_);
}

const DriveQueries& SystemDrives() {
  static const SystemDrivesFor drives({});
  return drives;
}

int MostFreeDrive(const DriveQueries& drives) {
  int64_t best = 0;
  int result = kFirstDrive;
  for (int drive = kFirstDrive; drive <= kLastDrive; ++drive) {
    if (!drives.RootExists(drive)) continue;
    const int64_t free = drives.FreeSpace(drive);
    // Strictly greater: with 500 bytes on both 3 and 4, 3 stays, and -1 never beats the initial 0.
    if (free > best) {
      best = free;
      result = drive;
    }
  }
  return result;
}

}  // namespace builder
