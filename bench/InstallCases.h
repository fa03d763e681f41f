#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "package/BlockCopy.h"
#include "package/SetupIni.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"

// Shared by the installation benchmarks: the package of a case, the tree it installs, and the
// bare cut of its data.dat that the installation is measured against.
namespace bench {

struct TreeStats {
  int64_t files = 0;
  int64_t bytes = 0;
};

// Walks the tree below `root`, deleting it when `remove` is set.
inline TreeStats Walk(const std::wstring& root, bool remove) {
  TreeStats stats;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((root + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = root + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        TreeStats inner = Walk(path, remove);
        stats.files += inner.files;
        stats.bytes += inner.bytes;
      } else {
        ++stats.files;
        stats.bytes += (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        if (remove) DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  if (remove) RemoveDirectoryW(root.c_str());
  return stats;
}

// setup.ini and data.dat of the case in `folder`, made once and kept like the sources.
inline void MakePackage(const std::wstring& folder, const bench::Sources& sources) {
  const std::wstring done = folder + L".complete";
  if (platform::FileExists(done)) return;
  platform::ForceDirectories(folder);
  package::PackageDescription description;
  description.productName = L"Бенчмарк";
  description.entries = sources.entries;
  description.totalSize = sources.totalBytes;
  package::ComposeSetupIni(description, nullptr).SaveTo(folder + L"\\" + package::kSetupIniName);
  auto data = platform::FileStream::Create(folder + L"\\" + package::kDataName);
  std::vector<std::byte> buffer(1 << 20);
  for (const package::FileEntry& entry : sources.entries) {
    auto source = platform::FileStream::OpenRead(package::SourcePath(entry));
    package::CopyWhole(source, data, buffer, nullptr);
  }
  platform::TryCreateEmptyFile(done);
}

// The folder part of `path`, created unless it is the one made last.
inline void MakeFolderOf(const std::wstring& path, std::wstring& lastFolder) {
  std::wstring folder = path.substr(0, path.rfind(L'\\'));
  if (folder == lastFolder) return;
  CreateDirectoryW(folder.c_str(), nullptr);
  lastFolder = folder;
}

inline double Baseline(const std::wstring& dataPath, const std::wstring& root,
                       const bench::Sources& sources) {
  bench::Stopwatch clock;
  HANDLE data = CreateFileW(dataPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  std::vector<char> buffer(package::kCopyBlockSize);
  CreateDirectoryW(root.c_str(), nullptr);
  std::wstring lastFolder = root;
  for (const package::FileEntry& entry : sources.entries) {
    const std::wstring target = root + L"\\" + entry.relativeName;
    MakeFolderOf(target, lastFolder);
    HANDLE file = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    for (int64_t left = std::stoll(entry.sizeText); left > 0;) {
      DWORD chunk = static_cast<DWORD>(std::min<int64_t>(left, package::kCopyBlockSize)), done = 0;
      ReadFile(data, buffer.data(), chunk, &done, nullptr);
      WriteFile(file, buffer.data(), chunk, &done, nullptr);
      left -= chunk;
    }
    CloseHandle(file);
  }
  CloseHandle(data);
  return clock.Seconds();
}

}  // namespace bench
