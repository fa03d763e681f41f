#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Records every path that this executable hands to the system's file calls (CreateFileW,
// CreateDirectoryW, GetFileAttributesW and ...ExW, DeleteFileW, MoveFileExW, FindFirstFileExW,
// GetDiskFreeSpaceExW) while it lives: it points the executable's own import table at
// recorders that pass each call on. The platform layer is linked in statically, so this sees
// exactly what the layer hands over. One at a time.
class SystemPathRecorder {
 public:
  SystemPathRecorder();
  ~SystemPathRecorder();
  SystemPathRecorder(const SystemPathRecorder&) = delete;
  SystemPathRecorder& operator=(const SystemPathRecorder&) = delete;

  std::vector<std::wstring> Paths() const;
};

}  // namespace testsupport
