/*
 * Finds the roomiest drive by asking a replaceable query object, by default one shared instance
 * that forwards to the platform calls.
 */
#include "builder/Drives.h"

#include "platform/FileSystem.h"

namespace builder {
namespace {

class LocalDrives final : public DriveQueries {
 public:
  bool RootExists(int drive) const override { return platform::DriveRootExists(drive); }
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
    // Strictly greater: with 500 bytes on both 3 and 4, 3 stays, and -1 never beats the initial 0.
    if (free > best) {
      best = free;
      result = drive;
    }
  }
  return result;
}

}  // namespace builder
