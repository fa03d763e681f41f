/*
 * Chooses who writes the files: a pool of threads where there are several processors, otherwise
 * ImmediateWriters. A pool that could start no thread is destroyed here and replaced in the same
 * way.
 */
#include "setup/WriterFactory.h"

#include <windows.h>

#include <algorithm>

#include "setup/ImmediateWriters.h"
#include "setup/WriterPool.h"

namespace setup {

int Processors() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  return static_cast<int>(system.dwNumberOfProcessors);
}

std::unique_ptr<FileWriters> MakeFileWriters(InstallView& view) {
  const int threads = std::min(kMostWriters, Processors());
  if (threads > 1) {
    auto pool = std::make_unique<WriterPool>(view, PoolLimits(threads));
    // Without threads of its own, the pool could write nothing.
    if (pool->Threads() > 0) return pool;
  }
  return std::make_unique<ImmediateWriters>();
}

}  // namespace setup
