#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Tab width for all text input: 8, or the leading number of TABSIZE.
// 0 means tabs are kept as they are.
int tabWidth();

// Columns of a line that are kept, of a data file line and of a typed answer
// alike: far more than any reader looks at. The rest of a line is read past.
constexpr std::size_t LINE_KEEP = std::size_t{1} << 16;

// Builds the text of a line from its raw characters as they come: carriage
// returns dropped, tabs expanded to the tab width (or kept, with
// `expandTabs` false), kept up to `keep` columns. Past them nothing is
// stored; cut() tells whether a character other than a blank was passed over
// there.
class LineCook {
 public:
  explicit LineCook(std::string& out, std::size_t keep = LINE_KEEP, bool expandTabs = true);
  void put(char c) {
    if (c == '\r') return;
    const bool tab = c == '\t' && tab_ > 0;
    if (out_.size() >= keep_) {
      cut_ = cut_ || (c != ' ' && !tab);
    } else if (tab) {
      expandTab();
    } else {
      out_.push_back(c);
    }
  }
  // The same for a run of characters.
  void append(const char* p, std::size_t n);
  // The same for a run that holds neither a carriage return nor a tab.
  void appendPlain(const char* p, std::size_t n);
  bool cut() const { return cut_; }

 private:
  void expandTab();

  std::string& out_;
  std::size_t keep_;
  std::size_t tab_;
  bool cut_ = false;
};

// Turns a raw line as read (line feed already removed) into the text the
// readers see, as LineCook does.
std::string cookLine(std::string_view raw);

// A run of columns of a line: `width` columns from column `from`, counting
// from 1.
struct Cols {
  int from = 1;
  int width = 0;
  constexpr int to() const { return from + width - 1; }
  // Columns a to b; none when b is before a.
  static constexpr Cols fromTo(int a, int b) { return {a, b >= a ? b - a + 1 : 0}; }
};

// The columns c of a line, as far as the line holds them. Every field of a
// line is taken so. The columns that it does not hold are left off: the field
// readers take them for blanks, as a short line counts as blank-padded.
constexpr std::string_view in(std::string_view line, Cols c) {
  const long from = c.from > 1 ? c.from : 1;
  const long to = c.to() < static_cast<long>(line.size()) ? c.to() : static_cast<long>(line.size());
  if (to < from) return {};
  return {line.data() + (from - 1), static_cast<std::size_t>(to - from + 1)};
}

// Whether the text holds nothing but blanks.
constexpr bool allBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Columns from..to (1-based, inclusive) of a line as a text of their own,
// blank-padded when the line is short.
std::string cols(std::string_view line, int from, int to);

// The line cut or blank-padded to exactly w characters.
std::string padTo(std::string_view s, int w);
// The text blank-padded to w characters; a longer one is kept whole.
std::string padOut(std::string_view s, int w);

}  // namespace platform
