#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "builder/ProgressDisplay.h"
#include "package/FileEntry.h"

namespace builder {

// A one-file package as plain data (docs/one-file.md): the launcher's bytes, setup.ini and the
// texts in UTF-8 (format 2), and the entries whose sources make data.dat.
struct OneFileSources {
  std::span<const std::byte> launcher;
  std::string_view setupIni;
  std::optional<std::string_view> readMe;  // nullopt: no ReadMe.txt in the package
  std::optional<std::string_view> license;
  std::span<const package::FileEntry> entries;
};

// Why this launcher cannot start a one-file package, its file named by `path`: it is no PE
// image, or something follows its image (a signature, other bytes). Nothing when it can.
std::optional<std::wstring> OneFileLauncherProblem(std::span<const std::byte> launcher,
                                                   std::wstring_view path);

// Why a package whose data.dat has `dataSize` bytes cannot be one file; nothing when it can.
std::optional<std::wstring> OneFileSizeProblem(int64_t dataSize);

// Writes the setup file at `path`: the launcher, the header, setup.ini, the texts, data.dat
// (each entry's CRC32C taken as its bytes pass) and the padding. The file is written under a
// temporary name in the same folder and put in place once complete; a throw removes it and
// leaves `path` as it was. Progress as the folder build's data phase. Throws platform::Error
// for a part too large for the format (check OneFileSizeProblem first), the file errors, and
// SourceChangedError.
void WriteOneFile(const std::wstring& path, const OneFileSources& sources,
                  ProgressDisplay& progress);

}  // namespace builder
