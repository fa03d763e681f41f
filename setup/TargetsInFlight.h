#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace setup {

// The targets of the files that writers still hold, compared as the file system compares
// paths. A file must wait for one in flight whose target is its own, so that the later of
// two entries of one name (in any letter case) leaves its content, or a folder on its way,
// so that a file entry followed by entries below a folder of its name fails as it would in
// entry order. A name with a short level ("PROGRA~1") may stand for any long name in its
// folder, which its text cannot tell: such a file waits until nothing else is in flight, and
// everything else waits for it.
class TargetsInFlight {
 public:
  // The form in which targets are compared: the full path as the system resolves it, in
  // capitals as the file system folds them.
  static std::wstring KeyOf(const std::wstring& target);

  // Whether a relative name has a level of the 8.3 form whose base ends in a "~" and digits,
  // as the system makes short names.
  static bool HasShortLevel(std::wstring_view name);

  // The entry in flight that the file of `key` must wait for; 0 when there is none.
  // `shortName`: its name has a short level.
  int64_t Blocking(const std::wstring& key, bool shortName);
  void Add(std::wstring key, int64_t entry, bool shortName);
  void Remove(const std::wstring& key);

 private:
  std::unordered_map<std::wstring, int64_t> entries_;
  int64_t shortEntry_ = 0;  // the file of a short name in flight, alone
  std::wstring level_;      // reused, so that a look-up allocates nothing
};

}  // namespace setup
