#include "package/IniReader.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "package/AnsiText.h"
#include "platform/Text.h"

namespace package {
namespace {

// The profile functions take more for blanks around names and values than our own texts do:
// tab to carriage return, the end-of-file mark and the blank.
constexpr std::wstring_view kProfileBlanks = L"\t\n\v\f\r\x1a ";

std::wstring_view Trim(std::wstring_view text) {
  return platform::Trimmed(text, kProfileBlanks);
}

// Lower case, as the profile functions compare names: the file system's capitals of
// platform::UpperCased do not join quite the same names.
std::wstring Folded(std::wstring_view text) {
  return platform::LowerCased(text);
}

// What the profile functions copy into the caller's buffer of kMaxValueLength + 1
// characters: one pair of enclosing quotes removed, unless the cut took the closing one.
std::wstring CopyEntry(std::wstring_view value) {
  value = value.substr(0, value.find(L'\0'));
  const size_t bufferSize = IniReader::kMaxValueLength + 1;
  bool quoted =
      value.size() > 1 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0];
  if (quoted) value.remove_prefix(1);
  std::wstring result(value.substr(0, Utf16Prefix(value, bufferSize - 1)));
  // Whether the closing quote came into the buffer, counted in UTF-16 units as Windows counts.
  const bool whole = Utf16Prefix(value, bufferSize) == value.size();
  if (quoted && whole && !result.empty()) result.pop_back();
  return result;
}

}  // namespace

// The decoded file: its text, and for the first section of each name the first key of
// each name, found through case-folded names.
struct IniReader::Content {
  struct Value {
    size_t start = 0;
    size_t length = 0;
    bool present = false;  // a line without "=" names a key that has no value
  };
  using Keys = std::unordered_map<std::wstring_view, Value>;

  std::wstring text;
  std::wstring folded;
  std::unordered_map<std::wstring_view, Keys> sections;
  bool unreadable = false;  // exists, but could not be opened

  void Parse();
  static std::wstring Decode(const std::string& bytes, TextEncoding encoding);
};

std::wstring IniReader::Content::Decode(const std::string& bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8) return FromUtf8(bytes);
  // The profile functions ask IsTextUnicode for its signature tests alone: UTF-16 is a file
  // that begins with the byte-order mark, in either order, whatever its length.
  const bool little = bytes.starts_with("\xFF\xFE");
  if (little || bytes.starts_with("\xFE\xFF")) {
    const size_t units = (bytes.size() - 2) / 2;
    std::wstring text;
    text.reserve(units);
    for (size_t i = 0; i < units; ++i) {
      auto low = static_cast<unsigned char>(bytes[2 + 2 * i]);
      auto high = static_cast<unsigned char>(bytes[3 + 2 * i]);
      if (!little) std::swap(low, high);
      platform::AppendUtf16Unit(text, static_cast<wchar_t>(low | (high << 8)));
    }
    return text;
  }
  // Windows has no UTF-8 mode here: a UTF-8 byte-order mark is read as ANSI text.
  return FromAnsi(bytes);
}

void IniReader::Content::Parse() {
  folded = Folded(text);
  const std::wstring_view all(text);
  auto foldedView = [&](std::wstring_view part) {
    return std::wstring_view(folded.data() + (part.data() - all.data()), part.size());
  };
  // Keys before the first header belong to a section without a name.
  Keys* keys = &sections[std::wstring_view()];
  size_t next = 0;
  while (next < all.size()) {
    // A line ends at a run of CR and LF characters.
    size_t start = next;
    next = all.find_first_of(L"\r\n", start);
    if (next == std::wstring_view::npos) next = all.size();
    std::wstring_view line = Trim(all.substr(start, next - start));
    next = all.find_first_not_of(L"\r\n", next);
    if (next == std::wstring_view::npos) next = all.size();
    if (line.empty()) continue;

    if (line[0] == L'[') {
      size_t close = line.rfind(L']');
      if (close != std::wstring_view::npos) {
        // Only the first section of a name is ever searched.
        auto [it, added] = sections.try_emplace(foldedView(Trim(line.substr(1, close - 1))));
        keys = added ? &it->second : nullptr;
        continue;
      }
    }
    if (keys == nullptr) continue;

    size_t equals = line.find(L'=');
    Value value;
    if (equals != std::wstring_view::npos) {
      std::wstring_view rest = Trim(line.substr(equals + 1));
      value.start = rest.data() - all.data();
      value.length = rest.size();
      value.present = true;
    }
    keys->try_emplace(foldedView(Trim(line.substr(0, equals))), value);
  }
}

IniReader::IniReader(std::wstring path) : path_(std::move(path)) {
  Load();
}
IniReader::IniReader(std::wstring path, const std::string& bytes, TextEncoding encoding)
    : path_(std::move(path)), inMemory_(true) {
  LoadBytes(bytes, encoding);
}
IniReader::~IniReader() = default;
IniReader::IniReader(IniReader&&) noexcept = default;
IniReader& IniReader::operator=(IniReader&&) noexcept = default;

void IniReader::Load() {
  stamp_ = platform::StampOf(path_);
  content_ = std::make_unique<Content>();
  std::string bytes;
  switch (platform::ReadShared(path_, bytes)) {
    case platform::SharedReadResult::Read:
      LoadBytes(bytes, TextEncoding::kAnsi);
      break;
    case platform::SharedReadResult::Missing:
      break;  // reads as empty
    case platform::SharedReadResult::Failed:
      content_->unreadable = true;  // hands back the bare default
      break;
  }
}

void IniReader::LoadBytes(const std::string& bytes, TextEncoding encoding) {
  if (!content_) content_ = std::make_unique<Content>();
  content_->text = Content::Decode(bytes, encoding);
  content_->Parse();
}

bool IniReader::Refresh() {
  if (inMemory_ || platform::StampOf(path_) == stamp_) return false;
  Load();
  return true;
}

std::wstring IniReader::ReadString(std::wstring_view section, std::wstring_view key,
                                   std::wstring_view defaultValue) const {
  // Trailing blanks of the default go, all but the first character.
  while (defaultValue.size() > 1 && defaultValue.back() == L' ') defaultValue.remove_suffix(1);
  section = Trim(section);
  key = Trim(key);
  if (content_->unreadable)
    return std::wstring(defaultValue.substr(0, Utf16Prefix(defaultValue, kMaxValueLength)));

  auto found = content_->sections.find(Folded(section));
  if (found != content_->sections.end()) {
    auto value = found->second.find(Folded(key));
    if (value != found->second.end() && value->second.present)
      return CopyEntry(
          std::wstring_view(content_->text).substr(value->second.start, value->second.length));
  }
  return CopyEntry(defaultValue);
}

}  // namespace package
