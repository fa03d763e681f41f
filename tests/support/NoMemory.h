#pragma once

namespace testsupport {

// While one lives, every allocation of this thread through operator new fails with
// std::bad_alloc, as when memory has run out. Only for an executable that links
// NoMemory.cpp, which replaces the global operator new.
class NoMemory {
 public:
  NoMemory();
  ~NoMemory();
  NoMemory(const NoMemory&) = delete;
  NoMemory& operator=(const NoMemory&) = delete;
};

}  // namespace testsupport
