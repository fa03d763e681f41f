#pragma once

#include <optional>
#include <string>

// Drives that scripts/test prepares in the Wine prefix for the tests.
namespace testsupport {

// The root ("T:\") of a drive of 1 MB for tests of a full disk, or nothing where mounting was
// not allowed (PARCELO_FULL_DISK unset). Tests that use it skip without it (kNoFullDisk),
// write only into a TempDir of their own on it, and take RESOURCE_LOCK full_disk, since the
// suites run in parallel and share its room.
std::optional<std::wstring> FullDiskRoot();
inline constexpr const char* kNoFullDisk =
    "no full-disk drive: PARCELO_FULL_DISK is unset (scripts/test mounts one when it may)";

// The root of a network share ("\\parcelo\share\", from PARCELO_UNC_SHARE), a folder of the
// prefix that Wine serves as \\parcelo\share; nothing outside scripts/test.
std::optional<std::wstring> NetworkShareRoot();

}  // namespace testsupport
