#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "builder/ProgressDisplay.h"
#include "builder/Project.h"
#include "package/IniWriter.h"
#include "platform/Stream.h"

namespace builder {

// The parts that a folder package and a one-file package hold alike, made by one code so
// that they stay byte for byte the same.

// setup.ini of the project in that encoding, with the progress of its entries on the total
// bar.
package::IniWriter ComposeProjectIni(const Project& project, int64_t totalSize,
                                     ProgressDisplay& progress,
                                     package::TextEncoding encoding = package::TextEncoding::kAnsi);

// Appends every entry's source to `data` in blocks through `buffer` (at least one block),
// with the phase, the file name and both bars on `progress`; `entryCopied` follows each entry.
// Throws SourceChangedError for a source whose length is not its listed size.
void CopyPayload(std::span<const package::FileEntry> entries, int64_t totalSize,
                 platform::Stream& data, std::span<std::byte> buffer, ProgressDisplay& progress,
                 const std::function<void()>& entryCopied = nullptr);

}  // namespace builder
