// Data files built line by line and column by column, and texts opened on the
// units that the readers read.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/fields.hpp"
#include "platform/textunit.hpp"
#include "support/session.hpp"

namespace testing_support {

// A line built column by column: text placed at 1-based columns, blanks between.
class Columns {
 public:
  Columns& at(int col, std::string_view text) {
    const std::size_t from = static_cast<std::size_t>(col - 1);
    if (s_.size() < from + text.size()) s_.resize(from + text.size(), ' ');
    s_.replace(from, text.size(), text);
    return *this;
  }
  // A whole number right-justified in columns from..to.
  Columns& num(int from, int to, long long v) { return at(from, platform::fmtInt(v, to - from + 1)); }
  operator std::string() const { return s_; }  // NOLINT: a built line is a line
  const std::string& str() const { return s_; }

 private:
  std::string s_;
};

// Lines joined with line feeds, the last one included.
inline std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The lines of a text with line `n` (from 1) replaced, or dropped when `by` is empty.
inline std::string withLine(const std::string& text, int n, const std::string& by) {
  std::vector<std::string> lines = splitLines(text);
  if (by.empty()) lines.erase(lines.begin() + (n - 1));
  else lines[static_cast<std::size_t>(n - 1)] = by;
  return joinLines(lines);
}
inline std::string withoutLastLine(const std::string& text) {
  return withLine(text, static_cast<int>(splitLines(text).size()), "");
}

// The text with a second carriage return before each one (CR LF made CR CR LF).
inline std::string doubledCarriageReturns(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') out += '\r';
    out += c;
  }
  return out;
}

// Writes the text to a fresh file and opens it on unit n; returns its path.
inline std::string openText(int n, const std::string& text) {
  const std::string path = freshDir() + "/data";
  writeFile(path, text);
  platform::unit(n).openExisting(path);
  return path;
}

// Creates a fresh empty file on unit n for writing; returns its path.
inline std::string createOnUnit(int n) {
  const std::string path = freshDir() + "/out";
  platform::unit(n).createReplace(path);
  return path;
}

// The lines that a file holds, their CR LF ends removed.
inline std::vector<std::string> fileLines(const std::string& path) {
  std::vector<std::string> lines = splitLines(readFile(path));
  for (std::string& l : lines)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  return lines;
}

}  // namespace testing_support
