// Where each line of a Tucson series stands (at the year due, at its own
// years, or beginning the next series), what markers and blank fields inside a
// series hold, and the lines after the summary that name each of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/textline.hpp"
#include "series/tucson.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/steps.hpp"
#include "support/textfiles.hpp"
#include "support/tucson_text.hpp"

using namespace testing_support;
using ringex::LineFacts;
using ringex::Placement;

namespace {

// Expected values use M wherever the corrected file has no ring for a year. For example, SLP056
// has -9999 at 1904 with values after it, and its expected series holds M in the fifth place,
// between 3697 and 4818.
constexpr long M = -9990;  // the missing value, in thousandths

// n values from `first` up, one a year.
std::vector<int> from(int first, int n) {
  // The years are implicit: index i stands for the year first + i of whichever series uses the
  // vector.
  std::vector<int> v;
  // For example, from(101, 10) gives 101 to 110. The same helper builds both the values typed into
  // a line and, through milli, the values expected back.
  for (int i = 0; i < n; ++i) v.push_back(first + i);
  // An n of 0 or less gives an empty vector.
  return v;
}

// a is taken by value and appended to, so the operands in the case tables are never changed. This
// lets expected runs be chained, as in from(24, 9) + std::vector<int>{37} for MARK2.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  // The right-hand values go after the left, so joined runs keep year order.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Hundredths of a millimetre in thousandths, as the corrected file holds them.
std::vector<long> milli(const std::vector<int>& hundredths) {
  // Each input value gives exactly one output value, so the expected length equals the count of
  // typed hundredths.
  std::vector<long> v;
  // The 10L makes the product a long before it is stored. For example, 324 hundredths becomes 3240
  // thousandths.
  for (int h : hundredths) v.push_back(h * 10L);
  return v;
}

// Expected series are pieced together from measured runs and missing(n) runs in year order. GAPS1,
// for example, alternates milli(...) and missing(...) five times.
std::vector<long> operator+(std::vector<long> a, const std::vector<long>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// For example, MARK1 expects missing(8) for 1914 to 1921: six 999 values at the end of its first
// line and two at the start of its second. A negative n would wrap when cast to size_t.
std::vector<long> missing(int n) { return std::vector<long>(static_cast<std::size_t>(n), M); }

// Ten index pairs with the values v, v+1, ... and the count 3.
std::vector<std::pair<int, int>> indexDecade(int v) {
  // Only the first member of each pair changes; the count 3 is the same in all ten.
  std::vector<std::pair<int, int>> p;
  // indexDecade(1000) gives (1000,3) to (1009,3). The three CHR01 decades thus hold 1000 to 1029
  // before the last line's 1030 and 1031.
  for (int k = 0; k < 10; ++k) p.push_back({v + k, 3});
  return p;
}

// The lines after the summary line, up to the empty line after them.
std::vector<std::string> afterSummary(const std::string& transcript) {
  // The notes are found by text, not by position, so any lines printed before the summary are
  // ignored.
  const std::vector<std::string> lines = splitLines(transcript);
  std::vector<std::string> notes;
  // Only the first line containing " series from" counts as the summary. If there is no such line,
  // the result is empty.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The leading blank in " series from" keeps it from matching a longer word ending in "series".
    if (lines[i].find(" series from") == std::string::npos) continue;
    // Collection stops at the first empty line or at the end of the transcript. A summary followed
    // directly by an empty line gives no notes.
    for (std::size_t j = i + 1; j < lines.size() && !lines[j].empty(); ++j) notes.push_back(lines[j]);
    // The break ends the search once the first summary's notes are taken, so a later matching line
    // is not read.
    break;
  }
  // The notes come back in printed order, so the test can compare them exactly against its list.
  return notes;
}

}  // namespace

// placeLine is called directly on hand-made LineFacts, with no file or session. Each case changes
// one or two facts from a common starting line.
TEST(LinePlacement, TheRuleCaseByCase) {
  // A series from 1900 whose next line is due in 1950; what differs from it per case.
  const auto line = [](int year, int values) {
    // Every case starts from these facts and then changes only what the case is about. For
    // example, line(1970, 10) is a line typed twenty years after the 1950 that was due. The
    // immediately called lambdas in the table then set flags such as laterGoesOn or holdsAny on
    // that copy.
    LineFacts f;
    f.year = year;
    f.due = 1950;
    f.first = 1900;
    f.values = values;
    return f;
  };
  // The what text of each case is streamed into the failure message, so a failing case names its
  // own rule.
  struct Case {
    const char* what;
    LineFacts facts;
    Placement want;
  } cases[] = {
      {"at the year due", line(1950, 10), Placement::AtDue},
      {"ahead, a later line going on from it", [&] { auto f = line(1970, 10); f.laterGoesOn = true; return f; }(),
       Placement::OwnYears},
      {"ahead, ending the series", [&] { auto f = line(1970, 3); f.endsSeries = true; return f; }(), Placement::OwnYears},
      {"ahead, nothing going on from it: a mistyped year", line(2950, 10), Placement::AtDue},
      {"ahead by less than a decade, more values than its decade has room for",
       [&] { auto f = line(1951, 10); f.laterGoesOn = true; return f; }(), Placement::AtDue},
      {"back into years that hold nothing", line(1930, 10), Placement::OwnYears},
      {"back over years that hold values", [&] { auto f = line(1930, 10); f.holdsAny = true; return f; }(),
       Placement::AtDue},
      {"back to the decade before the first one", line(1890, 10), Placement::OwnYears},
      {"back far before the series, a later line going on from it",
       [&] { auto f = line(1800, 10); f.laterGoesOn = true; return f; }(), Placement::OwnYears},
      {"back far before the series, the next line at the year due",
       [&] { auto f = line(1800, 10); f.nextAtDue = true; return f; }(), Placement::OwnYears},
      {"back far before the series, with nothing to go on from it: a mistyped year", line(1290, 10), Placement::AtDue},
      {"a line of another identifier, measurements", [&] { auto f = line(1920, 10); f.sameSeries = false; return f; }(),
       Placement::AtDue},
      {"a line of another identifier, indices",
       [&] { auto f = line(1950, 10); f.sameSeries = false; f.index = true; return f; }(), Placement::NewSeries},
      {"indices back over years they hold, the next line going on from it",
       [&] { auto f = line(1900, 10); f.index = true; f.holdsAny = true; f.nextGoesOn = true; return f; }(),
       Placement::NewSeries},
      {"indices back over years they hold, a mistyped year",
       [&] { auto f = line(1900, 10); f.index = true; f.holdsAny = true; return f; }(), Placement::AtDue},
  };
  // EXPECT_EQ is used so that one wrong placement does not hide the others.
  for (const auto& c : cases) EXPECT_EQ(ringex::placeLine(c.facts), c.want) << c.what;
}

// Each case runs the built program over a small Tucson file, then checks the transcript and reads
// the corrected file back.
TEST(LinePlacement, EachShapeThroughAWholeRun) {
  // id is compared as read back, padded to eight characters. For example, "OUT01   " or "
  // TKPT1-1", which keeps its leading blank.
  struct Series {
    std::string id;
    // first is the year of the first value, which can differ from the first line's year.
    int first;
    // Element k is the value for year first + k, so a misplaced line shows up as values out of
    // order.
    std::vector<long> milli;  // by year from `first`, as the corrected file holds them
  };
  struct Case {
    const char* what;
    std::string text;
    // dtype is "MR" for measurements or "IR" for indices. It chooses both the answers typed at the
    // format prompt and how the corrected file is read back.
    const char* dtype;
    std::vector<Series> series;
    // These lines are compared exactly and in order. An empty list means the summary must be
    // followed directly by an empty line.
    std::vector<std::string> notes;   // after the summary line
    // Each row only has to appear somewhere in the transcript. The leading blanks and column
    // widths must match exactly.
    std::vector<std::string> listed;  // the lines of the series list
    // An empty string skips this check. Only the HASH01 case sets it.
    std::string shown = {};           // a line of the reading before the summary
  } cases[] = {
      {"lines out of order: each stands at its own years, the 1800 line fills what the 1810 line left",
       meas("OUT01", 1790, from(101, 10)) + meas("OUT01", 1810, from(121, 10)) + meas("OUT01", 1820, from(131, 10)) +
           meas("OUT01", 1800, from(111, 10)) + meas("OUT01", 1830, {141, 142, 999}),
       "MR",
       {{"OUT01   ", 1790, milli(from(101, 42))}},
       {" *** Series OUT01, line 2: the year 1810 where 1800 was due; its values stand at their own years",
        " *** Series OUT01, line 4: the year 1800 where 1830 was due; its values stand at their own years"},
       {"          1  OUT01      1790   1831     42"}},
      {"two lines swapped: nothing after them moves",
       meas("SWAP1", 1130, from(101, 10)) + meas("SWAP1", 1150, from(121, 10)) + meas("SWAP1", 1140, from(111, 10)) +
           meas("SWAP1", 1160, {131, 132, 999}),
       "MR",
       {{"SWAP1   ", 1130, milli(from(101, 32))}},
       {" *** Series SWAP1, line 2: the year 1150 where 1140 was due; its values stand at their own years",
        " *** Series SWAP1, line 3: the year 1140 where 1160 was due; its values stand at their own years"},
       {"          1  SWAP1      1130   1161     32"}},
      {"lines before the first line's year: the series begins with them",
       meas("EARLY1", 1820, from(131, 10)) + meas("EARLY1", 1800, from(111, 10)) +
           meas("EARLY1", 1810, from(121, 10)) + meas("EARLY1", 1830, {141, 999}),
       "MR",
       {{"EARLY1  ", 1800, milli(from(111, 31))}},
       {" *** Series EARLY1, line 2: the year 1800 where 1830 was due; its values stand at their own years",
        " *** Series EARLY1, line 3: the year 1810 where 1830 was due; its values stand at their own years"},
       {"          1  EARLY1     1800   1830     31"}},
      {"a year typed wrong that no later line follows on: read at the year due",
       meas("TYPO1", 1970, from(101, 10)) + meas("TYPO1", 2980, from(111, 10)) + meas("TYPO1", 1990, {121, 999}),
       "MR",
       {{"TYPO1   ", 1970, milli(from(101, 21))}},
       {" *** Series TYPO1, line 2: the year 2980 where 1980 was due; its values are read from 1980 on"},
       {"          1  TYPO1      1970   1990     21"}},
      {"a year typed over years the series holds: read at the year due",
       meas("OVER1", 1950, from(101, 10)) + meas("OVER1", 1960, from(111, 10)) + meas("OVER1", 1970, from(121, 10)) +
           meas("OVER1", 1880, from(131, 10)) + meas("OVER1", 1990, {141, 999}),
       "MR",
       {{"OVER1   ", 1950, milli(from(101, 41))}},
       {" *** Series OVER1, line 4: the year 1880 where 1980 was due; its values are read from 1980 on"},
       {"          1  OVER1      1950   1990     41"}},
      {"a line holding more values than its year leaves room for: none dropped, read at the year due",
       meas("FULL1", 1970, from(101, 10)) + meas("FULL1", 1981, from(111, 10)) + meas("FULL1", 1990, {121, 999}),
       "MR",
       {{"FULL1   ", 1970, milli(from(101, 21))}},
       {" *** Series FULL1, line 2: the year 1981 where 1980 was due; its values are read from 1980 on"},
       {"          1  FULL1      1970   1990     21"}},
      {"a first line holding more values than its decade: none dropped, they end with the decade",
       meas("FULL2", 1205, from(101, 6)) + meas("FULL2", 1210, {107, 999}),
       "MR",
       {{"FULL2   ", 1204, milli(from(101, 7))}},
       {" *** Series FULL2, line 1: the year 1205 with 6 values where its decade has 5; they stand at 1204 to 1209"},
       {"          1  FULL2      1204   1210      7"}},
      {"999 inside a series in hundredths: missing rings, not rings of 9.99 mm",
       meas("MARK1", 1910, {324, 352, 276, 176, 999, 999, 999, 999, 999, 999}) +
           meas("MARK1", 1920, {999, 999, 219, 262, 999}),
       "MR",
       {{"MARK1   ", 1910, milli({324, 352, 276, 176}) + missing(8) + milli({219, 262})}},
       {" *** Series MARK1, line 1: 999 at 1914 to 1919 read as missing rings",
        " *** Series MARK1, line 2: 999 at 1920 to 1921 read as missing rings"},
       {"          1  MARK1      1910   1923     14"}},
      {"999 at the end of a line, the series going on a few years later: a missing ring, the years between missing",
       meas("MARK2", 1870, {15, 21, 38, 23, 20, 15, 13, 9, 9, 999}) + meas("MARK2", 1881, from(24, 9)) +
           meas("MARK2", 1890, {37, 999}),
       "MR",
       {{"MARK2   ", 1870, milli({15, 21, 38, 23, 20, 15, 13, 9, 9}) + missing(2) + milli(from(24, 9) + std::vector<int>{37})}},
       {" *** Series MARK2, line 1: 999 at 1879 read as a missing ring",
        " *** Series MARK2, line 2: the year 1881 where 1880 was due; 1880 is missing"},
       {"          1  MARK2      1870   1890     21"}},
      {"999 in a series in thousandths: a ring of 0.999 mm",
       meas("RING1", 1790, {476, 999, 784}) + meas("RING1", 1793, from(500, 7)) + meas("RING1", 1800, {999, -9999}),
       "MR",
       {{"RING1   ", 1790, std::vector<long>{476, 999, 784} + std::vector<long>{500, 501, 502, 503, 504, 505, 506, 999}}},
       {" *** Series RING1, line 2: the year 1793 where 1800 was due; its values stand at their own years"},
       {"          1  RING1      1790   1800     11"}},
      {"-9999 with values after it, the series going on at the next decade: a missing ring",
       meas("SLP056", 1900, {1252, 1142, 1676, 3697, -9999, 4818, 4666, 3467, 5783, 3001}) +
           meas("SLP056", 1910, {713, 383, -9999}),
       "MR",
       {{"SLP056  ", 1900, std::vector<long>{1252, 1142, 1676, 3697, M, 4818, 4666, 3467, 5783, 3001, 713, 383}}},
       {" *** Series SLP056, line 1: -9999 at 1904, with values after it, read as a missing ring"},
       {"          1  SLP056     1900   1911     12"}},
      {"-9999 with nothing after it ends its series: a series of its identifier follows in hundredths",
       meas("UNIT1", 1900, {1500, 1600, -9999}) + meas("UNIT1", 1910, {15, 16, 999}),
       "MR",
       {{"UNIT1   ", 1900, {1500, 1600}}, {"UNIT1   ", 1910, {150, 160}}},
       {},
       {"          1  UNIT1      1900   1901      2",
        "          2  UNIT1      1910   1911      2"}},
      {"a line holding only an end marker right after its series ended: passed over, the reading goes on",
       meas("MAP973", 1970, {11, 10, 999}) + meas("MAP973", 1980, {999}) + meas("MAP982", 1950, {53, 66, 999}),
       "MR",
       {{"MAP973  ", 1970, {110, 100}}, {"MAP982  ", 1950, {530, 660}}},
       {" *** Series MAP973, line 2: a line that holds only an end marker after the series' end; it is passed over"},
       {"          1  MAP973     1970   1971      2",
        "          2  MAP982     1950   1951      2"}},
      {"a first line with fewer values than its decade: no ring of 0, the values end with the decade",
       meas("HBD1E", 1775, {757, 628, 660, 594}) + meas("HBD1E", 1780, {735, 999}),
       "MR",
       {{"HBD1E   ", 1776, milli({757, 628, 660, 594, 735})}},
       {" *** Series HBD1E, line 1: the year 1775 with 4 values where its decade has 5; they stand at 1776 to 1779"},
       {"          1  HBD1E      1776   1780      5"}},
      {"blank fields among a later line's fields: no rings of 0, the years missing",
       meas("GAPS1", 1910, from(9, 10)) + meas("GAPS1", 1920, from(19, 9)) +
           "GAPS1   1930    16     9     9    15           9\n" + meas("GAPS1", 1940, {21, 999}),
       "MR",
       {{"GAPS1   ", 1910,
         milli(from(9, 19)) + missing(1) + milli({16, 9, 9, 15}) + missing(1) + milli({9}) + missing(4) + milli({21})}},
       {" *** Series GAPS1, line 2: no value for 1929; it is missing",
        " *** Series GAPS1, line 3: no value for 1934; it is missing",
        " *** Series GAPS1, line 3: no values for 1936 to 1939; they are missing"},
       {"          1  GAPS1      1910   1940     31"}},
      {"a \"-\" in column 7 before a digit: the usual columns, as the next line is then the next decade",
       " TKPT1-11780   400   490   810   540   600   560   480   750   420   210\n"
       " TKPT1-11790   210   230 -9999\n",
       "MR",
       {{" TKPT1-1", 1780, {400, 490, 810, 540, 600, 560, 480, 750, 420, 210, 210, 230}}},
       {},
       {"          1   TKPT1-1   1780   1791     12"}},
      {"a year below -999 with the \"-\" in column 8 reads as before",
       "NM001_1-1659   312   141   176   107    78   136   152   168   293\n"
       "NM001_1-1650   100 -9999\n",
       "MR",
       {{"NM001_1 ", -1659, {312, 141, 176, 107, 78, 136, 152, 168, 293, 100}}},
       {},
       {"          1  NM001_1   -1659  -1650     10"}},
      {"a year below -9999 with the \"-\" in column 7 after a digit reads as before: the next line is its next decade",
       "ACM281-11649   138   172   131   126   115   100   110   116    83\n"
       "ACM281-11640   100 -9999\n",
       "MR",
       {{"ACM281  ", -11649, {138, 172, 131, 126, 115, 100, 110, 116, 83, 100}}},
       {},
       {"          1  ACM281   -11649 -11640     10"}},
      {"a \"#\" series whose count runs past its values, then a text line: the values read, the rest missing",
       Columns().at(1, "HASH01").at(80, "#").str() + "\n" +
           Columns().at(1, "N").num(3, 10, 6).num(13, 20, 1900).at(23, "(4F6.0)").str() + "\n" +
           "     1     2     3     4\nSECOND TITLE\n" + meas("TUC001", 1900, {100, 999}),
       "MR",
       {{"HASH01  ", 1900, {1000, 2000, 3000, 4000, M, M}}, {"TUC001  ", 1900, {1000}}},
       {},
       {"          1  HASH01     1900   1905      6",
        "          2  TUC001     1900   1900      1"},
       ">> Sbr DATAR:  Series HASH01 holds 4 of its 6 values: line 4 holds text"},
      {"an index series split at a mistyped year: one series, the line named",
       idx("CHR01", 1900, indexDecade(1000)) + idx("CHR01", 1910, indexDecade(1010)) +
           idx("CHR01", 1290, indexDecade(1020)) + idx("CHR01", 1930, fillersThen(0, {1030, 1031})),
       "IR",
       {{"CHR01   ", 1900,
         [] {
           // CHR01 expects one unbroken run of 32 values, 1000 to 1031, from 1900. This is because
           // the line typed as 1290 is read at the 1920 that was due.
           std::vector<long> v;
           for (int i = 0; i < 32; ++i) v.push_back(1000 + i);
           return v;
         }()}},
       {" *** Series CHR01, line 3: the year 1290 where 1920 was due; its values are read from 1920 on"},
       {"          1  CHR01      1900   1931     32"}},
  };
  // Each case gets a fresh directory, so no corrected file from an earlier case can be read back
  // by mistake.
  for (const auto& c : cases) {
    const std::string dir = freshDir();
    // The data file is always lines.rwl, so the corrected file checked below is always
    // lines.rwl_COR.
    writeFile(dir + "/lines.rwl", c.text);
    // Files of fewer than eight lines have no guess: the format menu.
    const Steps layout = std::string(c.dtype) == "IR" ? Steps{"2"} : MEASUREMENTS_MENU;
    // A nonzero status stops the case with ASSERT, because none of the later checks means anything
    // without a finished run.
    const Session r = runSession(typed(readAndWrite("lines.rwl", layout)), dir);
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.out;
    // The whole transcript is attached, so a mismatch shows the notes in context.
    EXPECT_EQ(afterSummary(r.out), c.notes) << c.what << "\n" << r.out;
    if (!c.shown.empty()) {
      // A negative result from findLine means the line was not printed.
      EXPECT_GE(findLine(splitLines(r.out), c.shown), 0) << c.what << "\n" << r.out;
    }
    // The series list shows each series with its years.
    for (const std::string& row : c.listed)
      EXPECT_GE(findLine(splitLines(r.out), row), 0) << c.what << ": " << row << "\n" << r.out;
    // The corrected file holds every value at its year.
    const ReadBack back = readBack(dir + "/lines.rwl_COR", c.dtype);
    // If back.end is set, the per-series checks are skipped and the read-back transcript is shown
    // instead.
    ASSERT_FALSE(back.end) << c.what << "\n" << back.transcript;
    // The count is checked first so that indexing back.ids, back.first and back.milli with k below
    // stays in range.
    ASSERT_EQ(back.ids.size(), c.series.size()) << c.what << "\n" << readFile(dir + "/lines.rwl_COR");
    for (std::size_t k = 0; k < c.series.size(); ++k) {
      EXPECT_EQ(back.ids[k], c.series[k].id) << c.what;
      // For example, FULL2 is typed at 1205 with six values and must start at 1204, while HBD1E is
      // typed at 1775 with four values and must start at 1776.
      EXPECT_EQ(back.first[k], c.series[k].first) << c.what;
      // For OUT01, the expected milli(from(101, 42)) is 1010 to 1420, one value per year from 1790
      // to 1831, even though its lines were typed out of order. The series number printed here
      // counts from 1, as in the series list.
      EXPECT_EQ(back.milli[k], c.series[k].milli) << c.what << ", series " << k + 1;
    }
  }
}
