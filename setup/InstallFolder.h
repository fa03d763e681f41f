#pragma once

#include <string>
#include <string_view>

#include "platform/Error.h"

namespace setup {

// A relative name of setup.ini that would lead outside the installation folder or name a
// device; the message names it.
class RefusedNameError : public platform::Error {
 public:
  explicit RefusedNameError(std::wstring_view name);
};

// Whether a relative name may be joined to the installation folder: not empty, no leading
// "\" or "/", no drive, and no level that is ".." or a device (CON, PRN, AUX, NUL, COM1 to
// COM9, LPT1 to LPT9, with or without an extension). "/" separates levels as "\" does.
bool IsAllowedRelativeName(std::wstring_view name);

// Whether a folder text names its folder in full: a drive letter, ":" and a separator, or a
// network share "\\server\share". A relative text would install below the current
// directory, which for a package started from a self-extracting archive is the temporary
// folder that the archive deletes when the launcher ends.
bool IsFullFolderPath(std::wstring_view folderText);

// The "\\server\share" that a folder text begins with; empty for a text that names no
// share, such as "\\server" alone or the "\\?\" and "\\.\" forms.
std::wstring_view ShareOf(std::wstring_view folderText);

// The folder an installation writes into, as the folder text names it.
class InstallFolder {
 public:
  explicit InstallFolder(std::wstring_view folderText);

  // The folder text, a "\" unless it ends in one, then the relative name; an empty name gives
  // the folder itself. Throws
  // RefusedNameError unless the name is allowed and the result, as the system resolves it,
  // lies below the folder.
  std::wstring TargetOf(std::wstring_view relativeName) const;

 private:
  std::wstring folder_;      // the folder text with its "\"
  std::wstring fullFolder_;  // the same resolved to a full path, ending in "\"
};

}  // namespace setup
