#include "tests/support/NoMemory.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool failing = false;

}  // namespace

// In a file of its own: inlined beside their callers, these would fail the build with
// mismatched-new-delete warnings.
void* operator new(std::size_t size) {
  if (!failing) {
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  }
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace testsupport {

NoMemory::NoMemory() {
  failing = true;
}

NoMemory::~NoMemory() {
  failing = false;
}

}  // namespace testsupport
