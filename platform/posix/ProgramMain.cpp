#include "platform/ProgramMain.h"

#include "platform/CodePage.h"

// An argument that is not UTF-8 keeps its bytes' Latin-1 reading: it names no file we could
// open, and the refusal shows what was given.
int main(int argc, char* argv[]) {
  std::vector<std::wstring> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string bytes = argv[i];
    std::wstring text;
    if (!platform::FromUtf8(bytes, text)) {
      text.clear();
      for (const unsigned char c : bytes) text += static_cast<wchar_t>(c);
    }
    arguments.push_back(std::move(text));
  }
  return ProgramMain(arguments);
}
