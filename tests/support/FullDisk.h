#pragma once

#include <optional>
#include <string>

namespace testsupport {

// The root ("T:\") of the drive of about 1 MB that scripts/test mounts for tests of a full
// disk, or nothing where mounting was not allowed (PARCELO_FULL_DISK unset). Tests that use
// it skip without it, write only into a TempDir of their own on it, and take
// RESOURCE_LOCK full_disk, since the suites run in parallel and share its room.
std::optional<std::wstring> FullDiskRoot();

// GTEST_SKIP() with this message where FullDiskRoot() is nothing.
inline constexpr const char* kNoFullDisk =
    "no full-disk drive: PARCELO_FULL_DISK is unset (scripts/test mounts one when it may)";

}  // namespace testsupport
