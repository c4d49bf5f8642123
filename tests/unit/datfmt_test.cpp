// DATFMT's guess of a file's layout from its first lines: the compact marks,
// line eight between the two Tucson layouts, and short and empty files.
#include <gtest/gtest.h>

#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "support/session.hpp"

using namespace ringex;
using testing_support::freshDir;
using testing_support::writeFile;

namespace {
// A line with the given characters placed at 1-based columns.
std::string at(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string line;
  for (const auto& [col, text] : parts) {
    if (line.size() < static_cast<std::size_t>(col - 1 + text.size())) line.resize(col - 1 + text.size(), ' ');
    line.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  }
  return line;
}

struct Guess {
  char letter;
  int linesRead;
};

Guess guess(const std::vector<std::string>& lines, char start = '?') {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  std::string path = freshDir() + "/data";
  writeFile(path, text);
  platform::TextUnit& u = platform::unit(10);
  EXPECT_TRUE(u.openExisting(path));
  char fmtch = start;
  DATFMT(10, fmtch);
  int rest = 0;
  std::string line;
  while (u.readLine(line) == platform::Rd::Line) ++rest;
  u.close();
  return {fmtch, static_cast<int>(lines.size()) - rest};
}

std::vector<std::string> measurementLines(int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) lines.push_back("ABC     " + std::to_string(1900 + 10 * i) + "   104    89   103    70    69   115   101   109    77   136");
  return lines;
}
}  // namespace

TEST(FormatGuess, CompactMarksEndTheGuessOnTheirLine) {
  auto first = guess({"header line ends in a tilde~", "x", "y"});
  EXPECT_EQ(first.letter, 'C');
  EXPECT_EQ(first.linesRead, 1);
  auto bar = guess({"a", "b", "c", "d", "|SITE01       5    1950", "x", "y", "z", "w"});
  EXPECT_EQ(bar.letter, 'C');
  EXPECT_EQ(bar.linesRead, 5);
  EXPECT_EQ(guess({"count line @  "}).letter, 'C');
  // Beyond column 80 nothing counts; within it the last non-blank character does.
  EXPECT_EQ(guess({std::string(80, 'x') + "~"}).letter, 'x');
  EXPECT_EQ(guess({std::string(79, 'x') + "~" + "   "}).letter, 'C');
}

TEST(FormatGuess, LineEightDecidesBetweenTheTucsonLayouts) {
  auto lines = measurementLines(10);
  auto m = guess(lines);
  EXPECT_EQ(m.letter, 'M');
  EXPECT_EQ(m.linesRead, 8);
  lines[7] = "";
  EXPECT_EQ(guess(lines).letter, 'M');

  std::vector<std::string> idx(8, "x");
  idx[7] = at({{1, "ABC"}, {13, "1"}, {46, "9990"}, {60, "Z"}});
  EXPECT_EQ(guess(idx).letter, 'I');
  idx[7] = at({{1, "ABC"}, {13, "1"}, {46, "999"}, {60, "q"}});
  EXPECT_EQ(guess(idx).letter, 'q');  // neither test: the last character, lower case kept
  idx[7] = at({{13, "1"}, {20, "M"}});
  EXPECT_EQ(guess(idx).letter, 'M');
}

TEST(FormatGuess, ShortAndEmptyFiles) {
  auto lines = measurementLines(3);
  EXPECT_EQ(guess(lines).letter, '6');  // the last character of the last line
  EXPECT_EQ(guess({"abc", ""}).letter, ' ');
  EXPECT_EQ(guess({}, '?').letter, '?');  // nothing read: the letter stays
}
