// Every program in dist/ carries the version of Version.h in its version resource, and no link
// time, so that two builds of one commit give the same bytes; the launcher stays small; the
// console build and the launcher import only Known DLLs.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Version.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDriver.h"

namespace {

struct VersionInfo {
  VS_FIXEDFILEINFO fixed{};
  std::wstring fileVersion;
  std::wstring productVersion;
};

VersionInfo ReadVersionInfo(const std::wstring& path) {
  DWORD ignored = 0;
  std::vector<char> block(GetFileVersionInfoSizeW(path.c_str(), &ignored));
  VersionInfo info;
  if (block.empty() || !GetFileVersionInfoW(path.c_str(), 0, block.size(), block.data())) {
    ADD_FAILURE() << "no version resource in " << testing::PrintToString(path);
    return info;
  }
  void* value = nullptr;
  UINT size = 0;
  if (VerQueryValueW(block.data(), L"\\", &value, &size)) {
    info.fixed = *static_cast<VS_FIXEDFILEINFO*>(value);
  }
  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &size) ||
      size < 4) {
    return info;
  }
  wchar_t prefix[40];
  swprintf(prefix, 40, L"\\StringFileInfo\\%04x%04x\\", translation->language,
           translation->codePage);
  const auto text = [&](const wchar_t* name) {
    wchar_t* found = nullptr;
    return VerQueryValueW(block.data(), (prefix + std::wstring(name)).c_str(),
                          reinterpret_cast<void**>(&found), &size)
               ? std::wstring(found)
               : std::wstring();
  };
  info.fileVersion = text(L"FileVersion");
  info.productVersion = text(L"ProductVersion");
  return info;
}

// The link time in the PE header.
DWORD LinkTime(const std::wstring& path) {
  const std::string image = testsupport::ReadFile(path);
  IMAGE_DOS_HEADER dos;
  IMAGE_NT_HEADERS64 nt;
  if (image.size() < sizeof dos) return ~DWORD{0};
  memcpy(&dos, image.data(), sizeof dos);
  if (dos.e_lfanew < 0 || image.size() < dos.e_lfanew + sizeof nt) return ~DWORD{0};
  memcpy(&nt, image.data() + dos.e_lfanew, sizeof nt);
  return nt.FileHeader.TimeDateStamp;
}

// The DLLs named by the import table, in lower case; an image that cannot be read names "?".
std::set<std::string> ImportedDlls(const std::wstring& path) {
  // Other tests may be running the program meanwhile.
  auto file = platform::FileStream::OpenRead(path, platform::Sharing::ShareRead);
  std::string image(static_cast<size_t>(file.Size()), '\0');
  file.ReadBuffer(image.data(), image.size());
  const auto read = [&](size_t offset, void* to, size_t size) {
    if (offset > image.size() || image.size() - offset < size) return false;
    memcpy(to, image.data() + offset, size);
    return true;
  };
  IMAGE_DOS_HEADER dos;
  IMAGE_NT_HEADERS64 nt;
  if (!read(0, &dos, sizeof dos) || dos.e_lfanew < 0 ||
      !read(static_cast<size_t>(dos.e_lfanew), &nt, sizeof nt))
    return {"?"};
  const size_t sections = static_cast<size_t>(dos.e_lfanew) +
                          offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                          nt.FileHeader.SizeOfOptionalHeader;
  // Where an address of the loaded image lies in the file.
  const auto fileOffset = [&](DWORD rva) -> size_t {
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
      IMAGE_SECTION_HEADER section;
      if (!read(sections + i * sizeof section, &section, sizeof section)) break;
      if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.SizeOfRawData)
        return section.PointerToRawData + (rva - section.VirtualAddress);
    }
    return image.size();
  };
  std::set<std::string> dlls;
  const DWORD table = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  for (size_t at = fileOffset(table);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    IMAGE_IMPORT_DESCRIPTOR entry;
    if (!read(at, &entry, sizeof entry)) return {"?"};
    if (entry.Name == 0) break;
    const size_t name = fileOffset(entry.Name);
    if (name >= image.size()) return {"?"};
    std::string dll = image.c_str() + name;
    std::ranges::transform(dll, dll.begin(), [](unsigned char c) { return std::tolower(c); });
    dlls.insert(dll);
  }
  return dlls;
}

class ShippedPrograms : public ::testing::Test {
 protected:
  ShippedPrograms() {
    for (const std::wstring& name : testsupport::FilesIn(dist)) {
      if (name.ends_with(L".exe") || name.ends_with(L".dat")) programs.push_back(name);
    }
  }
  const std::wstring dist = platform::FullPath(testsupport::BesideTestExecutable(L"..\\dist"));
  std::vector<std::wstring> programs;
};

TEST_F(ShippedPrograms, CarryNoLinkTime) {
  ASSERT_GE(programs.size(), 2u);
  for (const std::wstring& program : programs) {
    EXPECT_EQ(LinkTime(dist + L"\\" + program), 0u) << testing::PrintToString(program);
  }
}

TEST_F(ShippedPrograms, CarryTheVersion) {
  ASSERT_GE(programs.size(), 2u);

  const WORD numbers[] = {PARCELO_VERSION_NUMBERS};
  for (const std::wstring& program : programs) {
    SCOPED_TRACE(testing::PrintToString(program));
    const VersionInfo info = ReadVersionInfo(dist + L"\\" + program);
    for (DWORD version : {info.fixed.dwFileVersionMS, info.fixed.dwProductVersionMS}) {
      EXPECT_EQ(HIWORD(version), numbers[0]);
      EXPECT_EQ(LOWORD(version), numbers[1]);
    }
    for (DWORD version : {info.fixed.dwFileVersionLS, info.fixed.dwProductVersionLS}) {
      EXPECT_EQ(HIWORD(version), numbers[2]);
    }
    EXPECT_EQ(info.fileVersion, L"" PARCELO_FILE_VERSION);
    EXPECT_EQ(info.productVersion, L"" PARCELO_VERSION);
  }
}

// Wine does not act on it, so the manifest's text is what can be checked.
TEST_F(ShippedPrograms, DeclareLongPathAwareness) {
  ASSERT_GE(programs.size(), 3u);
  for (const std::wstring& program : programs) {
    SCOPED_TRACE(testing::PrintToString(program));
    HMODULE module = LoadLibraryExW((dist + L"\\" + program).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(found, nullptr) << "no manifest";
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, found))),
                               SizeofResource(module, found));
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                            "WindowsSettings\">true</longPathAware>"),
              std::string::npos);
    FreeLibrary(module);
  }
}

// The launcher travels inside every package.
TEST_F(ShippedPrograms, LauncherStaysWithinItsBudget) {
  const std::string launcher = testsupport::ReadFile(dist + L"\\Parcelo.dat");
  ASSERT_FALSE(launcher.empty());
  EXPECT_LE(launcher.size(), size_t{256} * 1024);
}

// What a program imports is loaded before its first instruction: Known DLLs only, which come
// from System32 wherever the program lies, and for the console build none that needs a
// desktop. The shell, COM and the controls are loaded on first use (delay-import.sh).
TEST_F(ShippedPrograms, ImportOnlyKnownDlls) {
  const struct {
    const wchar_t* program;
    std::set<std::string> dlls;
  } cases[] = {
      {L"parcelo-build.exe", {"advapi32.dll", "kernel32.dll", "msvcrt.dll"}},
      {L"Parcelo.dat", {"advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "user32.dll"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ImportedDlls(dist + L"\\" + c.program), c.dlls)
        << testing::PrintToString(std::wstring(c.program));
  }
}

}  // namespace
