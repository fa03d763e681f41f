#pragma once

#include <memory>

#include "setup/FileWriters.h"

namespace setup {

class InstallView;

// The processors of this machine, which the writer threads follow.
int Processors();

// Writer threads, min(4, processors), which wait through `view`; on one processor, or when
// no thread can be started, the calling thread itself.
std::unique_ptr<FileWriters> MakeFileWriters(InstallView& view);

}  // namespace setup
