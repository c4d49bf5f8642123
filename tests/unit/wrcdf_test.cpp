// WRCDF, the writer of the compact layout: a worked example to the column, the
// scale, width and exponent, the name, year and tag, nothing for an empty
// series, and a value that is no number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "support/scripted.hpp"
#include "support/textfiles.hpp"

using namespace ringex;
using platform::cols;
using testing_support::Columns;
using testing_support::createOnUnit;
using testing_support::fileLines;

namespace {

// Unit that WRCDF writes on; each call gets its file through createOnUnit and closes the unit
// before the file is read.
constexpr int U = 32;

// Writes one series with WRCDF and hands back the lines of the file.
std::vector<std::string> written(const std::vector<float>& x, std::string_view name = "ABC01", int ify = 1850,
                                 std::string_view tag = "XYZ", std::vector<int>* ix = nullptr) {
  const std::string path = createOnUnit(U);
  // The buffer is one element longer than the series, all set to 12345. WRCDF stores the written
  // integers in the first n, and the extra element, still 12345 afterwards, shows nothing is
  // stored past them.
  std::vector<int> work(x.size() + 1, 12345);
  WRCDF(name, x.data(), work.data(), static_cast<int>(x.size()), ify, U, tag);
  platform::unit(U).close();
  if (ix != nullptr) *ix = work;
  return fileLines(path);
}

std::string times(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

TEST(CompactWriter, WorkedExampleToTheColumn) {
  std::vector<int> ix;
  auto lines = written({1.234f, -0.5f, 0.75f}, "ABC01", 1850, "XYZ", &ix);
  ASSERT_EQ(lines.size(), 2u);
  // Header columns: count 1-8, year 11-18, name from 22, power of ten 69-71, value layout 72-79, a
  // tilde in 80, then the tag after a blank. The exponent -3 scales 1.234 to 1234, and the widest
  // integer, "-500", sets the 4-column field, 20 of which fill 80 columns.
  std::string header = Columns().num(1, 8, 3).at(9, "=N").num(11, 18, 1850).at(19, "=I ").at(22, "ABC01")
                           .num(69, 71, -3).at(72, "(20F4.0)").at(80, "~ XYZ");
  EXPECT_EQ(lines[0], header);
  // Fields follow each other without separators, each right-aligned in its 4 columns.
  EXPECT_EQ(lines[1], "1234-500 750");
  EXPECT_EQ(ix, (std::vector<int>{1234, -500, 750, 12345}));  // IX holds the written integers
}

// Field width times fields per line is 80 in every layout, from 80F1 to 13F6. The exponent is the
// power of ten that turns the written integers back into the values: 2.5, 1.75 and 0.5 become 250,
// 175 and 50 at -2, while 1234567 needs 10^1 to fit six digits and rounds to 123457.
TEST(CompactWriter, ScaleWidthAndExponent) {
  struct Case {
    std::vector<float> x;
    const char* layout;
    const char* exponent;  // columns 69-71
    std::vector<std::string> values;
  } cases[] = {
      {{0, 0, 0}, "(80F1.0)", "  0", {"000"}},
      {{0.000004f, -0.000004f}, "(80F1.0)", "  0", {"00"}},
      {{5.0f}, "(80F1.0)", "  0", {"5"}},
      {{-1.5f}, "(26F3.0)", " -1", {"-15"}},
      {{123.45f, 7.0f, 0.01f}, "(16F5.0)", " -2", {"12345  700    1"}},
      {{2.5f, 1.75f, 0.5f}, "(26F3.0)", " -2", {"250175 50"}},
      {{0.001f, 0.002f}, "(20F4.0)", " -3", {"   1   2"}},
      {{999999.0f}, "(13F6.0)", "  0", {"999999"}},
      {{1234567.0f}, "(13F6.0)", "  1", {"123457"}},
      {std::vector<float>(14, 1.23456f), "(13F6.0)", " -5", {times("123456", 13), "123456"}},
      {std::vector<float>(85, 0.0f), "(80F1.0)", "  0", {times("0", 80), times("0", 5)}},
      // A negative value whose scaled magnitude rounds up to 100000 widens its field.
      {{-0.999996f}, "(40F2.0)", "  0", {"-1"}},
      {{-0.999996f, 0.5f}, "(26F3.0)", " -1", {"-10  5"}},
      // Magnitudes that 10^-16 does not bring below a million: the powers go on.
      {{1e30f, -2e25f}, "(13F6.0)", " 25", {"100000    -2"}},
  };
  for (const auto& c : cases) {
    auto lines = written(c.x);
    ASSERT_EQ(lines.size(), 1 + c.values.size()) << c.layout;
    EXPECT_EQ(cols(lines[0], 69, 71), c.exponent) << lines[0];
    EXPECT_EQ(cols(lines[0], 72, 79), c.layout) << lines[0];
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(lines[1 + i], c.values[i]) << lines[0];
  }
}

TEST(CompactWriter, NameYearTagAndNothingForAnEmptySeries) {
  const std::string longName = "A NAME OF MORE THAN FORTY CHARACTERS, CUT HERE";
  auto lines = written({1.0f}, longName, -50, "Q~@");
  EXPECT_EQ(cols(lines[0], 22, 68), "A NAME OF MORE THAN FORTY CHARACTERS, CU" + std::string(7, ' '));  // the first 40 characters
  EXPECT_EQ(cols(lines[0], 11, 18), "     -50");
  // Column 80 holds the tilde, so the first 80 columns measure 80 long, with no trailing blank
  // trimmed.
  EXPECT_EQ(lenstr(cols(lines[0], 1, 80)), 80);
  EXPECT_EQ(lines[0][79], '~');
  // The tag follows column 80 after one blank and is written as given, even when it holds a tilde.
  EXPECT_EQ(lines[0].substr(80), " Q~@");

  lines = written({1.0f}, "        ", 1900, "   ");
  EXPECT_EQ(cols(lines[0], 22, 68), std::string(47, ' '));

  // A count of zero or below writes nothing and leaves IX as it was.
  for (int n : {0, -3}) {
    const std::string path = createOnUnit(U);
    float x[1] = {1.0f};
    int ix[1] = {77};
    WRCDF("ABC", x, ix, n, 1900, U, "XYZ");
    platform::unit(U).close();
    EXPECT_EQ(testing_support::readFile(path), "");
    EXPECT_EQ(ix[0], 77);
  }
}

TEST(CompactWriter, ValueThatIsNoNumberEndsTheRunBeforeTheSeriesIsWritten) {
  // The bad value sits second, after a good one, so a writer that started on the header or the
  // first value would leave text in the file. The console text must also name the series.
  for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    const std::string path = createOnUnit(U);
    testing_support::ScriptedConsole sc;
    std::vector<float> x = {1.0f, bad};
    std::vector<int> ix(2);
    EXPECT_THROW(WRCDF("ABC01", x.data(), ix.data(), 2, 1900, U, "   "), platform::RunEnd);
    platform::unit(U).close();
    EXPECT_EQ(testing_support::readFile(path), "");
    EXPECT_NE(sc.transcript().find("ABC01"), std::string::npos) << sc.transcript();
  }
}
