#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace setup {

// The targets of the files that writers still hold, compared as the file system compares
// paths. A file must wait for one in flight whose target is its own, so that the later of
// two entries of one name (in any letter case) leaves its content, or a folder on its way,
// so that a file entry followed by entries below a folder of its name fails as it would in
// entry order.
class TargetsInFlight {
 public:
  // The form in which targets are compared: the full path as the system resolves it, in
  // capitals as the file system folds them.
  static std::wstring KeyOf(const std::wstring& target);

  // The entry in flight that the file of `key` must wait for; 0 when there is none.
  int64_t Blocking(const std::wstring& key);
  void Add(std::wstring key, int64_t entry);
  void Remove(const std::wstring& key);

 private:
  std::unordered_map<std::wstring, int64_t> entries_;
  std::wstring level_;  // reused, so that a look-up allocates nothing
};

}  // namespace setup
