#pragma once

#include <cstdint>

// The stand-in's self-extracting archive: the extractor module, then the files end to end,
// the comment (the script, in the ANSI code page), the directory and the trailer:
//   [Default.SFX][file 1]...[file n][comment][entry 1]...[entry n][SfxTrailer]
// An entry is an SfxEntry followed by the bare file name in UTF-16.
namespace fakerar {

inline constexpr char kSfxMagic[8] = {'P', 'R', 'C', 'L', 'S', 'F', 'X', '1'};

#pragma pack(push, 1)
struct SfxEntry {
  uint64_t size;
  uint32_t nameLength;  // in UTF-16 units
};

struct SfxTrailer {
  uint64_t filesStart;
  uint64_t commentStart;
  uint64_t commentSize;
  uint64_t directoryStart;
  uint32_t fileCount;
  char magic[8];
};
#pragma pack(pop)

}  // namespace fakerar
