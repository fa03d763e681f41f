#include "builder/Project.h"

#include "package/Convert.h"

namespace builder {

int64_t TotalSize(std::span<const package::FileEntry> entries) {
  int64_t total = 0;
  for (const package::FileEntry& entry : entries) total += package::StrToInt(entry.sizeText);
  return total;
}

}  // namespace builder
