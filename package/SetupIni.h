#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "package/FileEntry.h"
#include "package/IniWriter.h"

namespace package {

// Sections, keys and the launcher's defaults of setup.ini.
namespace ini {
inline constexpr wchar_t kMain[] = L"Main";
inline constexpr wchar_t kProgName[] = L"ProgName";
inline constexpr wchar_t kCompanyName[] = L"CompanyName";
inline constexpr wchar_t kDefaultPath[] = L"DefaultPath";
inline constexpr wchar_t kUseReadMe[] = L"UseReadMe";
inline constexpr wchar_t kUseLicense[] = L"UseLicense";
inline constexpr wchar_t kData[] = L"Data";
inline constexpr wchar_t kFileCount[] = L"FileCount";
inline constexpr wchar_t kFileSize[] = L"FileSize";
inline constexpr wchar_t kReadMe[] = L"ReadMe";
inline constexpr wchar_t kLicense[] = L"License";
inline constexpr wchar_t kFontName[] = L"FontName";
inline constexpr wchar_t kSize[] = L"Size";
inline constexpr wchar_t kColor[] = L"Color";
inline constexpr wchar_t kFiles[] = L"Files";

inline constexpr wchar_t kDefaultFlag[] = L"0";
inline constexpr wchar_t kDefaultFileCount[] = L"0";
inline constexpr wchar_t kDefaultProgramSize[] = L"1";
inline constexpr wchar_t kDefaultFontName[] = L"Arial";
inline constexpr wchar_t kDefaultFontSize[] = L"16";
inline constexpr wchar_t kDefaultColor[] = L"0";
inline constexpr wchar_t kDefaultFileName[] = L"";
inline constexpr wchar_t kDefaultEntrySize[] = L"0";

std::wstring FileNameKey(int32_t n);  // FileName<n>
std::wstring FileSizeKey(int32_t n);  // FileSize<n>
}  // namespace ini

// The file names of a package.
inline constexpr wchar_t kSetupIniName[] = L"setup.ini";
inline constexpr wchar_t kDataName[] = L"data.dat";
inline constexpr wchar_t kReadMeName[] = L"ReadMe.txt";
inline constexpr wchar_t kLicenseName[] = L"License.txt";

// What setup.ini stores of a text page's font.
struct TextFont {
  std::wstring name = L"MS Sans Serif";
  int size = 8;                                      // points
  int32_t color = static_cast<int32_t>(0xFF000008);  // the window-text system colour
};

struct PackageDescription {
  std::wstring productName;
  std::wstring companyName;
  std::wstring defaultPath;
  bool useReadMe = false;
  bool useLicense = false;
  std::span<const FileEntry> entries;
  int64_t totalSize = 0;
  TextFont readMeFont;
  TextFont licenseFont;
};

// Every key of setup.ini in its order, in that encoding; `entryWritten(n)` follows the two keys
// of entry n.
IniWriter ComposeSetupIni(const PackageDescription& description,
                          const std::function<void(int32_t n)>& entryWritten,
                          TextEncoding encoding = TextEncoding::kAnsi);

}  // namespace package
