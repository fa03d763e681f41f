/*
 * Gives tests their files: fresh temporary folders that vanish with their object, and helpers that
 * make, read, list and remove files and trees. TempDir builds a unique name, creates the folder
 * and hands it to RemoveTree on destruction. Enumeration goes straight to the Win32 find calls,
 * while whole files are read and written through platform::FileStream.
 */
#include "tests/support/TempDir.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

#include "platform/Error.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "tests/support/UnixLink.h"

namespace testsupport {

namespace {

std::wstring SystemTempFolder() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  return base;
}

}  // namespace

TempDir::TempDir() : TempDir(SystemTempFolder()) {}

TempDir::TempDir(std::wstring_view parent) {
  static std::atomic<int> counter{0};
  path_ = std::wstring(parent);
  // "T:\" stays as it is and "T:\x" gains a backslash. An empty parent gets none, which makes the
  // path relative to the current folder.
  if (!path_.empty() && path_.back() != L'\\') path_ += L'\\';
  // The process id separates suites running in parallel, the tick count separates runs that get
  // the same id, and the counter separates folders made by one process within a tick.
  path_ += L"parcelo-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(counter++);
  // When this throws, the destructor does not run, so nothing is removed.
  if (!platform::ForceDirectories(path_))
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  RemoveTree(path_);
}

std::wstring TempDir::operator/(std::wstring_view name) const {
  return path_ + L"\\" + std::wstring(name);
}

std::wstring LongPathBelow(const std::wstring& folder, size_t length) {
  std::wstring path = folder;
  // Each level adds 38 characters and ends in the next Cyrillic letter. From a folder of 40
  // characters and a length of 260, six levels give 268. A folder that is long enough already
  // comes back unchanged.
  for (wchar_t level = L'А'; path.size() < length; ++level)
    path += std::wstring(L"\\Папка с очень длинным именем уровня ") + level;
  return path;
}

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = data.cFileName;
      // These two entries are the folder itself and its parent; following them would recurse
      // without end or leave the tree.
      if (name == L"." || name == L"..") continue;
      std::wstring full = path + L"\\" + name;
      // Tested before the plain folder case, because a folder link has the directory attribute too
      // and would otherwise be descended into.
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveFolderLink(full);  // what it leads to is not ours to remove
      } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        // A read-only file cannot be deleted until that attribute is cleared.
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(find, &data));
    // Closed before the folder is removed, since an open search keeps its folder in use.
    FindClose(find);
  }
  RemoveDirectoryW(path.c_str());
}

void MakeLongFile(const std::wstring& path, int64_t size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw platform::FileCreateError(path, GetLastError());
  LARGE_INTEGER end;
  end.QuadPart = size;
  // Moves the file pointer past the end and makes that the end of the file; an existing file was
  // cut to nothing by CREATE_ALWAYS.
  const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  // Taken before CloseHandle, which may change it.
  const DWORD code = GetLastError();
  CloseHandle(file);
  if (!sized) throw platform::FileWriteError(path, code);
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::wstring> Tree(const std::wstring& root, const std::wstring& prefix) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((root + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      names.push_back(prefix + name + L"\\");
      // The prefix carries the relative path down: "b.txt" in folder "a" becomes "a\b.txt".
      auto inner = Tree(root + L"\\" + name, prefix + name + L"\\");
      names.insert(names.end(), inner.begin(), inner.end());
    } else {
      names.push_back(prefix + name);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  // Sorts by character code over whole relative names, so "a-b" comes before "a\" and its content.
  std::sort(names.begin(), names.end());
  return names;
}

bool IsEmptyFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool empty = true;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") empty = false;
  } while (empty && FindNextFileW(search, &found));
  FindClose(search);
  return empty;
}

void WriteFile(const std::wstring& path, std::string_view bytes) {
  // A path without a backslash makes no folder.
  size_t cut = path.find_last_of(L'\\');
  if (cut != std::wstring::npos) platform::ForceDirectories(path.substr(0, cut));
  auto file = platform::FileStream::Create(path);
  file.WriteBuffer(bytes.data(), bytes.size());
}

std::string ReadFile(const std::wstring& path) {
  // Shared: parallel tests read the shipped programs at the same time.
  auto file = platform::FileStream::OpenRead(path, platform::Sharing::ShareRead);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

std::wstring ReadWideFile(const std::wstring& path) {
  const std::string bytes = ReadFile(path);
  // Whole characters only: 7 bytes give 3, and the odd byte is dropped. A byte-order mark would
  // stay in the text.
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  return text;
}

// 0x1234 in 2 bytes at offset 4 puts 0x34 at 4 and 0x12 at 5. The bytes must exist already: at()
// throws past the end. `size` may be at most 8, the width of the value.
void PutLittleEndian(std::string& bytes, uint64_t offset, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.at(offset + i) = static_cast<char>(value >> (8 * i));
}

std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // A linear congruential generator on wrapping unsigned arithmetic. The same seed gives the same
  // bytes, and a shorter pattern is the start of a longer one. The odd multiplier gives different
  // seeds different starting states.
  unsigned state = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    // The top byte is used because the low bits of such a generator repeat after a short period.
    bytes[i] = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace testsupport
