#pragma once

#include <string>
#include <vector>

#include "builder/Build.h"

namespace builder {

// What the archiver step hands to WinRAR: the list file, the comment file, whose text the
// self-extractor runs as its script, and the command line.
inline constexpr wchar_t kListFileName[] = L"setup.lst";
inline constexpr wchar_t kCommentFileName[] = L"setup.cmt";
// The fixed words of the self-extractor's question, before and after the product name.
inline constexpr wchar_t kQuestionStart[] = L"Хотите установить ";
inline constexpr wchar_t kQuestionEnd[] = L" ?";

// The bytes of setup.lst and setup.cmt: lines in the system ANSI code page, each ended by
// CR LF. Throw package::TextEncodingError for a text the code page cannot hold.
std::string ListFileText(const ArchiverJob& job);
std::string CommentFileText(const ArchiverJob& job);

// a -df -sfx -ep1 -iicon"…" -m5 -z"…" ARCHIVE @"…"
std::wstring ArchiverCommandLine(const ArchiverJob& job);

// The names the archive may have: the setup file name as typed and, unless it ends in ".exe",
// that name with ".exe", which WinRAR may give a self-extracting archive.
std::vector<std::wstring> ArchiveNames(const std::wstring& setupFileName);

// The text in double quotes when it holds a blank, else as it is.
std::wstring QuotedIfBlank(const std::wstring& text);

}  // namespace builder
