/*
 * Lists a folder in an order that ignores case, measures a file by opening it, and identifies a
 * folder by its place on disk. A listing is read whole, then sorted, then searched for names that
 * differ only in case, and only then handed to the callback. Failures come back as codes rather
 * than exceptions.
 */
#include "platform/FolderScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Text.h"
#include "platform/posix/NotAFile.h"
#include "platform/posix/PosixPath.h"

namespace platform {
namespace {

// Owns an open listing.
class Listing {
 public:
  explicit Listing(DIR* listing) : listing_(listing) {}
  // A copy would close the same DIR a second time.
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;
  ~Listing() {
    if (listing_ != nullptr) closedir(listing_);
  }
  DIR* Get() const { return listing_; }

 private:
  DIR* listing_;
};

bool IsDotName(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

struct Found {
  FolderEntry entry;
  // The name in upper case and in UTF-16 units, whose ordinal order is CompareText's: sorting
  // compares the keys as they stand, without folding each character again.
  std::u16string key;
};

std::u16string SortKey(std::wstring_view name) {
  std::u16string key;
  key.reserve(name.size());
  for (const wchar_t c : UpperCased(name)) {
    const auto code = static_cast<uint32_t>(c);
    if (code <= 0xFFFF) {
      key += static_cast<char16_t>(code);
    } else {
      // A surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD83D and 0xDE00. It thus sorts
      // before U+FF21, which the order of code points would put first.
      key += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      key += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return key;
}

}  // namespace

ErrorCode ListFolder(const std::wstring& folder,
                     const std::function<void(const FolderEntry& entry)>& found) {
  const std::string path = PosixPath(folder);
  Listing listing(opendir(path.c_str()));
  if (listing.Get() == nullptr) return static_cast<ErrorCode>(errno);
  const int at = dirfd(listing.Get());
  std::vector<Found> entries;
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno tells them apart. Calls
    // made for the previous entry may have left it set.
    errno = 0;
    const dirent* next = readdir(listing.Get());
    if (next == nullptr) {
      if (errno != 0) return static_cast<ErrorCode>(errno);
      break;
    }
    if (IsDotName(next->d_name)) continue;
    Found item;
    FolderEntry& entry = item.entry;
    entry.nameNotUtf8 = !FromUtf8(next->d_name, entry.name);
    if (entry.nameNotUtf8) entry.name = FromUtf8Lossy(next->d_name);
    struct stat status;
    // Looked up from the open folder itself, so a rename of its path meanwhile does no harm. When
    // this fails, the entry is still listed, with the fields below as FolderEntry starts them.
    if (fstatat(at, next->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.link = S_ISLNK(status.st_mode);
      entry.size = status.st_size;
      entry.folder = S_ISDIR(status.st_mode);
      entry.notAFile = NotAFile(status.st_mode);
      // A link to a folder is listed as the folder it leads to, one to a pipe as the pipe; a
      // broken one as a file.
      struct stat target;
      if (entry.link && fstatat(at, next->d_name, &target, 0) == 0) {
        entry.folder = S_ISDIR(target.st_mode);
        entry.notAFile = NotAFile(target.st_mode);
      }
    }
    item.key = SortKey(entry.name);
    entries.push_back(std::move(item));
  }
  // Names equal but for their case keep one order: their bytes'.
  std::sort(entries.begin(), entries.end(), [](const Found& a, const Found& b) {
    const int order = a.key.compare(b.key);
    return order != 0 ? order < 0 : a.entry.name < b.entry.name;
  });
  // Sorting has put equal keys side by side, so comparing neighbours is enough: of "README",
  // "Readme" and "readme", the first pair marks two and the second pair the third.
  for (size_t i = 1; i < entries.size(); ++i) {
    if (entries[i - 1].key != entries[i].key) continue;
    entries[i - 1].entry.caseTwin = true;
    entries[i].entry.caseTwin = true;
  }
  // Reached only after a complete reading, so a failure midway reports no entries at all.
  for (const Found& item : entries) found(item.entry);
  return 0;
}

bool MeasureFile(const std::wstring& path, int64_t& size, ErrorCode& error) {
  const std::string system = PosixPath(path);
  struct stat status;
  if (stat(system.c_str(), &status) != 0) {
    error = static_cast<ErrorCode>(errno);
    return false;
  }
  // Asked before the open, as opening a device can itself have an effect.
  error = S_ISDIR(status.st_mode) ? EISDIR : NotAFile(status.st_mode);
  if (error != 0) return false;
  // Without waiting, should it have become a pipe since.
  const int file = open(system.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    error = static_cast<ErrorCode>(errno);
    return false;
  }
  if (fstat(file, &status) != 0) {
    error = static_cast<ErrorCode>(errno);
  } else {
    // The path may lead elsewhere by now, so the kind is checked again on the descriptor, and the
    // size comes from that same file.
    error = S_ISDIR(status.st_mode) ? EISDIR : NotAFile(status.st_mode);
    size = status.st_size;
  }
  close(file);
  return error == 0;
}

std::optional<FolderId> IdentifyFolder(const std::wstring& path, ErrorCode& error) {
  struct stat status;
  if (stat(PosixPath(path).c_str(), &status) != 0) {
    error = static_cast<ErrorCode>(errno);
    return std::nullopt;
  }
  // Inode numbers repeat between file systems, so the device is needed too. As stat follows links,
  // a link and its target get the same identity.
  return FolderId{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

}  // namespace platform
