// The cubic smoothing spline against straight lines, sinusoids and scipy's
// curves; the series moved to the rows of their years on the common axis; and
// the spline pass over the table, up to whole runs and its prompt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "examine/examine.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "series/blocks.hpp"
#include "support/plot_recorder.hpp"
#include "support/readback.hpp"
#include "support/scripted.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/tucson_text.hpp"

using namespace ringex;
using platform::RunEnd;
using testing_support::freshDir;
using testing_support::readFile;
using testing_support::realPath;
using testing_support::ScriptedConsole;
using testing_support::splitLines;

namespace {

constexpr float UNTOUCHED = 77.0f;
constexpr double TWO_PI = 6.283185307179586;

struct Fit {
  std::vector<float> curve;
  float P = UNTOUCHED;
  std::string console;
};

// How `f` ended the run; nothing when it returned.
std::optional<RunEnd> endOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunEnd& end) {
    return end;
  }
  return std::nullopt;
}

// Runs the spline on `y` into a curve buffer prefilled with UNTOUCHED and
// checks that the values are left as they were.
Fit spline(const std::vector<float>& y, int N, int NSTIFF = 20) {
  Fit f;
  f.curve.assign(std::max<std::size_t>(y.size(), 4), UNTOUCHED);
  const std::vector<float> before = y;
  ScriptedConsole console;
  SPLINE(N, y.data(), f.curve.data(), f.P, NSTIFF);
  f.console = console.transcript();
  EXPECT_EQ(y, before) << "the values changed";
  return f;
}

// The values of one run divided by the spline curve of that run alone.
std::vector<float> runIndices(const std::vector<float>& y) {
  Fit f = spline(y, static_cast<int>(y.size()));
  std::vector<float> v(y.size());
  for (std::size_t i = 0; i < y.size(); ++i) v[i] = y[i] / f.curve[i];
  return v;
}

std::vector<float> series(int N, double (*value)(int)) {
  std::vector<float> y(static_cast<std::size_t>(N));
  for (int t = 1; t <= N; ++t) y[static_cast<std::size_t>(t - 1)] = static_cast<float>(value(t));
  return y;
}

// Every series of a reference CSV file (a year column, then one column per
// series, NA where a series has no value), from its first to its last value.
std::vector<std::vector<float>> csvSeries(const std::string& path) {
  std::vector<std::string> lines = splitLines(readFile(path));
  std::vector<std::vector<std::string>> cells;
  for (const std::string& l : lines) {
    if (l.empty()) continue;
    std::vector<std::string> row;
    std::stringstream ss(l);
    for (std::string c; std::getline(ss, c, ',');) row.push_back(c);
    cells.push_back(row);
  }
  std::vector<std::vector<float>> out;
  for (std::size_t c = 1; c < cells[0].size(); ++c) {
    std::vector<float> y;
    std::size_t tail = 0;  // size of y at its last value
    for (std::size_t r = 1; r < cells.size(); ++r) {
      const std::string& v = cells[r][c];
      if (v == "NA") {
        if (!y.empty()) y.push_back(MISSING);
        continue;
      }
      y.push_back(std::stof(v));
      tail = y.size();
    }
    y.resize(tail);
    out.push_back(y);
  }
  return out;
}

// scipy's smoothing spline on each series, with the penalty matching p.
std::vector<std::vector<double>> scipyCurves(const std::vector<std::vector<float>>& all, double p) {
  const std::string dir = freshDir("spline");
  {
    std::ofstream in(dir + "/in.txt");
    char buf[32];
    for (const auto& y : all) {
      for (float v : y) {
        std::snprintf(buf, sizeof buf, "%.9g ", static_cast<double>(v));
        in << buf;
      }
      in << '\n';
    }
  }
  char lam[32];
  std::snprintf(lam, sizeof lam, "%.17g", 1.0 / (2.0 * p));
  const std::string cmd = std::string("/usr/bin/python3 ") + RINGEX_SOURCE_DIR + "/tests/support/scipy_spline.py " +
                          dir + "/in.txt " + lam + " " + dir + "/out.txt";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<std::vector<double>> curves;
  for (const std::string& l : splitLines(readFile(dir + "/out.txt"))) {
    std::vector<double> c;
    std::stringstream ss(l);
    for (double v; ss >> v;) c.push_back(v);
    curves.push_back(c);
  }
  return curves;
}

}  // namespace

TEST(Spline, ShortSeriesAreRefusedWithoutAWord) {
  for (int N : {3, 1, 0, -5}) {
    Fit f = spline({1, 2, 3}, N);
    EXPECT_EQ(f.curve[0], -9998.0f) << N;
    EXPECT_EQ(f.curve[1], UNTOUCHED) << N;
    EXPECT_EQ(f.curve[2], UNTOUCHED) << N;
    EXPECT_EQ(f.P, UNTOUCHED) << N;
    EXPECT_EQ(f.console, "") << N;
  }
}

TEST(Spline, ZeroWavelengthFailsTheFactorisationAndTheNextCallStandsAlone) {
  Fit f = spline({1, 5, 2, 7, 3, 8}, 6, 0);
  EXPECT_EQ(f.curve[0], -9999.0f);
  for (std::size_t i = 1; i < f.curve.size(); ++i) EXPECT_EQ(f.curve[i], UNTOUCHED) << i;
  EXPECT_TRUE(std::isnan(f.P));
  EXPECT_EQ(f.console, ">> Sbr SPLINE: Matrix not positive definite\n");

  Fit g = spline({1, 5, 2, 7}, 4);
  EXPECT_NEAR(g.curve[0], 1.5006, 5e-5);
}

TEST(Spline, MoreThan2000ValuesEndTheRunAtOnce) {
  std::vector<float> y(2001, 1.0f), curve(2001, UNTOUCHED);
  float P = UNTOUCHED;
  ScriptedConsole console;
  const auto end = endOf([&] { SPLINE(2001, y.data(), curve.data(), P, 20); });
  ASSERT_TRUE(end) << "the run went on";
  EXPECT_FALSE(end->waitForReturn);
  EXPECT_NE(end->status, 0);
  EXPECT_EQ(console.transcript(),
            "\n *** SERIES TOO LONG FOR SPLINE SUBROUTINE ***\n  *** ENLARGE MXY PARAMETER IN SUBROUTINE ***\n\n");
  EXPECT_EQ(curve[0], UNTOUCHED);
  EXPECT_EQ(P, UNTOUCHED);
}

TEST(Spline, FourValuesLieCloseToTheirStraightLine) {
  Fit f = spline({1, 5, 2, 7}, 4);
  const double expected[] = {1.5006, 3.0001, 4.4979, 6.0014};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(f.curve[static_cast<std::size_t>(i)], expected[i], 5e-5) << i;
  EXPECT_EQ(f.P, 0.0048703873f);
  EXPECT_EQ(f.console, "");
}

TEST(Spline, StraightLinesComeBackExactly) {
  const std::vector<float> lines[] = {
      {1, 2, 3, 4, 5},
      {3, 3, 3, 3},
      std::vector<float>(7, MISSING),
      series(50, [](int t) { return 0.5 + 0.25 * t; }),
      series(2000, [](int t) { return 3.0 - 0.001953125 * t; }),
  };
  for (const auto& y : lines) {
    Fit f = spline(y, static_cast<int>(y.size()));
    for (std::size_t i = 0; i < y.size(); ++i) ASSERT_EQ(f.curve[i], y[i]) << y.size() << " values, at " << i;
  }
}

// Each call stands alone: lengths and wavelengths in any order, a failed
// factorisation among them, give every call the same curve bit for bit.
TEST(Spline, CallsInAnyOrderGiveTheSameCurves) {
  struct Call {
    int N, NSTIFF;
  };
  const Call calls[] = {{2000, 20}, {7, 20}, {1500, 20}, {300, 30}, {12, 0}, {2000, 5}, {4, 20}, {999, 20}};
  auto values = [](int N) { return series(N, [](int t) { return 1.0 + 0.3 * std::sin(0.7 * t) + 0.001 * t; }); };
  std::vector<std::vector<float>> first;
  for (const Call& c : calls) first.push_back(spline(values(c.N), c.N, c.NSTIFF).curve);
  for (std::size_t k = std::size(calls); k-- > 0;) {
    const Call& c = calls[k];
    const std::vector<float> again = spline(values(c.N), c.N, c.NSTIFF).curve;
    ASSERT_EQ(std::memcmp(again.data(), first[k].data(), sizeof(float) * again.size()), 0)
        << c.N << " values, wavelength " << c.NSTIFF;
  }
}

// A sinusoid keeps H = pr / (q^2 + pr) of its amplitude away from the ends,
// q = 2 cos w - 2 and r = (2 + cos w) 2/3 being the symbols of the second
// difference and of the penalty: 50 % at the wavelength.
TEST(Spline, ResponseToSinusoidsIsHalfAtTheWavelength) {
  const double p = 0.004870387098192;
  for (double period : {20.0, 100.0, 50.0, 10.0, 5.0}) {
    const double w = TWO_PI / period;
    std::vector<float> y(400);
    for (int t = 1; t <= 400; ++t) y[static_cast<std::size_t>(t - 1)] = static_cast<float>(10.0 + std::sin(w * t));
    Fit f = spline(y, 400);
    double num = 0, den = 0;
    for (int t = 101; t <= 300; ++t) {
      num += (f.curve[static_cast<std::size_t>(t - 1)] - 10.0) * std::sin(w * t);
      den += std::sin(w * t) * std::sin(w * t);
    }
    const double q = 2 * std::cos(w) - 2, r = (2 + std::cos(w)) * 2 / 3;
    const double H = p * r / (q * q + p * r);
    EXPECT_NEAR(num / den, H, 1e-3) << "period " << period;
    if (period == 20.0) {
      EXPECT_NEAR(num / den, 0.5, 1e-3);
    }
  }
}

namespace {

// The spline of each series lies within 1e-4 (relative) of scipy's.
void expectScipysCurves(const std::vector<std::vector<float>>& all) {
  const double p = 0.004870387098192;
  const auto curves = scipyCurves(all, p);
  ASSERT_EQ(curves.size(), all.size());
  for (std::size_t s = 0; s < all.size(); ++s) {
    const auto& y = all[s];
    Fit f = spline(y, static_cast<int>(y.size()));
    ASSERT_EQ(curves[s].size(), y.size()) << "series " << s;
    double worst = 0;
    for (std::size_t i = 0; i < y.size(); ++i)
      worst = std::max(worst, std::abs(f.curve[i] - curves[s][i]) / std::abs(curves[s][i]));
    EXPECT_LT(worst, 1e-4) << "series " << s << " of " << y.size() << " values";
  }
}

}  // namespace

TEST(Spline, AgreesWithScipysSmoothingSplineOnMadeUpRingWidthsAndMadeSeries) {
  // Ring widths: ridge.csv (a ring of 0 among them) and the made-up site, of
  // up to 1360 years.
  std::vector<std::vector<float>> all = csvSeries(testing_support::fixturePath("tucson/ridge.csv"));
  for (const auto& s : testing_support::madeUpSiteInMillimetres()) all.push_back(s.values);
  ASSERT_EQ(all.size(), 34u);
  // Made series: the fewest values scipy takes, and the most the spline takes
  // with a straight start, so that the first right-hand sides are zero.
  all.push_back({2.5f, 1.0f, 4.0f, 3.5f, 0.5f});
  all.push_back(series(2000, [](int t) {
    return t <= 40 ? 1.0 + 0.01 * t : 2.0 + std::sin(0.7 * t) + 0.3 * std::cos(0.05 * t);
  }));
  expectScipysCurves(all);
}

TEST(Spline, AgreesWithScipysSmoothingSplineOnRealSeries) {
  SKIP_WITHOUT_SHARED_DATA();
  std::vector<std::vector<float>> all = csvSeries(realPath("ca533.csv"));
  for (auto& y : csvSeries(realPath("co021.csv"))) all.push_back(y);
  ASSERT_EQ(all.size(), 69u);
  expectScipysCurves(all);
}

// ---- alignment on the common year axis and the spline pass ----

namespace {

struct SeriesDef {
  const char* id;
  int first;
  std::vector<float> values;
};

// A table as the reading leaves it: every series from row 1 of its column.
std::unique_ptr<SeriesTable> tableOf(const std::vector<SeriesDef>& defs) {
  auto t = std::make_unique<SeriesTable>();
  t->XALL.fill(MISSING);
  t->XRAW.fill(MISSING);
  int lo = 9999, hi = -9999;
  for (const SeriesDef& s : defs) {
    const int j = ++t->NC;
    const int N = static_cast<int>(s.values.size());
    t->IDS(j) = s.id;
    t->IYRS.first(j) = s.first;
    t->IYRS.last(j) = s.first + N - 1;
    lo = std::min(lo, s.first);
    hi = std::max(hi, s.first + N - 1);
    for (int i = 1; i <= N; ++i) t->XALL(i, j) = s.values[static_cast<std::size_t>(i - 1)];
  }
  t->IYRS.first(t->NC + 1) = lo;
  t->IYRS.last(t->NC + 1) = hi;
  return t;
}

std::vector<float> ramp(int N, float start) {
  std::vector<float> v(static_cast<std::size_t>(N));
  for (int i = 0; i < N; ++i) v[static_cast<std::size_t>(i)] = start + static_cast<float>(i);
  return v;
}

std::vector<float> wiggle(int N) {
  return series(N, [](int t) { return 1.0 + 0.5 * std::sin(0.9 * t) + 0.01 * t; });
}

// Column j holds `values` from `row` on and -9.99 in every other row.
void expectColumn(const SeriesTable& t, int j, int row, const std::vector<float>& values) {
  for (int r = 1; r <= MAXYR; ++r) {
    const int i = r - row;
    const float want = i >= 0 && i < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(i)] : MISSING;
    ASSERT_EQ(t.XALL(r, j), want) << "column " << j << " row " << r;
  }
}

}  // namespace

TEST(Alignment, EverySeriesMovesToTheRowsOfItsYears) {
  // The earliest first year is 1801; the last series ends in row 2000.
  const std::vector<SeriesDef> defs = {
      {"LATE", 1850, ramp(51, 100)},   // moves down 49 rows, over itself
      {"EARLY", 1801, ramp(50, 200)},  // stays
      {"EMPTY", 1900, {}},             // no values, last year 1899
      {"FAR", 3791, ramp(10, 300)},    // moves down further than its length
  };
  auto t = tableOf(defs);
  SeriesTable before = *t;
  alignOnCommonAxis(*t);
  expectColumn(*t, 1, 50, defs[0].values);
  expectColumn(*t, 2, 1, defs[1].values);
  expectColumn(*t, 3, 1, {});
  expectColumn(*t, 4, 1991, defs[3].values);
  for (int j = 5; j <= MAXSER; ++j) expectColumn(*t, j, 1, {});
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(t->IYRS.first(k), before.IYRS.first(k)) << k;
    EXPECT_EQ(t->IYRS.last(k), before.IYRS.last(k)) << k;
  }
}

TEST(Alignment, ASpanAbove2000YearsEndsTheRunBeforeAnythingMoves) {
  auto t = tableOf({{"A", 1801, ramp(10, 1)}, {"B", 3791, ramp(11, 50)}});  // 1801 to 3801
  const Grid before = t->XALL;
  ScriptedConsole console;
  const auto end = endOf([&] { alignOnCommonAxis(*t); });
  ASSERT_TRUE(end) << "the run went on";
  EXPECT_TRUE(end->waitForReturn);
  EXPECT_NE(end->status, 0);
  EXPECT_EQ(console.transcript(), "\n *** Years of the file span more than the table holds:  2001 >  2000 MAX ***\n\n");
  EXPECT_TRUE(t->XALL == before);
}

TEST(SplinePass, EverySeriesIsDividedByItsCurveInItsOwnRows) {
  const std::vector<SeriesDef> defs = {
      {"FIRST", 1900, wiggle(30)},
      {"SHORT", 1905, {1.5f, 2.5f, 3.5f}},
      {"EMPTY", 1920, {}},
  };
  auto t = tableOf(defs);
  alignOnCommonAxis(*t);
  t->XRAW = t->XALL;
  std::vector<float> curve(MAXYR, UNTOUCHED);
  ScriptedConsole console;
  splineAll(*t, curve.data());

  EXPECT_EQ(console.transcript(),
            " *** No indices for series SHORT   : fewer than 4 values\n"
            " *** No indices for series EMPTY   : fewer than 4 values\n");
  expectColumn(*t, 1, 1, runIndices(defs[0].values));
  expectColumn(*t, 2, 6, {});  // no curve, no indices: nothing left of the measurements
  expectColumn(*t, 3, 1, {});
  for (int j = 4; j <= MAXSER; ++j) expectColumn(*t, j, 1, {});
  // The raw table keeps the measurements.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(t->XRAW(5 + i, 2), defs[1].values[static_cast<std::size_t>(i - 1)]);
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(t->XRAW(i, 1), defs[0].values[static_cast<std::size_t>(i - 1)]);
}

namespace {

// Years without a value, as the reading leaves them: -999 marks and gaps.
std::vector<float> missingYears(int n) { return std::vector<float>(static_cast<std::size_t>(n), MISSING); }

// A run of n measured values, different from run to run.
std::vector<float> run(int n, int from) {
  std::vector<float> y(static_cast<std::size_t>(n));
  for (int t = 0; t < n; ++t)
    y[static_cast<std::size_t>(t)] = static_cast<float>(1.0 + 0.5 * std::sin(0.9 * (t + from)) + 0.01 * (t + from));
  return y;
}

// A series laid out of pieces, each either missing years or one run.
struct Pieces {
  const char* id;
  int first;
  std::vector<std::vector<float>> pieces;

  std::vector<float> values() const {
    std::vector<float> v;
    for (const auto& p : pieces) v.insert(v.end(), p.begin(), p.end());
    return v;
  }
  // Each run of four values or more divided by the spline curve of that run
  // alone; missing years, and the years of a shorter run, MISSING.
  std::vector<float> indices() const {
    std::vector<float> v;
    for (const auto& p : pieces) {
      if (p.size() < 4 || p[0] == MISSING) {
        v.insert(v.end(), p.size(), MISSING);
        continue;
      }
      const std::vector<float> indices = runIndices(p);
      v.insert(v.end(), indices.begin(), indices.end());
    }
    return v;
  }
};

}  // namespace

TEST(SplinePass, EachRunOfMeasuredValuesHasACurveOfItsOwnAndMissingYearsStayMissing) {
  const std::vector<Pieces> series = {
      // 1904 and 1933 (marks) and 1920-1929 (a gap) cut it; 1930-1932 and 1941 are too short.
      {"GAPS", 1900, {run(4, 0), missingYears(1), run(15, 10), missingYears(10), run(3, 30), missingYears(1),
                      run(6, 40), missingYears(1), run(1, 50), missingYears(1), run(13, 60)}},
      {"EDGES", 1950, {missingYears(2), run(10, 70), missingYears(1)}},
      {"NONE", 1980, {missingYears(5)}},
      {"TINY", 1990, {run(1, 80), missingYears(1), run(1, 90)}},
  };
  std::vector<SeriesDef> defs;
  for (const Pieces& p : series) defs.push_back({p.id, p.first, p.values()});
  auto t = tableOf(defs);
  alignOnCommonAxis(*t);
  std::vector<float> curve(MAXYR, UNTOUCHED);
  ScriptedConsole console;
  splineAll(*t, curve.data());

  EXPECT_EQ(console.transcript(),
            " *** No indices for series GAPS, 1930 to 1932: fewer than 4 values\n"
            " *** No indices for series GAPS, 1941: fewer than 4 values\n"
            " *** No indices for series NONE    : fewer than 4 values\n"
            " *** No indices for series TINY, 1990: fewer than 4 values\n"
            " *** No indices for series TINY, 1992: fewer than 4 values\n");
  for (std::size_t k = 0; k < series.size(); ++k)
    expectColumn(*t, static_cast<int>(k) + 1, series[k].first - 1899, series[k].indices());
}

TEST(SplinePass, AFullTableSharedAmongThreadsGivesWhatOnePassGives) {
  // 400 series of 1000 values, enough for the pass to share them among
  // threads where the machine has cores; every 37th begins with a run too
  // short for the spline, so that lines come from every share.
  std::vector<Pieces> series;
  std::vector<std::string> ids;
  std::string said;
  for (int j = 0; j < 400; ++j) {
    char id[8];
    std::snprintf(id, sizeof id, "S%03d", j);
    ids.push_back(id);
    if (j % 37 == 0) {
      series.push_back({nullptr, 1000, {run(3, j), missingYears(1), run(996, j)}});
      said += " *** No indices for series " + ids.back() + ", 1000 to 1002: fewer than 4 values\n";
    } else {
      series.push_back({nullptr, 1000, {run(1000, j)}});
    }
  }
  std::vector<SeriesDef> defs;
  for (std::size_t j = 0; j < series.size(); ++j) defs.push_back({ids[j].c_str(), 1000, series[j].values()});
  auto t = tableOf(defs);
  alignOnCommonAxis(*t);
  std::vector<float> curve(MAXYR, UNTOUCHED);
  ScriptedConsole console;
  splineAll(*t, curve.data());

  EXPECT_EQ(console.transcript(), said);
  for (std::size_t k = 0; k < series.size(); ++k) expectColumn(*t, static_cast<int>(k) + 1, 1, series[k].indices());
}

// ---- a whole run: measurements with -999 marks and a gap, splined and drawn ----

namespace {

// A ring width in 0.01 mm of the made-up run below.
int width(int year) { return testing_support::madeUpWidth(0, year); }
std::vector<int> widths(int from, int to) {
  std::vector<int> v;
  for (int y = from; y <= to; ++y) v.push_back(width(y));
  return v;
}
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The plline points "year,value" of a series: its index in every year, -9.99
// where it has none.
std::string points(const SeriesTable& t, int j, int from, int to) {
  std::string s = "plline " + std::to_string(to - from + 1);
  char buf[64];
  for (int y = from; y <= to; ++y) {
    std::snprintf(buf, sizeof buf, " %d,%g", y, static_cast<double>(t.XALL(y - t.axisFirst() + 1, j)));
    s += buf;
  }
  return s;
}

}  // namespace

TEST(SplinePass, AWholeRunDrawsNoIndexAtAMissingYearAndEveryOtherFromItsOwnRun) {
  using testing_support::meas;
  const std::vector<int> M = {-999};
  const std::string text =
      meas("GAPS", 1900, widths(1900, 1903) + M + widths(1905, 1909)) +  // a -999 mark in 1904
      meas("GAPS", 1910, widths(1910, 1919)) +                           // no line of 1920: a gap
      meas("GAPS", 1930, widths(1930, 1932) + M + widths(1934, 1939)) +  // a run of three years
      meas("GAPS", 1940, M + widths(1941, 1941) + M + widths(1943, 1949)) +  // and one of one
      meas("GAPS", 1950, widths(1950, 1955) + std::vector<int>{999}) +
      meas("CLEAN", 1903, widths(1903, 1909)) + meas("CLEAN", 1910, widths(1910, 1919)) +
      meas("CLEAN", 1920, widths(1920, 1929)) + meas("CLEAN", 1930, widths(1930, 1934) + std::vector<int>{999});
  const std::string path = freshDir("splinerun") + "/gaps.rwl";
  testing_support::writeFile(path, text);

  ScriptedConsole console(path + "\n"                // file name
                          "\n"                       // Tucson measurements: yes
                          "\n"                       // spline: yes
                          "1\n2\n\n"                 // pick both
                          "\n"                       // HIT RETURN TO CONTINUE: the plot is drawn
                          "c\nz\n1905\n1919\n"       // zoom on 1905-1919
                          "c\n\n"                    // back to the selection
                          "\n",                      // no pick: the corrected file is written
                          true);
  testing_support::PlotRecorder rec;
  const auto end = endOf([] { MAIN(); });
  ASSERT_TRUE(end) << console.transcript();
  EXPECT_EQ(end->status, 0) << console.transcript();
  const std::string shown = console.transcript();
  EXPECT_NE(shown.find(" *** No indices for series GAPS, 1930 to 1932: fewer than 4 values\n"
                       " *** No indices for series GAPS, 1941: fewer than 4 values\n"
                       "\n OKAY, THE SPLINING IS DONE\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(testing_support::countOf(shown, "No indices"), 2) << shown;

  // The table: every run of four years or more divided by its own curve,
  // every other year of GAPS missing; CLEAN, without a missing year, as one run.
  const SeriesTable& t = table();
  ASSERT_EQ(t.NC, 2);
  ASSERT_EQ(t.axisFirst(), 1900);
  auto expectRun = [&t](int j, int from, int to) {
    const int n = to - from + 1, D = from - 1900;
    const std::vector<float> indices = runIndices(std::vector<float>(t.XRAW.column(j) + D, t.XRAW.column(j) + D + n));
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(t.XALL(D + i + 1, j), indices[static_cast<std::size_t>(i)]) << t.IDS(j).str() << " " << from + i;
  };
  for (auto [from, to] : {std::pair{1900, 1903}, {1905, 1919}, {1934, 1939}, {1943, 1955}}) expectRun(1, from, to);
  for (int y : {1904, 1920, 1925, 1929, 1930, 1931, 1932, 1933, 1940, 1941, 1942})
    EXPECT_EQ(t.XALL(y - 1899, 1), MISSING) << y;
  EXPECT_EQ(t.XRAW(1941 - 1899, 1), static_cast<float>(width(1941) * 0.01));  // the values as read stay
  expectRun(2, 1903, 1934);

  // The drawings: a missing year is a point of -9.99 and takes the value axis
  // down to 0; a window of measured years only starts at its smallest index.
  ASSERT_EQ(rec.drawings(), 2);
  const auto whole = rec.drawing(1), zoomed = rec.drawing(2);
  const auto lines = [](const std::vector<std::string>& calls, const char* name) {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind(name, 0) == 0) out.push_back(c);
    return out;
  };
  EXPECT_EQ(lines(whole, "plline"), (std::vector<std::string>{points(t, 1, 1900, 1955), points(t, 2, 1903, 1934)}));
  EXPECT_EQ(lines(zoomed, "plline"), (std::vector<std::string>{points(t, 1, 1905, 1919), points(t, 2, 1905, 1919)}));
  ASSERT_EQ(lines(whole, "plwind").size(), 1u);
  EXPECT_EQ(lines(whole, "plwind")[0].rfind("plwind 1900 1955 0 ", 0), 0u) << lines(whole, "plwind")[0];
  float smallest = 9999.0f;
  for (int j : {1, 2})
    for (int y = 1905; y <= 1919; ++y) smallest = std::min(smallest, t.XALL(y - 1899, j));
  char wind[64];
  std::snprintf(wind, sizeof wind, "plwind 1905 1919 %g ", static_cast<double>(smallest));
  ASSERT_EQ(lines(zoomed, "plwind").size(), 1u);
  EXPECT_EQ(lines(zoomed, "plwind")[0].rfind(wind, 0), 0u) << lines(zoomed, "plwind")[0];
}

// The public file: TOU36B has no values in 1870-1875, then four years.
TEST(SplinePass, EveryIndexOfAPublicFileComesFromItsOwnRun) {
  SKIP_WITHOUT_SHARED_DATA();
  const testing_support::ReadBack r = testing_support::readBack(testing_support::sharedPath("outside/mar048.rwl"));
  ASSERT_FALSE(r.end) << r.transcript;
  auto t = std::make_unique<SeriesTable>();
  t->XALL = *r.table;
  t->NC = static_cast<int>(r.ids.size());
  for (int j = 1; j <= t->NC; ++j) {
    t->IDS(j) = r.ids[static_cast<std::size_t>(j - 1)];
    t->IYRS.first(j) = r.first[static_cast<std::size_t>(j - 1)];
    t->IYRS.last(j) = r.last[static_cast<std::size_t>(j - 1)];
  }
  t->axisFirst() = r.spanFirst;
  t->axisLast() = r.spanLast;
  alignOnCommonAxis(*t);
  t->XRAW = t->XALL;
  std::vector<float> curve(MAXYR);
  ScriptedConsole console;
  splineAll(*t, curve.data());

  int tou36b = 0, runs = 0;
  for (int j = 1; j <= t->NC; ++j) {
    if (t->IDS(j).trimmed() == "TOU36B") tou36b = j;
    const int N = t->length(j), D = t->offset(j);
    for (int b = 0; b < N;) {
      if (t->XRAW(D + b + 1, j) == MISSING) {
        ASSERT_EQ(t->XALL(D + b + 1, j), MISSING) << t->IDS(j).str() << " " << t->IYRS.first(j) + b;
        ++b;
        continue;
      }
      int e = b;
      while (e < N && t->XRAW(D + e + 1, j) != MISSING) ++e;
      ASSERT_GE(e - b, 4) << t->IDS(j).str() << " " << t->IYRS.first(j) + b;  // the file has no shorter run
      const std::vector<float> indices =
          runIndices(std::vector<float>(t->XRAW.column(j) + D + b, t->XRAW.column(j) + D + e));
      for (int i = b; i < e; ++i)
        ASSERT_EQ(t->XALL(D + i + 1, j), indices[static_cast<std::size_t>(i - b)])
            << t->IDS(j).str() << " " << t->IYRS.first(j) + i;
      ++runs;
      b = e;
    }
  }
  EXPECT_GT(runs, t->NC);  // some series are cut
  EXPECT_EQ(console.transcript(), "");
  ASSERT_GT(tou36b, 0);
  ASSERT_EQ(t->IYRS.first(tou36b), 1732);
  ASSERT_EQ(t->IYRS.last(tou36b), 1879);
  const int D = t->offset(tou36b);
  for (int y = 1870; y <= 1875; ++y) EXPECT_EQ(t->XALL(D + y - 1731, tou36b), MISSING) << y;
  for (int y = 1876; y <= 1879; ++y) EXPECT_NE(t->XALL(D + y - 1731, tou36b), MISSING) << y;
}

TEST(SplinePass, ThePromptTakesYesByDefaultAndSlashEndsTheRun) {
  struct Case {
    const char* answer;
    bool splined;
  } cases[] = {{"", true}, {"y", true}, {"Yes", true}, {" n", true}, {"n", false}, {"No", false}, {"x", false}};
  const std::string prompt = "\n SPLINE BEFORE EXAMINATION? <Y>/N (/ TO EXIT==> ";
  for (const Case& c : cases) {
    auto t = tableOf({{"ONE", 1900, wiggle(20)}});
    const Grid raw = t->XALL;
    ScriptedConsole console(std::string(c.answer) + "\n");
    splinePrompt(*t);
    if (c.splined) {
      EXPECT_EQ(console.transcript(), prompt + "\n OKAY, THE SPLINING IS DONE\n") << c.answer;
      EXPECT_EQ(t->UNITS.str(), platform::padTo("INDICES", 20)) << c.answer;
      EXPECT_NE(t->XALL(1, 1), raw(1, 1)) << c.answer;
    } else {
      EXPECT_EQ(console.transcript(), prompt) << c.answer;
      EXPECT_EQ(t->UNITS.str(), platform::padTo("MILLIMETERS", 20)) << c.answer;
      EXPECT_TRUE(t->XALL == raw) << c.answer;
    }
  }

  for (const char* answer : {"/", "/n"}) {
    auto t = tableOf({{"ONE", 1900, wiggle(20)}});
    const Grid raw = t->XALL;
    ScriptedConsole console(std::string(answer) + "\n");
    const auto end = endOf([&] { splinePrompt(*t); });
    ASSERT_TRUE(end) << "the run went on: " << answer;
    EXPECT_TRUE(end->waitForReturn);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(console.transcript(), prompt + " HASTA LA BYE BYE, BABY!\n");
    EXPECT_TRUE(t->XALL == raw);
  }
}
