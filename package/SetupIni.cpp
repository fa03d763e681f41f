/*
 * Composes setup.ini from a package description: the main keys, the totals, the fonts of the two
 * text pages, then a name and a size for each entry. The keys of a section are written back to
 * back, because IniWriter starts a new header whenever the section name changes. The writer comes
 * back unsaved, leaving the caller to save it or take its bytes.
 */
#include "package/SetupIni.h"
#include "platform/Text.h"

namespace package {

namespace ini {
std::wstring FileNameKey(int32_t n) {
  return L"FileName" + platform::DecimalText(n);
}
std::wstring FileSizeKey(int32_t n) {
  return L"FileSize" + platform::DecimalText(n);
}
}  // namespace ini

namespace {

void WriteFont(IniWriter& writer, const wchar_t* section, const TextFont& font) {
  writer.WriteString(section, ini::kFontName, font.name);
  writer.WriteInteger(section, ini::kSize, font.size);
  writer.WriteInteger(section, ini::kColor, font.color);
}

}  // namespace

IniWriter ComposeSetupIni(const PackageDescription& description,
                          const std::function<void(int32_t n)>& entryWritten,
                          TextEncoding encoding) {
  IniWriter writer(encoding);
  writer.WriteString(ini::kMain, ini::kProgName, description.productName);
  writer.WriteString(ini::kMain, ini::kCompanyName, description.companyName);
  writer.WriteString(ini::kMain, ini::kDefaultPath, description.defaultPath);
  writer.WriteBool(ini::kMain, ini::kUseReadMe, description.useReadMe);
  writer.WriteBool(ini::kMain, ini::kUseLicense, description.useLicense);
  writer.WriteInteger(ini::kData, ini::kFileCount,
                      static_cast<int64_t>(description.entries.size()));
  writer.WriteInteger(ini::kData, ini::kFileSize, description.totalSize);
  WriteFont(writer, ini::kReadMe, description.readMeFont);
  WriteFont(writer, ini::kLicense, description.licenseFont);
  // Entries are numbered from 1, so the first gives FileName1 and FileSize1 and the last carries
  // the number stored as FileCount.
  int32_t n = 0;
  for (const FileEntry& entry : description.entries) {
    ++n;
    writer.WriteString(ini::kFiles, ini::FileNameKey(n), entry.relativeName);
    writer.WriteString(ini::kFiles, ini::FileSizeKey(n), entry.sizeText);
    // Calling an empty std::function would throw, so the callback may be left out.
    if (entryWritten) entryWritten(n);
  }
  return writer;
}

}  // namespace package
