#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The syntax of project files, which their writer and their reader share: lines, sections,
// keys and the forms of values. What the sections and keys mean is the reader's.
namespace builder {

// The format this version writes, and the newest it reads.
inline constexpr int kProjectFormat = 1;

// One line of a project file as the grammar reads it.
struct ProjectLine {
  enum class Kind {
    Nothing,    // blank, or a comment: a ";" first after blanks
    Section,    // "[name]"
    Key,        // "name = value"
    Malformed,  // none of them, or not UTF-8: `problem` says why
  };
  Kind kind = Kind::Nothing;
  std::wstring_view name;     // of the section or key, without the blanks around it
  std::wstring_view value;    // the text after "=", without the blanks around it, not decoded
  std::wstring_view problem;  // of a malformed line
};

// The lines of a project file's bytes, in UTF-8: CR LF, a lone LF and a lone CR each end
// one, and a byte-order mark before the first is no part of it. Even an empty file has one.
class ProjectLines {
 public:
  explicit ProjectLines(std::string_view bytes) : bytes_(bytes) {}

  // Reads the next line into `line`, whose views hold until the next call; false after the
  // last line.
  bool Next(ProjectLine& line);

  // The number of the line Next read last, from 1.
  int Number() const { return number_; }

 private:
  std::string_view bytes_;
  size_t start_ = 0;
  int number_ = 0;
  std::wstring text_;  // the line read last
};

// One value of a project file line, after "=". A value stands as it is unless it would not
// come back so: one that begins or ends with a blank or a tab, begins with a quote, or holds
// "|" or a control character stands in quotes, where \" \\ \t \r \n and \uXXXX stand for
// themselves.
std::wstring EncodeValue(std::wstring_view value);

// The value a line's text after "=" stands for: blanks and tabs around it do not count. On
// a quoted value that is not well formed, nothing, with the reason in `problem`.
std::optional<std::wstring> DecodeValue(std::wstring_view text, std::wstring& problem);

// A whole number: decimal digits, a minus sign allowed in front, leading zeros of no account
// ("-0" is 0); nothing for any other text, and for one beyond twelve digits.
std::optional<int64_t> DecodeWholeNumber(std::wstring_view text);

}  // namespace builder
