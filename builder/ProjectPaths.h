#pragma once

#include <string>

namespace builder {

// How a project file stores the paths of its project: relative to the file's own folder
// where they lie below it, so that a project moves with its folder; as they are otherwise.
class ProjectPaths {
 public:
  explicit ProjectPaths(const std::wstring& projectFile);

  // "." for the folder itself, ".\" for it with its "\", "bin\app.exe" below it.
  std::wstring Stored(const std::wstring& path) const;
  // A path as stored, full again; a path that is not a full one is taken below the folder.
  std::wstring Restored(const std::wstring& text) const;

 private:
  std::wstring folder_;  // full, without a "\" at its end unless it is a drive root
};

}  // namespace builder
