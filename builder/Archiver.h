#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "builder/Build.h"

namespace builder {

// Where the builder asks the registry for the archiver, replaceable so that window tests
// decide whether one is registered without touching the machine's registry.
class ArchiverRegistry {
 public:
  virtual ~ArchiverRegistry() = default;
  // The default value of HKLM\software\classes\winrar\shell\open\command, expanded when it
  // is REG_EXPAND_SZ; empty when the key has no default value; nothing when the key is
  // missing.
  virtual std::optional<std::wstring> OpenCommand() const = 0;
};

// The registry of this machine.
const ArchiverRegistry& SystemArchiverRegistry();

// What FindArchiver learns once, when the builder window is created.
struct ArchiverLocation {
  bool found = false;
  std::wstring path;  // full path of WinRAR.exe; empty when not found
};

ArchiverLocation FindArchiver(const ArchiverRegistry& registry = SystemArchiverRegistry());

// The warning of a tick of "SFX - RAR архив" where FindArchiver found nothing.
void WarnArchiverNotFound(DialogService& dialogs);

// The program path of an open command such as "C:\Program Files\WinRAR\WinRAR.exe" "%1".
std::wstring ArchiverPathFromCommand(std::wstring_view command);

// The archiver step of an archiver-mode build (BuildHost::runArchiver): writes setup.lst and
// setup.cmt, starts WinRAR.exe from the archiver's folder, waits for it to end through
// `progress`, checks that it made the archive and removes the working and loose package
// files. Returns the name of the archive made (ArchiveNames).
std::wstring RunArchiver(const ArchiverJob& job, ProgressDisplay& progress);

}  // namespace builder
