#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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

// The one copy buffer of a build: several payload blocks, and the launcher in one piece.
inline constexpr size_t kCopyBufferSize = 1000000;

// Appends every entry's source to `data` through `buffer` (at least one block): an entry of
// more than one block in blocks, and those of one piece gathered in the buffer's free room,
// which goes out in one write once the next does not fit, since a write of each small file
// costs more than its bytes. The phase, the file name and both bars go to `progress`. With
// `entryCrcs`, each entry's CRC32C is appended to it, taken as its bytes pass the buffer.
// Throws SourceChangedError for a source whose length is not its listed size.
void CopyPayload(std::span<const package::FileEntry> entries, int64_t totalSize,
                 platform::Stream& data, std::span<std::byte> buffer, ProgressDisplay& progress,
                 std::vector<uint32_t>* entryCrcs = nullptr);

}  // namespace builder
