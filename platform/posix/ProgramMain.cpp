#include "platform/ProgramMain.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/CodePage.h"
#include "platform/posix/PosixPath.h"

namespace {

// The bytes as text where they are UTF-8 and no control character, each other byte as \xNN.
std::wstring Escaped(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::wstring shown;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::wstring one;
    if (length <= bytes.size() - i && platform::FromUtf8(bytes.substr(i, length), one) &&
        one[0] >= L' ' && one[0] != 0x7F && !(one[0] >= 0x80 && one[0] < 0xA0)) {
      shown += one;
      i += length;
    } else {
      shown += L"\\x";
      shown += static_cast<wchar_t>(kDigits[lead >> 4]);
      shown += static_cast<wchar_t>(kDigits[lead & 0xF]);
      ++i;
    }
  }
  return shown;
}

}  // namespace

// Bytes that are not UTF-8 are refused, never read some other way: a path cut at the wrong
// byte, or read as Latin-1, would name another file or folder that may well exist.
int main(int argc, char* argv[]) {
  std::vector<std::wstring> arguments;
  for (int i = 1; i < argc; ++i) {
    std::wstring text;
    if (!platform::FromUtf8(argv[i], text))
      return ProgramRefusedStart(
          {NotText::What::Argument, static_cast<size_t>(i), Escaped(argv[i])});
    arguments.push_back(std::move(text));
  }
  const std::pair<NotText::What, std::optional<std::string>> paths[] = {
      {NotText::What::CurrentFolder, platform::CurrentFolderBytes()},
      {NotText::What::ProgramPath, platform::ExecutablePathBytes()},
  };
  // Without a current folder every relative path would be taken from "/".
  if (!paths[0].second) return ProgramRefusedStart({NotText::What::CurrentFolderGone, 0, {}});
  for (const auto& [what, bytes] : paths) {
    std::wstring text;
    if (bytes && !platform::FromUtf8(*bytes, text))
      return ProgramRefusedStart({what, 0, Escaped(*bytes)});
  }
  return ProgramMain(arguments);
}
