/*
 * Joins an entry's source folder and relative name into one path.
 */
#include "package/FileEntry.h"

#include "platform/FileSystem.h"

namespace package {

std::wstring SourcePath(const FileEntry& entry) {
  return platform::IncludeTrailingBackslash(entry.sourceFolder) + entry.relativeName;
}

}  // namespace package
