#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace builder {

// Drive numbers run from 3 (C:) to 26 (Z:): drive n has the letter with character code 64 + n.
inline constexpr int kFirstDrive = 3;
inline constexpr int kLastDrive = 26;

// What the build asks of the drives, replaceable so that tests can give each its free space.
class DriveQueries {
 public:
  virtual ~DriveQueries() = default;
  // Whether the drive's root folder ("C:\") exists.
  virtual bool RootExists(int drive) const = 0;
  // Bytes available to the calling user; -1 when the drive cannot be asked.
  virtual int64_t FreeSpace(int drive) const = 0;
};

// The drives of this machine.
const DriveQueries& SystemDrives();

// The same for a build into `outputFolder`: on POSIX, where C: stands for every mounted file
// system and network mounts are not asked, the one that holds the folder is asked all the same.
class SystemDrivesFor final : public DriveQueries {
 public:
  explicit SystemDrivesFor(std::wstring outputFolder) : outputFolder_(std::move(outputFolder)) {}
  bool RootExists(int drive) const override;
  int64_t FreeSpace(int drive) const override;

 private:
  std::wstring outputFolder_;
};

// The drive with the most free space; ties go to the earlier letter, and C: when no drive
// reports more than 0 bytes, whether or not it exists.
int MostFreeDrive(const DriveQueries& drives = SystemDrives());

}  // namespace builder
