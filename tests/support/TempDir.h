#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with all its content.
class TempDir {
 public:
  TempDir();
  // The same under another folder, such as the root of the full-disk drive.
  explicit TempDir(std::wstring_view parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::wstring& Path() const { return path_; }
  // Path() + "\" + name
  std::wstring operator/(std::wstring_view name) const;

 private:
  std::wstring path_;
};

// A path below `folder` of at least `length` characters, through levels of long Cyrillic
// names; nothing is made on the disk.
std::wstring LongPathBelow(const std::wstring& folder, size_t length);

// Writes bytes into a new file, creating missing folders.
void WriteFile(const std::wstring& path, std::string_view bytes);
std::string ReadFile(const std::wstring& path);
// A file of UTF-16 text, as a program writes its wide strings.
std::wstring ReadWideFile(const std::wstring& path);
// A file of `size` bytes that takes no room: its length is set, nothing written.
void MakeLongFile(const std::wstring& path, int64_t size);
// `size` bytes of a pattern that differs from block to block.
std::string Pattern(size_t size, unsigned seed = 1);
// Sets the `size` bytes at `offset` to `value`, lowest byte first, as PE and one-file headers
// store their fields.
void PutLittleEndian(std::string& bytes, uint64_t offset, uint64_t value, int size);
// Folder links in it are removed, not followed.
void RemoveTree(const std::wstring& path);
// The names of the files (not folders) in a folder, sorted; none when it does not exist.
std::vector<std::wstring> FilesIn(const std::wstring& folder);
// Every file and folder below `root`, as relative names, sorted; folders end in "\".
std::vector<std::wstring> Tree(const std::wstring& root, const std::wstring& prefix = L"");
// True also when the folder does not exist.
bool IsEmptyFolder(const std::wstring& folder);

}  // namespace testsupport
