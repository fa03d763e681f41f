/*
 * Checks a command line against one fixed pattern and picks four values out of it. ParseRarCommand
 * drives a Reader that consumes the text piece by piece; a mismatch sets a flag that makes the
 * later steps fail too, so the result is tested once, at the end. ArgumentsOf must come first when
 * the line still has the program name in front.
 */
#include "tools/fakerar/RarCommand.h"

namespace fakerar {
namespace {

// Reads the command line from left to right; every step fails once one has failed.
class Reader {
 public:
  explicit Reader(std::wstring_view text) : text_(text) {}

  bool Literal(std::wstring_view expected) {
    if (!ok_ || text_.substr(0, expected.size()) != expected) return ok_ = false;
    text_.remove_prefix(expected.size());
    return true;
  }
  // Up to (not including) the next `stop`, which must come and must not be first.
  std::wstring Until(wchar_t stop) {
    const size_t end = text_.find(stop);
    if (!ok_ || end == 0 || end == std::wstring_view::npos) {
      ok_ = false;
      return {};
    }
    std::wstring piece(text_.substr(0, end));
    text_.remove_prefix(end);
    return piece;
  }
  // An empty pair of quotes fails, because Until refuses a stop character in first place.
  std::wstring Quoted() {
    if (!Literal(L"\"")) return {};
    std::wstring piece = Until(L'"');
    Literal(L"\"");
    return piece;
  }
  // Only peeks: it consumes nothing and leaves the failure flag alone.
  bool Next(wchar_t c) const { return !text_.empty() && text_.front() == c; }
  bool Finished() const { return ok_ && text_.empty(); }

 private:
  std::wstring_view text_;
  bool ok_ = true;
};

}  // namespace

std::optional<RarCommand> ParseRarCommand(std::wstring_view arguments) {
  Reader reader(arguments);
  RarCommand command;
  reader.Literal(L"a -df -sfx -ep1 -iicon");
  command.icon = reader.Quoted();
  reader.Literal(L" -m5 -z");
  command.comment = reader.Quoted();
  reader.Literal(L" ");
  command.archive = reader.Next(L'"') ? reader.Quoted() : reader.Until(L' ');
  reader.Literal(L" @");
  command.list = reader.Quoted();
  // Also rejects text left over after the list.
  if (!reader.Finished()) return std::nullopt;
  return command;
}

std::wstring_view ArgumentsOf(std::wstring_view commandLine) {
  size_t at = 0;
  if (!commandLine.empty() && commandLine.front() == L'"') {
    // A quoted program name may hold blanks, so it ends at its closing quote. Without a closing
    // quote the whole line counts as the name and the arguments are empty.
    at = commandLine.find(L'"', 1);
    at = at == std::wstring_view::npos ? commandLine.size() : at + 1;
  } else {
    at = commandLine.find_first_of(L" \t");
    if (at == std::wstring_view::npos) at = commandLine.size();
  }
  while (at < commandLine.size() && (commandLine[at] == L' ' || commandLine[at] == L'\t')) ++at;
  return commandLine.substr(at);
}

}  // namespace fakerar
