#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "support/scripted.hpp"
#include "support/session.hpp"
#include "support/tucson_text.hpp"

using namespace ringex;
using testing_support::fillersThen;
using testing_support::freshDir;
using testing_support::idx;
using testing_support::meas;
using testing_support::ScriptedConsole;
using testing_support::splitLines;
using testing_support::writeFile;

namespace {

constexpr int UNIT = 10;

struct Call {
  std::string id;
  int ify = 0;
  int n = 0;
  std::vector<long> milli;  // values in thousandths
  std::string ctype;
  std::string title;
  int nread = 0;
};

struct Expect {
  std::string id;
  int ify = 0;
  int n = 0;
  std::vector<long> milli;
};

struct Reading {
  std::vector<Call> calls;
  std::string transcript;
  bool ended = false;  // the run ended inside TRRW
  platform::RunEnd end;
};

// Calls TRRW with a fresh copy of `code` until the count falls below 1 (at most `max` calls).
Reading readCalls(const std::string& text, const char* code = "MR", int max = 10, int nread = 0) {
  const std::string path = freshDir() + "/data.rwl";
  writeFile(path, text);
  Reading r;
  ScriptedConsole sc;
  platform::TextUnit& u = platform::unit(UNIT);
  EXPECT_TRUE(u.openExisting(path));
  static float X[MAXYR];
  int NREAD = nread;
  try {
    for (int i = 0; i < max; ++i) {
      Field<8> ID;
      Field<2> CTYPE(code);
      Field<80> TITLE("left over");
      const Field<3> CEND;
      int IFY = 12345, N = 12345;
      TRRW(ID, IFY, N, X, nullptr, NREAD, UNIT, CTYPE, TITLE, CEND, MAXYR);
      Call c{ID.str(), IFY, N, {}, CTYPE.str(), TITLE.trimmed(), NREAD};
      for (int k = 0; k < std::min(N, MAXYR); ++k) c.milli.push_back(std::lround(X[k] * 1000.0));
      r.calls.push_back(c);
      if (N < 1) break;
    }
  } catch (const platform::RunEnd& e) {
    r.ended = true;
    r.end = e;
  }
  u.close();
  r.transcript = sc.transcript();
  return r;
}

}  // namespace

TEST(TucsonReader, SeriesByDecadeRuleEndMarkersAndScales) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<Expect> expect;
  } cases[] = {
      {"first year 1905: five values of the first line; the second line counts from 1910",
       meas("A1", 1905, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + meas("A1", 1777, {11, 12, 999}),
       {{"A1      ", 1905, 7, {10, 20, 30, 40, 50, 110, 120}}}},
      {"first year -5: five values, the next line starts at 0",
       meas("N5", -5, {1, 2, 3, 4, 5, 6}) + meas("N5", 0, {7, 999}), {{"N5      ", -5, 6, {10, 20, 30, 40, 50, 70}}}},
      {"first years -10 and -1: ten values and one",
       meas("N10", -10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + meas("N10", 0, {999}) + meas("N1", -1, {4, 5}) +
           meas("N1", 0, {6, 999}),
       {{"N10     ", -10, 10, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}}, {"N1      ", -1, 2, {40, 60}}}},
      {"ended by -9999: thousandths; ended by 999: hundredths",
       meas("T", 1900, {1000, 1500, -9999}) + meas("H", 1900, {1000, 1500, 999}),
       {{"T       ", 1900, 2, {1000, 1500}}, {"H       ", 1900, 2, {10000, 15000}}}},
      {"999 with more values after it and the series' next decade on the next line: a ring, in the unit "
       "that the end marker -9999 gives every value",
       meas("C", 1900, {1234, 999, 555, 1, 2, 3, 4, 5, 6, 7}) + meas("C", 1910, {1, -9999}),
       {{"C       ", 1900, 11, {1234, 999, 555, 1, 2, 3, 4, 5, 6, 7, 1}}}},
      {"999 filling a line, the series' next decade after it: a ring",
       meas("F", 1905, {10, 20, 30, 40, 999}) + meas("F", 1910, {50, -9999}), {{"F       ", 1905, 6, {10, 20, 30, 40, 999, 50}}}},
      {"999 before the marker -9999 on its line: a ring",
       meas("G", 1900, {10, 20, 999, -9999}), {{"G       ", 1900, 3, {10, 20, 999}}}},
      {"999 with values after it but another series next: the end marker, in hundredths",
       meas("C", 1900, {1234, 999, 555}) + meas("D", 1910, {1, -9999}),
       {{"C       ", 1900, 1, {12340}}, {"D       ", 1910, 1, {1}}}},
      {"999 with blanks after it on its line: the end marker, though the series' next decade follows",
       meas("E", 1900, {12, 999}) + meas("E", 1910, {1, -9999}), {{"E       ", 1900, 1, {120}}, {"E       ", 1910, 1, {1}}}},
      {"999 filling a line, another series next: the end marker",
       meas("H", 1905, {10, 20, 30, 40, 999}) + meas("K", 1910, {5, -9999}),
       {{"H       ", 1905, 4, {100, 200, 300, 400}}, {"K       ", 1910, 1, {5}}}},
      {"a line after the first with fewer values and no end marker: the empty fields are 0",
       meas("S", 1900, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + meas("S", 1910, {11, 12}) + meas("S", 1920, {13, 999}),
       {{"S       ", 1900, 21, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 0, 0, 0, 0, 0, 0, 0, 0, 130}}}},
      {"blank lines between and inside series hold nothing: each series keeps its identifier, years and values",
       meas("P", 1900, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\n   \t \n" + meas("P", 1910, {11, 999}) + "\n" +
           meas("Q", 1910, {2, 999}),
       {{"P       ", 1900, 11, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}}, {"Q       ", 1910, 1, {20}}}},
      {"only an identifier in columns 1-8: a text line, and the series after it keeps its own years",
       std::string("ONLYID\n") + meas("X", 1910, {2, 999}), {{"X       ", 1910, 1, {20}}}},
      {"an end marker before the first value: count 0, and the reading stops there",
       meas("E", 1900, {999}) + meas("F", 1900, {5, 999}), {{"E       ", 1900, 0, {}}}},
      {"index layout, first year 1905: pairs 6-10 only; a filler ends the series",
       idx("IX", 1905, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {987, 9}, {1000, 9}, {1100, 9}, {1200, 9}, {1300, 9}}) +
           idx("IX", 1910, fillersThen(0, {900, 800})),
       {{"IX      ", 1905, 7, {987, 1000, 1100, 1200, 1300, 900, 800}}}},
      {"index layout: a value of 9990 or more ends, 9989 does not",
       idx("IY", 1900, fillersThen(0, {9989, 9999, 5})), {{"IY      ", 1900, 1, {9989}}}},
      {"index layout: fillers before the first value of a line with the decade's first year give count 0",
       idx("IZ", 1900, fillersThen(3, {1000, 1100})), {{"IZ      ", 1900, 0, {}}}},
  };
  for (const auto& c : cases) {
    Reading r = readCalls(c.text);
    ASSERT_FALSE(r.ended) << c.what;
    ASSERT_GE(r.calls.size(), c.expect.size()) << c.what;
    for (std::size_t i = 0; i < c.expect.size(); ++i) {
      const Call& got = r.calls[i];
      EXPECT_EQ(got.id, c.expect[i].id) << c.what;
      EXPECT_EQ(got.ify, c.expect[i].ify) << c.what;
      EXPECT_EQ(got.n, c.expect[i].n) << c.what;
      EXPECT_EQ(got.milli, c.expect[i].milli) << c.what;
    }
  }
}

TEST(TucsonReader, ValuesInSinglePrecisionFromBothScales) {
  const std::string path = freshDir() + "/v.rwl";
  writeFile(path, meas("T", 1900, {1000, 1500, 1234, -9999}) + meas("H", 1900, {123, 1000, 999}) +
                      idx("I", 1900, fillersThen(0, {987})));
  ScriptedConsole sc;
  platform::unit(UNIT).openExisting(path);
  float X[MAXYR];
  int NREAD = 0, IFY = 0, N = 0;
  Field<8> ID;
  Field<80> TITLE;
  const std::vector<std::vector<float>> expect = {{1.0f, 1.5f, 1.234f}, {1.23f, 10.0f}, {0.987f}};
  for (const auto& e : expect) {
    Field<2> CTYPE("MR");
    TRRW(ID, IFY, N, X, nullptr, NREAD, UNIT, CTYPE, TITLE, Field<3>(), MAXYR);
    ASSERT_EQ(N, static_cast<int>(e.size()));
    for (std::size_t k = 0; k < e.size(); ++k) EXPECT_EQ(X[k], e[k]) << k;
  }
  platform::unit(UNIT).close();
}

TEST(TucsonReader, EndOfFileBeforeTheEndMarkerLosesTheSeries) {
  // A series that runs on without its end marker takes in the next one, and the end of file loses both.
  Reading r = readCalls(meas("A", 1900, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + meas("B", 1900, {1, 2, 3}), "MR", 10, -999);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].n, -999);
  EXPECT_EQ(r.calls[0].nread, -999);
  // An empty file: the first read after an end of file (NREAD -999) counts from 0.
  Reading e = readCalls(meas("A", 1900, {1, 999}), "MR", 10, -999);
  ASSERT_EQ(e.calls.size(), 2u);
  EXPECT_EQ(e.calls[0].nread, 1);
  EXPECT_EQ(e.calls[1].n, -999);
  EXPECT_EQ(e.calls[1].nread, -999);
}

TEST(TucsonReader, YearVariantsBelowMinus999) {
  struct Case {
    const char* line;
    const char* code;
    const char* id;
    int year;  // 0 with an empty id: the line is a text line
    int n = 5;
  } cases[] = {
      {"SS004B -2649   680   630   470   620   510   320   410   200   300\n", "MR", "SS004B  ", -2649, 9},
      {"ABCDEF-10005   100   200   300   400   500\n", "MR", "ABCDEF  ", -10005},
      {"ABCDEFG-1905   100   200   300   400   500\n", "MR", "ABCDEFG ", -1905},  // a hyphen of the identifier
      {"ABCDEF-G1905   100   200   300   400   500\n", "MR", "ABCDEF-G", 1905},  // no long year: the usual columns
      {"ABCD-X19059990  09990  09990  09990  09990  0 100  1 200  1 300  1 400  1 500  1\n", "IR", "ABCD-X  ", 1905},
      {"ABCDEF-G19Z5   100   200   300   400   500\n", "MR", "", 0},              // letters in the year: text
      {"ABCDEFGH1905   100   200   300   400   500\n", "MR", "ABCDEFGH", 1905},
      {"ABCDE-10059990  09990  09990  09990  09990  0 950  5 960  5 970  5 980  5 990  5\n", "IR", "ABCDE   ", -1005},
      {"ABCD-100059990  09990  09990  09990  09990  0 950  5 960  5 970  5 980  5 990  5\n", "IR", "ABCD    ", -10005},
  };
  for (const auto& c : cases) {
    // A second line ends the series whichever layout the first line has.
    std::string text = std::string(c.line) + meas("END", 0, {-9999}) + idx("END", 0, fillersThen(0, {}));
    Reading r = readCalls(text, c.code, 1);
    ASSERT_EQ(r.calls.size(), 1u) << c.line;
    if (c.id[0] == '\0') {
      EXPECT_NE(r.transcript.find(" Title of data:\n " + std::string(c.line).substr(0, 42)), std::string::npos)
          << c.line;
      continue;
    }
    EXPECT_EQ(r.calls[0].id, c.id) << c.line;
    EXPECT_EQ(r.calls[0].ify, c.year) << c.line;
    EXPECT_EQ(r.calls[0].n, c.n) << c.line;
  }
}

TEST(TucsonReader, LineTypeDecidedLineByLine) {
  const std::string indexLine = idx("IX", 1900, fillersThen(0, {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900}));
  const std::string shortIndex = "IX    1910 950  5 960  5\n";  // columns 73-80 blank: the type of the line before
  const std::string endIndex = idx("IX", 1920, fillersThen(0, {}));
  struct Case {
    const char* what;
    std::string text;
    const char* code;
    int n;
    std::vector<long> milli;
    const char* ctype;  // type of the last line
  } cases[] = {
      {"an index line in a measurement call is read as indices", indexLine + endIndex, "MR", 10,
       {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900}, "IR"},
      {"a measurement line in an index call is read as measurements", meas("M", 1900, {5, 6, 999}), "IR", 2,
       {50, 60}, "MR"},
      {"a short index line keeps the index type of the line before", indexLine + shortIndex + endIndex, "MR", 20,
       {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 950, 960, 0, 0, 0, 0, 0, 0, 0, 0}, "IR"},
      {"a six-column value with columns 73-80 blank keeps the measurement type",
       meas("W", 1900, {123456, 1, 2, 3, 4, 5, 6, 7, 8, 9}) + meas("W", 1910, {-9999}), "MR", 10,
       {123456, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "MR"},
  };
  for (const auto& c : cases) {
    Reading r = readCalls(c.text, c.code, 1);
    ASSERT_EQ(r.calls.size(), 1u) << c.what;
    EXPECT_EQ(r.calls[0].n, c.n) << c.what;
    EXPECT_EQ(r.calls[0].milli, c.milli) << c.what;
    EXPECT_EQ(r.calls[0].ctype, c.ctype) << c.what;
  }
}

TEST(TucsonReader, TextLinesShownUnderTheTitleOfEverySeries) {
  const std::string text = "Site title\n" + meas("A", 1900, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "a comment\n" +
                           "more words\n" + meas("A", 1910, {11, 999}) + meas("B", 1900, {5, 999}) + "second title\n" +
                           meas("C", 1900, {7, 999});
  Reading r = readCalls(text);
  ASSERT_EQ(r.calls.size(), 4u);
  EXPECT_EQ(r.calls[0].n, 11);  // the lines that do not read as integers are passed over
  EXPECT_EQ(r.calls[0].title, "Site title");
  EXPECT_EQ(r.calls[1].title, "");
  EXPECT_EQ(r.calls[2].title, "second title");
  auto pad = [](const std::string& s) { return " " + platform::padTo(s, 80); };
  const std::vector<std::string> expect = {"",         " Title of data:", pad("Site title"), pad("a comment"),
                                           pad("more words"), "", " Title of data:", pad("second title")};
  EXPECT_EQ(splitLines(r.transcript), expect);
}

TEST(TucsonReader, TwentyFiveTextLinesPerSeriesAndNoMore) {
  std::string lines25;
  for (int i = 1; i <= 25; ++i) lines25 += "text line " + std::to_string(i) + "\n";
  // Counted afresh for every series: 25 before each of two series are accepted.
  Reading ok = readCalls(lines25 + meas("A", 1900, {1, 999}) + lines25 + meas("B", 1900, {2, 999}));
  ASSERT_FALSE(ok.ended);
  ASSERT_GE(ok.calls.size(), 2u);
  EXPECT_EQ(ok.calls[1].id, "B       ");
  EXPECT_NE(ok.transcript.find(" text line 25"), std::string::npos);

  Reading over = readCalls(lines25 + "one too many\n" + meas("A", 1900, {1, 999}));
  ASSERT_TRUE(over.ended);
  EXPECT_FALSE(over.end.waitForReturn);
  EXPECT_NE(over.end.status, 0);
  std::vector<std::string> out = splitLines(over.transcript);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "Sbr TRRW:  Over 25 text lines");
  EXPECT_EQ(over.transcript.find("one too many"), std::string::npos);
}

TEST(TucsonReader, HashInColumn80BeforeTheFirstDataLineHandsTheSeriesOver) {
  const std::string marked = platform::padTo("MARKED  no header follows", 79) + "#\n";
  // After text lines: the marked line goes to the header-described reader, which
  // finds no header before the end of the file. It is not shown as a text line.
  Reading r = readCalls("the site title\n" + marked);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].n, -999);
  EXPECT_EQ(r.calls[0].id, "MARKED  ");
  EXPECT_EQ(r.calls[0].title, "the site title");
  EXPECT_EQ(r.calls[0].nread, 1);
  EXPECT_EQ(r.transcript.find("MARKED"), std::string::npos);

  // After the first data line the mark means nothing.
  std::string second = meas("A", 1910, {3, 999});
  second.pop_back();
  Reading after = readCalls(meas("A", 1905, {1, 2, 3, 4, 5}) + platform::padTo(second, 79) + "#\n");
  ASSERT_GE(after.calls.size(), 1u);
  EXPECT_EQ(after.calls[0].n, 6);
}
