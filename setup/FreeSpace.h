#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// Free bytes available to the user on a network share's root ("\\server\share\"); -1 when
// the system cannot tell.
int64_t ShareFree(const std::wstring& shareRoot);

// What the folder page's free-space line says about a folder text.
class FreeSpaceLine {
 public:
  using ShareQuery = std::function<int64_t(const std::wstring& shareRoot)>;
  explicit FreeSpaceLine(ShareQuery askShare = ShareFree) : askShare_(std::move(askShare)) {}

  // "Свободно на диске C: N байт" for a drive letter, "Свободно на диске \\server\share:
  // N байт" for a network folder, nothing (the line hidden) for any other text. Against an
  // unreachable server the system's answer takes a network time-out, so each share is asked
  // once, and only when its name is complete: a "\" follows it, or the text is no longer
  // being typed. Until then the line says "\" and -1, as for a network path that names no
  // drive.
  std::optional<std::wstring> TextFor(std::wstring_view folderText, bool typing);

 private:
  struct Share {
    std::wstring name;  // \\server\share
    int64_t freeBytes;
  };
  ShareQuery askShare_;
  std::vector<Share> shares_;
};

}  // namespace setup
