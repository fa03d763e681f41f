#pragma once

#include <string>

namespace package {

// One file of a package.
struct FileEntry {
  std::wstring relativeName;  // below the installation folder, sub-folders separated by "\"
  std::wstring sourceFolder;  // where the builder reads it from
  std::wstring sizeText;      // its length in bytes, as decimal text of a signed 32-bit integer

  bool operator==(const FileEntry&) const = default;
};

// The file on the author's machine: the source folder, a "\" unless it ends in one, the name.
std::wstring SourcePath(const FileEntry& entry);

}  // namespace package
