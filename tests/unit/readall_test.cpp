// READALL: every series of a file stored in the table, with the summary line in
// its columns and the missing value outside each series; the limits of length
// and count; a file without series, a reading that stops at an empty series,
// and a failing header-described series passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/textline.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/tucson_text.hpp"

using testing_support::fillersThen;
using testing_support::freshDir;
using testing_support::idx;
using testing_support::meas;
using testing_support::measSeries;
using testing_support::ReadBack;
using testing_support::readBack;
using testing_support::splitLines;
using testing_support::writeFile;

namespace {

// Each call writes the text to data.rwl in a fresh directory and reads it with the given type
// code, "MR" unless stated otherwise.
ReadBack readText(const std::string& text, const char* dtype = "MR") {
  const std::string path = freshDir() + "/data.rwl";
  writeFile(path, text);
  return readBack(path, dtype);
}

// Returns an empty string for a transcript with no lines.
std::string lastLine(const std::string& transcript) {
  std::vector<std::string> lines = splitLines(transcript);
  return lines.empty() ? std::string() : lines.back();
}

}  // namespace

// The summary comes last, after an empty line: the count in seven columns, both years in seven
// columns each, and the years in eight; 1850 to 1990 gives 141 years.
TEST(ReadAll, StoresEverySeriesAndShowsTheSummaryInItsColumns) {
  struct Case {
    const char* what;
    std::string text;
    const char* dtype;
    std::string summary;
  } cases[] = {
      {"one series of 100 values from 1900", measSeries("ONE", 1900, 100, 50), "MR",
       "      1 series from   1900 to   1999     100 years"},
      {"twelve series from 1850 to 1990 with gaps between them",
       measSeries("A", 1850, 11, 1) + measSeries("B", 1980, 11, 2) +
           [] {
             std::string t;
             // Ten five-year series, C0 to C9, starting from 1900 to 1909, fall in the gap between
             // A (1850–1860) and B (1980–1990), making twelve series in all.
             for (int i = 0; i < 10; ++i) t += measSeries("C" + std::to_string(i), 1900 + i, 5, 3);
             return t;
           }(),
       "mr", "     12 series from   1850 to   1990     141 years"},
      {"index series under a lower-case code",
       idx("I1", 1905, fillersThen(5, {1000, 1100, 1200, 1300, 1400})) + idx("I1", 1910, fillersThen(0, {})),
       "ir", "      1 series from   1905 to   1909       5 years"},
  };
  for (const auto& c : cases) {
    ReadBack r = readText(c.text, c.dtype);
    ASSERT_FALSE(r.end) << c.what;
    std::vector<std::string> out = splitLines(r.transcript);
    ASSERT_GE(out.size(), 2u) << c.what;
    EXPECT_EQ(out[out.size() - 2], "") << c.what;
    EXPECT_EQ(out.back(), c.summary) << c.what;
  }
  // Series are stored in file order, not by first year; identifiers are padded to eight
  // characters, and the span covers the earliest first year and the latest last year.
  ReadBack r = readText(measSeries("LATE", 1980, 11, 2) + measSeries("EARLY", 1850, 3, 7));
  ASSERT_EQ(r.ids, (std::vector<std::string>{"LATE    ", "EARLY   "}));
  EXPECT_EQ(r.first, (std::vector<int>{1980, 1850}));
  EXPECT_EQ(r.last, (std::vector<int>{1990, 1852}));
  EXPECT_EQ(r.spanFirst, 1850);
  EXPECT_EQ(r.spanLast, 1990);
  EXPECT_EQ(r.milli[1], (std::vector<long>{70, 70, 70}));  // from row 1 of its own column
}

// The first, larger read fills columns 1 and 2 with 30 and 300 rows, so leftovers would show if
// the second read did not clear them.
TEST(ReadAll, TableCellsOutsideTheSeriesHoldTheMissingValue) {
  ReadBack big = readText(measSeries("A", 1900, 30, 10) + measSeries("B", 1800, 300, 10));
  ASSERT_FALSE(big.end);
  // A later, smaller read leaves nothing of the earlier one in any column.
  ReadBack r = readText(measSeries("A", 1900, 3, 20) + measSeries("B", 1000, 2, 30));
  ASSERT_FALSE(r.end);
  const ringex::Grid& t = *r.table;
  int stray = 0;
  for (int col = 1; col <= ringex::MAXSER; ++col) {
    // After the second read, column 1 holds 3 values (20, stored as 0.2), column 2 holds 2 values
    // (30, stored as 0.3), and every other cell must be MISSING.
    const int rows = col == 1 ? 3 : (col == 2 ? 2 : 0);
    for (int row = 1; row <= ringex::MAXYR; ++row) {
      const float want = row <= rows ? (col == 1 ? 0.2f : 0.3f) : ringex::MISSING;
      if (t(row, col) != want) ++stray;
    }
  }
  EXPECT_EQ(stray, 0);
}

TEST(ReadAll, LengthAndCountLimits) {
  // 2000 values from year 1 is the longest series accepted, ending in 2000.
  ReadBack full = readText(measSeries("LONG", 1, 2000, 10));
  ASSERT_FALSE(full.end);
  EXPECT_EQ(full.last[0], 2000);
  EXPECT_EQ(full.milli[0].size(), 2000u);

  // One value more ends the run, waiting for Return, after a message that gives the identifier and
  // both lengths.
  ReadBack longer = readText(measSeries("LONGER", 1, 2001, 10));
  ASSERT_TRUE(longer.end);
  EXPECT_TRUE(longer.end->waitForReturn);
  std::vector<std::string> out = splitLines(longer.transcript);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[out.size() - 3], "");
  EXPECT_EQ(out[out.size() - 2], " *** Series read in exceeds maximum allowable length: LONGER     2001 >  2000 MAX ***");
  EXPECT_EQ(out.back(), "");

  std::string text;
  // The 999 closes each series after its single value of 10, so series i covers only the year 1000
  // + 10·i, and the span is 1010 to 5000.
  for (int i = 1; i <= 400; ++i) text += meas("S" + std::to_string(i), 1000 + 10 * i, {10, 999});
  ReadBack four = readText(text);
  ASSERT_FALSE(four.end);
  EXPECT_EQ(four.ids.size(), 400u);
  EXPECT_EQ(four.ids.back(), "S400    ");
  EXPECT_EQ(four.spanFirst, 1010);
  EXPECT_EQ(four.spanLast, 5000);

  // A 401st series ends the run at the count limit of 400.
  ReadBack more = readText(text + meas("S401", 1000, {10, 999}));
  ASSERT_TRUE(more.end);
  EXPECT_TRUE(more.end->waitForReturn);
  out = splitLines(more.transcript);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[out.size() - 3], "");
  EXPECT_EQ(out[out.size() - 2], " *** Number of series exceeds maximum allowed: 400 MAX ***");
}

TEST(ReadAll, EndsWithoutSeriesAndStopsAtAnEmptyOne) {
  struct Case {
    const char* what;
    std::string text;
    const char* dtype;
  } none[] = {
      {"an empty file", "", "MR"},
      {"text lines only", "Site title of a file\nand nothing more here\n", "MR"},
      {"a first series ended before its first value", meas("Z", 1900, {999}) + measSeries("A", 1900, 5, 1), "MR"},
  };
  for (const auto& c : none) {
    ReadBack r = readText(c.text, c.dtype);
    ASSERT_TRUE(r.end) << c.what;
    EXPECT_TRUE(r.end->waitForReturn) << c.what;
    EXPECT_EQ(lastLine(r.transcript), " *** NC .LE. 0 AFTER READING TREE-RING DATA") << c.what;
  }
  // An empty series after others ends the reading: those before stay, those after are not read.
  ReadBack r = readText(measSeries("A", 1900, 5, 1) + meas("Z", 1900, {-9999}) + measSeries("B", 1900, 5, 1));
  ASSERT_FALSE(r.end);
  EXPECT_EQ(r.ids, (std::vector<std::string>{"A       "}));

  // An unknown type code ends the run and names the code.
  ReadBack bad = readText(measSeries("A", 1900, 5, 1), "XX");
  ASSERT_TRUE(bad.end);
  EXPECT_EQ(lastLine(bad.transcript), " *** Sbr READALL: unknown data type code XX");
}

TEST(ReadAll, AFailingHeaderDescribedSeriesIsPassedOver) {
  // Pads the title line to 79 characters and puts a # in column 80.
  auto marked = [](const std::string& text) { return platform::padTo(text, 79) + "#\n"; };
  const std::string ints = "   110   120   130   140   150   160   170   180\n"
                           "   190   200   210   220   230   240   250   260\n"
                           "   270   280   290   300\n";
  std::string badValue = marked("BADVAL01") + "N       20      1905  (8I6)\n" + ints;
  // The third value becomes unreadable, so that series fails while its values are read.
  badValue.replace(badValue.find("130"), 3, "1x0");
  // The same values under a layout the reader cannot use, so that series fails at its header.
  const std::string badLayout = marked("BADLAY01") + "N       20      1905  (8I6,2X)\n" + ints;
  // Value lines with points are text lines to the Tucson reader.
  const std::string badLayoutReals =
      marked("BADLAY02") + "N        6      1905  (3F7,3)\n  1.234  0.567  2.000\n  0.998  1.500  0.250\n";
  // A described series that reads correctly, placed after a failing one to show that reading picks
  // up again.
  const std::string described = marked("GOOD0001") + "N        3      1850  (3F5.1)\n  1.5  2.5  3.5\n";
  const std::string a = measSeries("A", 1901, 12, 11), b = measSeries("B", 1898, 5, 22);
  const std::string oneLine = meas("ONE", 1905, {10, 20, 999});
  const std::string ia = idx("IA", 1905, fillersThen(5, {1000, 1100, 1200, 1300, 1400})) +
                         idx("IA", 1910, fillersThen(0, {900})),
                    ib = idx("IB", 1893, fillersThen(3, {800, 700, 600, 500, 400, 300, 200})) +
                         idx("IB", 1900, fillersThen(0, {100, 200}));
  struct Case {
    const char* what;
    std::string before, failing, after;
    int passedOver;
    const char* dtype = "MR";
  } cases[] = {
      {"a bad value between two series", a, badValue, b, 1},
      {"a layout that is no layout between two series", a, badLayout, b, 1},
      {"no layout, value lines of reals", a, badLayoutReals, b, 1},
      {"a bad value, then the next series' title", a, badValue, "SECOND TITLE\n" + b, 1},
      {"no layout, then a series of one line", a, badLayout, oneLine + b, 1},
      {"no layout, then a described series", a, badLayout, described + b, 1},
      {"two failing series in a row", a, badValue + badLayout, b, 2},
      {"a bad value in the last series of the file", a + b, badValue, "", 1},
      {"no layout in the last series of the file", a + b, badLayout, "", 1},
      {"a bad value in the first series of the file", "", badValue, a + b, 1},
      {"no layout between two index series", ia, badLayout, ib, 1, "IR"},
  };
  for (const auto& c : cases) {
    // A reference read without the failing text; the stored series must match it exactly.
    ReadBack clean = readText(c.before + c.after, c.dtype);
    ReadBack r = readText(c.before + c.failing + c.after, c.dtype);
    ASSERT_FALSE(r.end) << c.what;
    EXPECT_EQ(r.ids, clean.ids) << c.what;
    EXPECT_EQ(r.first, clean.first) << c.what;
    EXPECT_EQ(r.last, clean.last) << c.what;
    EXPECT_EQ(r.milli, clean.milli) << c.what;
    // The same console text but for the lines that name the failed series.
    std::string shown;
    int named = 0;
    for (const std::string& l : splitLines(r.transcript)) {
      // The general error line and the line naming each passed-over BAD series are the only
      // console differences allowed; the named lines are counted against passedOver.
      if (l == ">> Sbr DATAR:  Error reading data") continue;
      if (l.rfind(">> Sbr DATAR:  Series BAD", 0) == 0 && l.find(" passed over") != std::string::npos) {
        ++named;
        continue;
      }
      shown += l + "\n";
    }
    EXPECT_EQ(shown, clean.transcript) << c.what;
    EXPECT_EQ(named, c.passedOver) << c.what;
  }
  // A passed-over series is no series of the file: 400 more still fit.
  std::string text;
  // A failing series inserted after the 200th still leaves room for all 400, because the
  // passed-over series does not count toward the limit.
  for (int i = 1; i <= 400; ++i) text += meas("S" + std::to_string(i), 1000 + 10 * i, {10, 999}) + (i == 200 ? badValue : "");
  ReadBack four = readText(text);
  ASSERT_FALSE(four.end);
  EXPECT_EQ(four.ids.size(), 400u);
}
