#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fakerar {

// The one command the stand-in understands:
//   a -df -sfx -ep1 -iicon"ICON" -m5 -z"COMMENT" ARCHIVE @"LIST"
// with ARCHIVE in double quotes or, holding no blank, without.
struct RarCommand {
  std::wstring icon;
  std::wstring comment;
  std::wstring archive;
  std::wstring list;
};

std::optional<RarCommand> ParseRarCommand(std::wstring_view arguments);

// A process's command line without the program name in front.
std::wstring_view ArgumentsOf(std::wstring_view commandLine);

}  // namespace fakerar
