// Carrying a correction record into the stored series.
#include <gtest/gtest.h>

#include <vector>

#include "examine/apply.hpp"
#include "examine/examine.hpp"
#include "examine/ringedit.hpp"
#include "support/scripted.hpp"
#include "support/session.hpp"

using namespace ringex;

namespace {
struct Series {
  const char* id;
  int first;
  std::vector<float> values;
};

// A table on its common axis, XRAW holding ten times the values of XALL.
SeriesTable& tableOf(const std::vector<Series>& series) {
  static SeriesTable t;
  t.XALL.fill(MISSING);
  t.XRAW.fill(MISSING);
  t.NC = static_cast<int>(series.size());
  t.DTYPE = "MR";
  int f0 = 9999, l0 = -9999;
  for (const auto& s : series) {
    f0 = std::min(f0, s.first);
    l0 = std::max(l0, s.first + static_cast<int>(s.values.size()) - 1);
  }
  for (int j = 1; j <= t.NC; ++j) {
    const Series& s = series[static_cast<std::size_t>(j - 1)];
    t.IDS(j) = s.id;
    t.IYRS.first(j) = s.first;
    t.IYRS.last(j) = s.first + static_cast<int>(s.values.size()) - 1;
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      t.XALL(s.first - f0 + 1 + static_cast<int>(i), j) = s.values[i];
      t.XRAW(s.first - f0 + 1 + static_cast<int>(i), j) = 10 * s.values[i];
    }
  }
  t.IYRS.first(t.NC + 1) = f0;
  t.IYRS.last(t.NC + 1) = l0;
  return t;
}

// A correction made on the series in column `col`.
CorrectionRecord record(const char* id, int col, int year, char shift, char option) {
  CorrectionRecord c;
  c.MADE = true;
  c.ICOL = col;
  c.CORID = id;
  c.IYRCOR = year;
  c.SHIFTC = shift;
  c.OPTC = option;
  return c;
}

// Column j of XALL from the axis' first year to `last`.
std::vector<float> column(const SeriesTable& t, int j, int last) {
  std::vector<float> v;
  for (int y = t.axisFirst(); y <= last; ++y) v.push_back(t.XALL(y - t.axisFirst() + 1, j));
  return v;
}

bool apply(SeriesTable& t, const CorrectionRecord& c) {
  static float work[MAXYR + 1], serbuf[MAXYR + 1];
  return applyCorrection(t, c, work, serbuf) == Applied::Carried;
}
constexpr float M = MISSING;
}  // namespace

// The one ring edit that the examination's copy and the series table share.
TEST(RingEdit, InsertionsAndDeletionsByShift) {
  struct Case {
    char option, shift;
    int year;
    std::vector<float> values;  // of the series from 1900 after the edit
    int first, last;
  } cases[] = {
      {'D', 'A', 1901, {1, 3, 4}, 1900, 1902},   {'D', 'b', 1901, {1, 3, 4}, 1901, 1903},
      {'D', 'x', 1901, {1, 3, 4, 4}, 1900, 1903}, {'d', 'a', 1903, {1, 2, 3}, 1900, 1902},
      {'I', 'a', 1901, {1, 0, 2, 3, 4}, 1900, 1904}, {'i', 'B', 1900, {0, 1, 2, 3, 4}, 1899, 1903},
      {'I', ' ', 1901, {1, 0, 2, 3}, 1900, 1903},  {'I', 'A', 1904, {1, 2, 3, 4, 0}, 1900, 1904},
      {'M', 'A', 1901, {1, 2, 3, 4}, 1900, 1903},  // no ring edit of its own
  };
  for (const auto& c : cases) {
    std::vector<float> v = {1, 2, 3, 4, -1};
    const ringex::SeriesYears y = ringex::editRing(v.data(), 1900, 1903, c.year, c.option, c.shift);
    const std::string what = std::string(1, c.option) + c.shift + std::to_string(c.year);
    EXPECT_EQ(y.first, c.first) << what;
    EXPECT_EQ(y.last, c.last) << what;
    EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + (y.last - y.first + 1)), c.values) << what;
  }
}

TEST(ApplyCorrection, DeletionsByShiftAnswer) {
  struct Case {
    int year;
    char shift;
    int first, last;
    std::vector<float> col;  // years 1900..1905
  } cases[] = {
      {1902, 'A', 1901, 1903, {M, 1, 3, 4, M, M}},
      {1902, 'a', 1901, 1903, {M, 1, 3, 4, M, M}},
      {1902, 'B', 1902, 1904, {M, M, 1, 3, 4, M}},
      {1902, 'x', 1901, 1904, {M, 1, 3, 4, 4, M}},
      {1904, 'A', 1901, 1903, {M, 1, 2, 3, M, M}},   // the last year
      {1901, 'B', 1902, 1904, {M, M, 2, 3, 4, M}},   // the first year
  };
  for (const auto& c : cases) {
    SeriesTable& t = tableOf({{"OTHER", 1900, {9, 9, 9, 9, 9, 9}}, {"ABC", 1901, {1, 2, 3, 4}}});
    EXPECT_TRUE(apply(t, record("ABC", 2, c.year, c.shift, 'D')));
    EXPECT_EQ(t.IYRS.first(2), c.first) << c.year << c.shift;
    EXPECT_EQ(t.IYRS.last(2), c.last) << c.year << c.shift;
    EXPECT_EQ(column(t, 2, 1905), c.col) << c.year << c.shift;
    EXPECT_EQ(t.IYRS.first(3), 1900);  // deletions never move the ends of the axis
    EXPECT_EQ(t.IYRS.last(3), 1905);
    EXPECT_EQ(column(t, 1, 1905), (std::vector<float>{9, 9, 9, 9, 9, 9}));
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(t.XRAW(r, 2), t.XALL(r, 2) == M ? M : 10 * t.XALL(r, 2));
  }
}

TEST(ApplyCorrection, InsertionsByShiftAnswer) {
  struct Case {
    int year;
    char shift;
    int first, last, l0;
    std::vector<float> col;  // years 1900..1906
  } cases[] = {
      {1902, 'A', 1901, 1905, 1905, {M, 1, 0, 2, 3, 4, M}},
      {1902, 'B', 1900, 1904, 1904, {1, 0, 2, 3, 4, M, M}},
      {1902, ' ', 1901, 1904, 1904, {M, 1, 0, 2, 3, M, M}},
      {1905, 'A', 1901, 1905, 1905, {M, 1, 2, 3, 4, 0, M}},  // after the last year
      {1901, 'A', 1901, 1905, 1905, {M, 0, 1, 2, 3, 4, M}},  // at the first year
  };
  for (const auto& c : cases) {
    SeriesTable& t = tableOf({{"OTHER", 1900, {9, 9, 9, 9, 9}}, {"ABC", 1901, {1, 2, 3, 4}}});
    EXPECT_TRUE(apply(t, record("ABC", 2, c.year, c.shift, 'I')));
    EXPECT_EQ(t.IYRS.first(2), c.first) << c.year << c.shift;
    EXPECT_EQ(t.IYRS.last(2), c.last) << c.year << c.shift;
    EXPECT_EQ(t.IYRS.last(3), c.l0) << c.year << c.shift;
    EXPECT_EQ(column(t, 2, 1906), c.col) << c.year << c.shift;
  }
}

TEST(ApplyCorrection, InsertionsCarryTheEndsOfTheAxis) {
  SeriesTable& t = tableOf({{"A", 1900, {1, 2, 3}}, {"B", 1901, {5, 6}}});
  // With A one year before the last year of a series ending at the latest year.
  ASSERT_TRUE(apply(t, record("B", 2, 1902, 'A', 'i')));
  EXPECT_EQ(t.IYRS.last(3), 1903);
  EXPECT_EQ(column(t, 2, 1903), (std::vector<float>{M, 5, 0, 6}));
  EXPECT_EQ(t.XRAW(3, 2), 0.0f);
  // With B at the first year of a series beginning at the common first year:
  // every series moves one row down.
  ASSERT_TRUE(apply(t, record("A", 1, 1900, 'b', 'I')));
  EXPECT_EQ(t.IYRS.first(3), 1899);
  EXPECT_EQ(t.IYRS.first(1), 1899);
  EXPECT_EQ(column(t, 1, 1903), (std::vector<float>{0, 1, 2, 3, M}));
  EXPECT_EQ(column(t, 2, 1903), (std::vector<float>{M, M, 5, 0, 6}));
  EXPECT_EQ(t.XRAW(5, 2), 60.0f);
}

TEST(ApplyCorrection, TheRecordHandedBackIsCarriedOnce) {
  SeriesTable& t = tableOf({{"ABC", 1901, {1, 2, 3, 4}}});
  static float work[MAXYR + 1], serbuf[MAXYR + 1];
  correction() = record("ABC", 1, 1902, 'A', 'D');
  EXPECT_EQ(carryCorrection(t, work, serbuf), Applied::Carried);
  EXPECT_FALSE(correction().MADE);
  // The next examination hands nothing back: nothing is carried again.
  const Grid once = t.XALL;
  EXPECT_EQ(carryCorrection(t, work, serbuf), Applied::NoRingEdit);
  EXPECT_TRUE(t.XALL == once);
  EXPECT_EQ(t.IYRS.last(1), 1903);
}

TEST(ApplyCorrection, WhatIsNotApplied) {
  SeriesTable& t = tableOf({{"ABC", 1901, {1, 2, 3}}, {"ABC", 1950, {7, 8}}});
  const Grid before = t.XALL;
  testing_support::ScriptedConsole sc;
  CorrectionRecord none = record("ABC", 1, 1902, 'A', 'D');
  none.MADE = false;
  EXPECT_FALSE(apply(t, none));                                  // no correction made
  EXPECT_FALSE(apply(t, record("ABC", 1, 1902, 'A', 'M')));      // a merge
  EXPECT_FALSE(apply(t, record("ABC", 3, 1902, 'A', 'D')));      // no such column
  EXPECT_FALSE(apply(t, record("ABC", 0, 1902, 'A', 'D')));
  EXPECT_FALSE(apply(t, record("ABC", 1, 1900, 'A', 'D')));      // before the series
  EXPECT_FALSE(apply(t, record("ABC", 1, 1904, 'A', 'D')));      // after its last year
  EXPECT_FALSE(apply(t, record("ABC", 1, 1905, 'A', 'I')));      // beyond the year after it
  EXPECT_FALSE(apply(t, record("ABC", 2, 1902, 'A', 'D')));      // a year of the other series of that name
  EXPECT_TRUE(t.XALL == before);
  EXPECT_NE(sc.transcript().find(" *** Correction of ABC not carried into the series: year 1902 lies outside the series\n"),
            std::string::npos)
      << sc.transcript();
  EXPECT_EQ(t.IYRS.last(1), 1903);
}

TEST(ApplyCorrection, EachSeriesOfOneIdentifierByItsOwnColumn) {
  SeriesTable& t = tableOf({{"ABC", 1901, {1, 2, 3}}, {"OTHER", 1901, {5, 6}}, {"ABC", 1902, {7, 8, 9}}});
  EXPECT_TRUE(apply(t, record("ABC", 3, 1903, 'A', 'D')));
  EXPECT_EQ(t.IYRS.last(3), 1903);
  EXPECT_EQ(column(t, 3, 1904), (std::vector<float>{M, 7, 9, M}));
  EXPECT_EQ(column(t, 1, 1904), (std::vector<float>{1, 2, 3, M}));
  EXPECT_TRUE(apply(t, record("ABC", 1, 1902, 'A', 'I')));
  EXPECT_EQ(column(t, 1, 1904), (std::vector<float>{1, 0, 2, 3}));
  EXPECT_EQ(column(t, 3, 1904), (std::vector<float>{M, 7, 9, M}));
}

TEST(ApplyCorrection, TheYearMinus9999IsAYearLikeAnyOther) {
  SeriesTable& t = tableOf({{"NEG", -10001, {1, 2, 3, 4}}});  // -10001 to -9998
  EXPECT_TRUE(apply(t, record("NEG", 1, -9999, 'A', 'D')));
  EXPECT_EQ(t.IYRS.last(1), -9999);
  EXPECT_EQ(column(t, 1, -9998), (std::vector<float>{1, 2, 4, M}));
  EXPECT_TRUE(apply(t, record("NEG", 1, -9999, 'A', 'I')));
  EXPECT_EQ(column(t, 1, -9998), (std::vector<float>{1, 2, 0, 4}));
}

TEST(ApplyCorrection, InsertionsThatDoNotFitTheTableAreRefused) {
  std::vector<float> full(MAXYR, 1.0f);
  SeriesTable& t = tableOf({{"LONG", 1, full}, {"SHORT", 1500, {2, 3}}});
  const Grid before = t.XALL;
  testing_support::ScriptedConsole sc;
  EXPECT_FALSE(apply(t, record("LONG", 1, 100, 'A', 'I')));
  EXPECT_FALSE(apply(t, record("LONG", 1, 100, 'B', 'I')));
  EXPECT_NE(sc.transcript().find("not carried into the series"), std::string::npos);
  EXPECT_TRUE(t.XALL == before);
  EXPECT_EQ(t.IYRS.first(3), 1);
  EXPECT_EQ(t.IYRS.last(3), MAXYR);
  // Within the series' own years it fits: the last value drops out.
  EXPECT_TRUE(apply(t, record("LONG", 1, 100, ' ', 'I')));
  EXPECT_EQ(t.XALL(100, 1), 0.0f);
  EXPECT_EQ(t.XALL(MAXYR, 1), 1.0f);
  // A short series with B inside the axis is no problem.
  EXPECT_TRUE(apply(t, record("SHORT", 2, 1500, 'B', 'I')));
  EXPECT_EQ(t.IYRS.first(2), 1499);
}

TEST(ApplyCorrection, RowsThatDeletionsFreedMakeRoomForAnInsertion) {
  // 1001-1010 and 2998-3000 fill the table's 2000 rows.
  SeriesTable& t = tableOf({{"EARLY", 1001, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {"LATE", 2998, {11, 12, 13}}});
  testing_support::ScriptedConsole sc;
  EXPECT_FALSE(apply(t, record("LATE", 2, 3000, 'A', 'I')));
  ASSERT_TRUE(apply(t, record("EARLY", 1, 1001, 'B', 'D')));
  // EARLY now begins at 1002: the axis gives up 1001 and LATE ends at 3001.
  ASSERT_TRUE(apply(t, record("LATE", 2, 3000, 'A', 'I')));
  EXPECT_EQ(t.IYRS.first(3), 1002);
  EXPECT_EQ(t.IYRS.last(3), 3001);
  EXPECT_EQ(t.IYRS.last(2), 3001);
  EXPECT_EQ(column(t, 1, 1011), (std::vector<float>{2, 3, 4, 5, 6, 7, 8, 9, 10, M}));
  EXPECT_EQ(t.XRAW(1, 1), 20.0f);
  EXPECT_EQ(t.XALL(MAXYR - 2, 2), 12.0f);
  EXPECT_EQ(t.XALL(MAXYR - 1, 2), 0.0f);
  EXPECT_EQ(t.XRAW(MAXYR, 2), 130.0f);
  // LATE ends at 3000 again; an insertion with B at EARLY's first year needs
  // the year 1001 back, which the axis' end no longer takes.
  ASSERT_TRUE(apply(t, record("LATE", 2, 3001, 'A', 'D')));
  ASSERT_TRUE(apply(t, record("EARLY", 1, 1002, 'B', 'I')));
  EXPECT_EQ(t.IYRS.first(3), 1001);
  EXPECT_EQ(t.IYRS.last(3), 3000);
  EXPECT_EQ(column(t, 1, 1011), (std::vector<float>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, M}));
  EXPECT_EQ(t.XRAW(MAXYR, 2), 0.0f);
  EXPECT_EQ(t.XRAW(MAXYR - 1, 2), 120.0f);
  EXPECT_EQ(testing_support::countOf(sc.transcript(), "not carried"), 1) << sc.transcript();
}

TEST(ApplyCorrection, ACorrectionThatTheCorrectedFileCouldNotHoldIsRefused) {
  // Carried into the table, any of these would end the run without a corrected
  // file: every correction made would be lost.
  struct Case {
    const char* dtype;
    int first, n;
    char option;
    int year;
    char shift;
    int refusedYear;  // 0: carried
  } cases[] = {
      {"MR", 9990, 9, 'I', 9998, 'A', 10000},   // the end marker's line would be year 10000
      {"MR", 9990, 9, 'I', 9998, 'B', 0},
      {"IR", 9990, 9, 'I', 9998, 'A', 10000},   // the line of fillers after a full line
      {"CD", 9990, 9, 'I', 9998, 'A', 0},       // the compact header's 8 columns hold it
      {"CR", 9990, 10, 'I', 9999, 'A', 10000},  // the CRU header's last year
      {"MR", -9999, 3, 'I', -9999, 'B', 0},     // -10000 fits the Tucson year's 6 columns
      {"CR", -9999, 3, 'I', -9999, 'B', -10000},
      {"MR", 9990, 10, 'D', 9991, 'x', 0},      // unwritable before already: not made worse
  };
  for (const auto& c : cases) {
    SeriesTable& t = tableOf({{"OTHER", c.first - 5, {1, 2}}, {"ABC", c.first, std::vector<float>(c.n, 0.5f)}});
    t.DTYPE = c.dtype;
    const Grid all = t.XALL, raw = t.XRAW;
    testing_support::ScriptedConsole sc;
    const bool carried = apply(t, record("ABC", 2, c.year, c.shift, c.option));
    const std::string trace = std::string(c.dtype) + " " + std::to_string(c.year) + c.shift;
    EXPECT_EQ(carried, c.refusedYear == 0) << trace;
    if (carried) continue;
    EXPECT_EQ(sc.transcript(), " *** Correction of ABC not carried into the series: year " +
                                   std::to_string(c.refusedYear) +
                                   ": the year would not fit the columns of the corrected file\n")
        << trace;
    EXPECT_TRUE(t.XALL == all) << trace;
    EXPECT_TRUE(t.XRAW == raw) << trace;
    EXPECT_EQ(t.IYRS.first(2), c.first) << trace;
    EXPECT_EQ(t.IYRS.last(2), c.first + c.n - 1) << trace;
    EXPECT_EQ(t.IYRS.first(3), c.first - 5) << trace;
  }
}
