#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Where the parts of a one-file setup file begin, as file offsets.
struct OneFileLayout {
  uint64_t header = 0;  // the launcher's end
  uint64_t setupIni = 0;
  uint64_t readMe = 0;
  uint64_t license = 0;
  uint64_t data = 0;
  std::vector<uint64_t> entries;  // each entry of data.dat
  uint64_t end = 0;               // the package's end, before its padding
  uint64_t size = 0;              // the file's
};

// A launcher's bytes, read with others reading it too: parallel tests read the shipped one.
std::string ReadLauncher(const std::wstring& path);

// Writes `setupFile`: the bytes of `launcher`, then the folder package in `packageFolder`
// (setup.ini, the texts it holds, data.dat) as a one-file package of that format, with its
// entries' CRC32C from setup.ini's sizes: format 2 holds the folder package's ANSI texts in
// UTF-8, format 1 as they are. data.dat is streamed, so that a package of 1 GiB takes no more
// memory than a small one.
OneFileLayout MakeOneFileSetup(const std::wstring& launcher, const std::wstring& packageFolder,
                               const std::wstring& setupFile, uint32_t format = 2);

}  // namespace testsupport
