/*
 * Swaps entries in the import table of the running executable so that eight file calls pass
 * through recorder functions, which note the path and forward the call. kHooks ties each imported
 * name to its recorder and to the variable that keeps the system's address, and Patch walks the
 * imports and swaps the slots either way. The constructor empties the list before it patches, and
 * the destructor patches back. The list belongs to the process, not to the object, and a mutex
 * guards it because hooked calls may come from several threads.
 */
#include "tests/support/SystemPathRecorder.h"

#include <windows.h>

#include <cstring>
#include <mutex>

namespace testsupport {
namespace {

std::mutex recordLock;
std::vector<std::wstring> recorded;

// A null path is kept as an empty string, because building a std::wstring from null is undefined.
// The lock ends with this function, so it is not held while the system call runs.
void Record(const wchar_t* path) {
  std::lock_guard lock(recordLock);
  recorded.emplace_back(path ? path : L"");
}

// Patch(true) fills each pointer from the import slot just before the recorder goes in, so a
// recorder finds its target set. The pointers keep their values after unpatching, so a call still
// inside a recorder can finish.
decltype(&CreateFileW) originalCreateFile;
decltype(&CreateDirectoryW) originalCreateDirectory;
decltype(&GetFileAttributesW) originalGetFileAttributes;
decltype(&GetFileAttributesExW) originalGetFileAttributesEx;
decltype(&DeleteFileW) originalDeleteFile;
decltype(&MoveFileExW) originalMoveFileEx;
decltype(&FindFirstFileExW) originalFindFirstFileEx;
decltype(&GetDiskFreeSpaceExW) originalGetDiskFreeSpaceEx;

HANDLE WINAPI RecordCreateFile(LPCWSTR path, DWORD access, DWORD share,
                               LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                               HANDLE templateFile) {
  // Recorded before the call, so a path counts even when the call fails. Nothing runs after the
  // forwarded call, so its GetLastError reaches the caller unchanged.
  Record(path);
  return originalCreateFile(path, access, share, security, disposition, flags, templateFile);
}
BOOL WINAPI RecordCreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
  Record(path);
  return originalCreateDirectory(path, security);
}
DWORD WINAPI RecordGetFileAttributes(LPCWSTR path) {
  Record(path);
  return originalGetFileAttributes(path);
}
BOOL WINAPI RecordGetFileAttributesEx(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID data) {
  Record(path);
  return originalGetFileAttributesEx(path, level, data);
}
BOOL WINAPI RecordDeleteFile(LPCWSTR path) {
  Record(path);
  return originalDeleteFile(path);
}
BOOL WINAPI RecordMoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) {
  // A move adds two entries, source first. The target may be null for a delayed delete and then
  // shows as an empty string.
  Record(from);
  Record(to);
  return originalMoveFileEx(from, to, flags);
}
HANDLE WINAPI RecordFindFirstFileEx(LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data,
                                    FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags) {
  Record(pattern);
  return originalFindFirstFileEx(pattern, level, data, search, filter, flags);
}
BOOL WINAPI RecordGetDiskFreeSpaceEx(LPCWSTR path, PULARGE_INTEGER available, PULARGE_INTEGER total,
                                     PULARGE_INTEGER free) {
  Record(path);
  return originalGetDiskFreeSpaceEx(path, available, total, free);
}

struct Hook {
  const char* name;
  void* recorder;
  // The address of the typed pointer above, as void**, so that one loop can fill and read them
  // all.
  void** original;
};

const Hook kHooks[] = {
    {"CreateFileW", reinterpret_cast<void*>(&RecordCreateFile),
     reinterpret_cast<void**>(&originalCreateFile)},
    {"CreateDirectoryW", reinterpret_cast<void*>(&RecordCreateDirectory),
     reinterpret_cast<void**>(&originalCreateDirectory)},
    {"GetFileAttributesW", reinterpret_cast<void*>(&RecordGetFileAttributes),
     reinterpret_cast<void**>(&originalGetFileAttributes)},
    {"GetFileAttributesExW", reinterpret_cast<void*>(&RecordGetFileAttributesEx),
     reinterpret_cast<void**>(&originalGetFileAttributesEx)},
    {"DeleteFileW", reinterpret_cast<void*>(&RecordDeleteFile),
     reinterpret_cast<void**>(&originalDeleteFile)},
    {"MoveFileExW", reinterpret_cast<void*>(&RecordMoveFileEx),
     reinterpret_cast<void**>(&originalMoveFileEx)},
    {"FindFirstFileExW", reinterpret_cast<void*>(&RecordFindFirstFileEx),
     reinterpret_cast<void**>(&originalFindFirstFileEx)},
    {"GetDiskFreeSpaceExW", reinterpret_cast<void*>(&RecordGetDiskFreeSpaceEx),
     reinterpret_cast<void**>(&originalGetDiskFreeSpaceEx)},
};

// The page of an import slot may be read-only once the program is loaded, so it is made writable
// for this one store and then gets its former protection back.
void WriteSlot(void** slot, void* value) {
  DWORD old = 0;
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
  *slot = value;
  VirtualProtect(slot, sizeof *slot, old, &old);
}

// Points each hooked import of this executable at `recorders` (true) or back at the system.
void Patch(bool recorders) {
  // A null name gives the load address of the executable itself, so the imports of loaded DLLs
  // stay as they are. The offsets read below are relative to this base.
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // The descriptors have no count; an entry with a zero Name ends them.
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    // Two parallel arrays: this one still holds the names, while the loader has overwritten the
    // other with function addresses. They must advance together, since the same index means the
    // same function.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal carries no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char* name =
          reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
      for (const Hook& hook : kHooks) {
        if (strcmp(name, hook.name) != 0) continue;
        void** slot = reinterpret_cast<void**>(&slots->u1.Function);
        if (recorders) {
          // Without this check a second patch would save the recorder as its own original, and the
          // recorder would then call itself without end.
          if (*slot == hook.recorder) continue;
          *hook.original = *slot;
          WriteSlot(slot, hook.recorder);
        } else if (*slot == hook.recorder) {
          WriteSlot(slot, *hook.original);
        }
      }
    }
  }
}

}  // namespace

SystemPathRecorder::SystemPathRecorder() {
  {
    // Emptied before the hooks go in, so no path recorded by this object is lost.
    std::lock_guard lock(recordLock);
    recorded.clear();
  }
  Patch(true);
}

SystemPathRecorder::~SystemPathRecorder() {
  Patch(false);
}

std::vector<std::wstring> SystemPathRecorder::Paths() const {
  std::lock_guard lock(recordLock);
  return recorded;
}

}  // namespace testsupport
