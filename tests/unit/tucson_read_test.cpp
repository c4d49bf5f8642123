// Reading the Tucson layouts: TRRW call by call, then whole files through
// READALL, the project's own and the public files of the data bank, against
// their counts of series and years and against reference tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fields.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "series/tucson.hpp"
#include "support/readback.hpp"
#include "support/scripted.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/textfiles.hpp"
#include "support/tucson_text.hpp"

using namespace ringex;
using testing_support::doubledCarriageReturns;
using testing_support::fillersThen;
using testing_support::fixturePath;
using testing_support::freshDir;
using testing_support::idx;
using testing_support::meas;
using testing_support::readBack;
using testing_support::ReadBack;
using testing_support::readFile;
using testing_support::realPath;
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
      {"first year 1905 with ten values: no value is dropped, they end with the decade; a second line of a "
       "year long before the series, with nothing to go on from it, is read at the year due",
       meas("A1", 1905, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + meas("A1", 1777, {11, 12, 999}),
       {{"A1      ", 1900, 12, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}}}},
      {"first year -5: five values, the next line starts at 0",
       meas("N5", -5, {1, 2, 3, 4, 5}) + meas("N5", 0, {7, 999}), {{"N5      ", -5, 6, {10, 20, 30, 40, 50, 70}}}},
      {"first years -10 and -1: ten values and one",
       meas("N10", -10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + meas("N10", 0, {999}) + meas("N1", -1, {4}) +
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
      {"999 with blanks after it, the series' next line after it: a missing ring, the blank fields missing",
       meas("E", 1900, {12, 999}) + meas("E", 1910, {1, 999}),
       {{"E       ", 1900, 11, {120, -9990, -9990, -9990, -9990, -9990, -9990, -9990, -9990, -9990, 10}}}},
      {"999 filling a line, another series next: the end marker",
       meas("H", 1905, {10, 20, 30, 40, 999}) + meas("K", 1910, {5, -9999}),
       {{"H       ", 1905, 4, {100, 200, 300, 400}}, {"K       ", 1910, 1, {5}}}},
      {"a line after the first with fewer values and no end marker: the empty fields are missing",
       meas("S", 1900, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + meas("S", 1910, {11, 12}) + meas("S", 1920, {13, 999}),
       {{"S       ",
         1900,
         21,
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, -9990, -9990, -9990, -9990, -9990, -9990, -9990, -9990,
          130}}}},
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

TEST(TucsonReader, EveryFieldReadsAsTheFieldReaderReadsIt) {
  // Lines of fields of every shape: blanks then digits, a sign before the
  // digits, a blank among them or after them, all blanks, now and then a
  // character that no number holds.
  unsigned seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  const auto digit = [&] { return static_cast<char>('0' + next() % 10); };
  for (int n = 0; n < 20000; ++n) {
    std::string line = "SEED01  1900";
    for (int k = 0; k < 10; ++k) {
      std::string f(6, ' ');
      const int digits = static_cast<int>(next() % 7);
      for (int c = 6 - digits; c < 6; ++c) f[static_cast<std::size_t>(c)] = digit();
      switch (next() % 8) {
        case 0: if (digits < 6) f[static_cast<std::size_t>(5 - digits)] = next() % 2 ? '-' : '+'; break;
        case 1: f[static_cast<std::size_t>(next() % 6)] = ' '; break;
        case 2: f = std::string(static_cast<std::size_t>(next() % 4), digit()) + std::string(6, ' '); f.resize(6); break;
        case 3: if (next() % 10 == 0) f[static_cast<std::size_t>(next() % 6)] = "x!/"[next() % 3]; break;
        default: break;
      }
      line += f;
    }
    Field<80> field(line);
    Field<2> type("MR");
    const std::optional<DataLine> d = tucsonDataLine(field, type);
    std::vector<std::optional<int>> want;
    bool text = false;
    for (int k = 1; k <= 10; ++k) {
      want.push_back(platform::readInt(line.substr(static_cast<std::size_t>(12 + 6 * (k - 1)), 6)));
      text = text || !want.back();
    }
    ASSERT_EQ(d.has_value(), !text) << line;
    for (int k = 1; k <= 10 && d; ++k) {
      const std::string cols = line.substr(static_cast<std::size_t>(12 + 6 * (k - 1)), 6);
      EXPECT_EQ(d->valueAt(k), *want[static_cast<std::size_t>(k - 1)]) << line << " field " << k;
      EXPECT_EQ(d->blankAt(k), cols.find_first_not_of(' ') == std::string::npos) << line << " field " << k;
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
  const std::vector<std::string> expect = {"",
                                           " Title of data:",
                                           " Site title" + std::string(70, ' '),
                                           " a comment" + std::string(71, ' '),
                                           " more words" + std::string(70, ' '),
                                           "",
                                           " Title of data:",
                                           " second title" + std::string(68, ' ')};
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

// --- Whole files -------------------------------------------------------------

namespace {

// A reference table: one column per series, values in thousandths by year.
struct Csv {
  std::vector<std::string> names;
  std::vector<std::map<int, long>> values;
};

std::vector<std::string> splitComma(const std::string& line) {
  std::vector<std::string> items;
  std::string cur;
  for (char c : line) {
    if (c == ',') {
      items.push_back(cur);
      cur.clear();
    } else if (c != '"' && c != '\r') {
      cur.push_back(c);
    }
  }
  items.push_back(cur);
  return items;
}

Csv readCsv(const std::string& path) {
  Csv csv;
  std::vector<std::string> lines = splitLines(readFile(path));
  std::vector<std::string> head = splitComma(lines.at(0));
  csv.names.assign(head.begin() + 1, head.end());
  csv.values.resize(csv.names.size());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> row = splitComma(lines[i]);
    const int year = std::stoi(row.at(0));
    for (std::size_t k = 1; k < row.size() && k <= csv.names.size(); ++k)
      if (row[k] != "NA") csv.values[k - 1][year] = std::lround(std::stod(row[k]) * 1000.0);
  }
  return csv;
}

// The converter's column name for an identifier: blanks trimmed, characters
// other than letters, digits, points and underscores turned into points, an X
// before a leading digit.
std::string converterName(const std::string& id) {
  std::size_t a = id.find_first_not_of(' '), b = id.find_last_not_of(' ');
  std::string s = a == std::string::npos ? "" : id.substr(a, b - a + 1);
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') c = '.';
  if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) s = "X" + s;
  return s;
}

// Every difference between what the tool read and the reference, one text each:
// "name: csv-name" for a name, "name year: tool csv" for a value ("-" where there is none).
std::vector<std::string> differences(const ReadBack& r, const Csv& csv) {
  std::vector<std::string> d;
  if (r.ids.size() != csv.names.size()) d.push_back("series " + std::to_string(r.ids.size()));
  for (std::size_t k = 0; k < r.ids.size() && k < csv.names.size(); ++k) {
    const std::string name = converterName(r.ids[k]);
    if (name != csv.names[k]) d.push_back(name + ": " + csv.names[k]);
    std::map<int, long> tool;
    for (int y = r.first[k]; y <= r.last[k]; ++y) tool[y] = r.milli[k][static_cast<std::size_t>(y - r.first[k])];
    std::map<int, long> all = tool;
    all.insert(csv.values[k].begin(), csv.values[k].end());
    for (const auto& [y, v] : all) {
      auto t = tool.find(y);
      auto c = csv.values[k].find(y);
      std::string ts = t == tool.end() ? "-" : std::to_string(t->second);
      std::string cs = c == csv.values[k].end() ? "-" : std::to_string(c->second);
      if (ts != cs) d.push_back(name + " " + std::to_string(y) + ": " + ts + " " + cs);
    }
  }
  return d;
}

struct Counts {
  std::string file;
  std::size_t series;
  int first, last;
  const char* lastId;
  int lastFirst, lastLast;  // years of the file's last series
};

void expectCounts(const std::string& path, const Counts& c) {
  ReadBack r = readBack(path);
  ASSERT_FALSE(r.end) << c.file;
  EXPECT_EQ(r.ids.size(), c.series) << c.file;
  EXPECT_EQ(r.spanFirst, c.first) << c.file;
  EXPECT_EQ(r.spanLast, c.last) << c.file;
  ASSERT_FALSE(r.ids.empty()) << c.file;
  EXPECT_EQ(r.ids.back(), c.lastId) << c.file;
  EXPECT_EQ(r.first.back(), c.lastFirst) << c.file;
  EXPECT_EQ(r.last.back(), c.lastLast) << c.file;
}

}  // namespace

TEST(RealTucsonFiles, SeriesCountsAndYearsOfEveryFile) {
  SKIP_WITHOUT_SHARED_DATA();
  const Counts cases[] = {
      {"TTHH_raw.rwl", 74, 1459, 1999, "002052  ", 1750, 1948},
      {"ca533.rwl", 34, 626, 1983, "CAM211  ", 626, 1968},
      {"ca667.rwl", 311, -2649, 2005, "Sn974b  ", 1928, 2005},
      // EGR108's lines hold the year in columns 8-11, one column early: the
      // identifier field takes its first digit and the year reads 713.
      {"cana209.rwl", 22, 713, 2001, "EGR108 1", 713, 815},
      {"cana326_error.rwl", 218, 1067, 2002, "fdl05b  ", 1697, 2002},
      {"co021.rwl", 35, 1176, 1963, "646244  ", 1483, 1963},
      {"nc004.rwl", 30, 1641, 1983, "110351  ", 1781, 1983},
      {"nm580.rwl", 119, -136, 2004, "TUB39B  ", 1834, 2004},
      {"th001.rwl", 77, 1558, 2005, "PATUNG  ", 1706, 2005},
      {"tx042.rwl", 95, 1473, 1992, "155072  ", 1794, 1965},
      {"viet001.rwl", 82, 1030, 2008, "PHFH47B ", 1547, 2008},
      {"wa082.rwl", 23, 1698, 1983, "712122  ", 1698, 1983},
      {"xDateRtest.rwl", 18, 1226, 1963, "ABC120  ", 1528, 1963},
  };
  for (const auto& c : cases) expectCounts(realPath(c.file), c);
}

TEST(TucsonFiles, SeriesCountsAndYearsOfEveryFile) {
  const Counts cases[] = {
      {"tucson/ridge.rwl", 4, 1818, 1872, "RFH04   ", 1850, 1872},
      // SHF108's lines hold the year in columns 8-11, one column early: the
      // identifier field takes its first digit and the year reads 713.
      {"tucson/shifted.rwl", 2, 713, 1744, "SHF108 1", 713, 744},
      // Years below -999 take the identifier's eighth column.
      {"tucson/ancient.rwl", 3, -1213, 1994, "ANC03B  ", 1861, 1994},
  };
  for (const auto& c : cases) expectCounts(fixturePath(c.file), c);
  const testing_support::RunFile site = testing_support::madeUpSite();
  expectCounts(place(site, freshDir()), {site.name, 30, 612, 1994, "KTH15B  ", 612, 1471});
}

TEST(RealTucsonFiles, LastLineWithoutLineFeedStillEndsTheLastSeries) {
  SKIP_WITHOUT_SHARED_DATA();
  // These files end with the end marker of their last series and no line feed.
  for (const char* f : {"viet001.rwl", "th001.rwl", "ca667.rwl"}) {
    const std::string bytes = readFile(realPath(f));
    ASSERT_FALSE(bytes.empty());
    ASSERT_NE(bytes.back(), '\n') << f;
    EXPECT_EQ(bytes.substr(bytes.size() - 6), " -9999") << f;
  }
  // Their last series stand in the table above (PHFH47B to 2008, PATUNG and Sn974b to 2005).
}

TEST(TucsonFiles, LastLineWithoutLineFeedStillEndsTheLastSeries) {
  // ridge.rwl ends with the end marker of its last series and no line feed
  // after CR LF lines; the made-up site, cut the same way, after LF lines.
  const std::string ridge = readFile(fixturePath("tucson/ridge.rwl"));
  ASSERT_NE(ridge.back(), '\n');
  ASSERT_EQ(ridge.substr(ridge.size() - 6), " -9999");
  std::string site = testing_support::madeUpSite().text;
  ASSERT_EQ(site.back(), '\n');
  site.pop_back();
  const struct {
    std::string text, lineEnd;
    int lastLast;
  } cases[] = {{ridge, "\r\n", 1872}, {site, "\n", 1471}};
  for (const auto& c : cases) {
    const std::string dir = freshDir();
    writeFile(dir + "/cut.rwl", c.text);
    writeFile(dir + "/whole.rwl", c.text + c.lineEnd);
    const ReadBack cut = readBack(dir + "/cut.rwl"), whole = readBack(dir + "/whole.rwl");
    ASSERT_FALSE(cut.end);
    ASSERT_FALSE(cut.ids.empty());
    EXPECT_EQ(cut.last.back(), c.lastLast);
    EXPECT_EQ(cut.ids, whole.ids);
    EXPECT_EQ(cut.last, whole.last);
    EXPECT_TRUE(cut.milli == whole.milli);
    EXPECT_EQ(cut.transcript, whole.transcript);
  }
}

TEST(RealTucsonFiles, ReadLikeTheReferenceTables) {
  SKIP_WITHOUT_SHARED_DATA();
  // The reference tables come from an independent converter; every difference is accounted for.
  struct Case {
    const char* file;
    std::vector<std::string> expect;  // differences: names first, then values, series by series
  } cases[] = {
      {"ca533", {}},
      {"co021", {}},
      {"wa082", {}},
      {"TTHH_raw", {}},
  };
  // wa082: the converter names every series HUR plus the last three characters of
  // its identifier; and it reads the -999 of 712011 in 1900 (hundredths) as 0, where
  // the tool reads -9.99 mm, the table's mark of a year without a value.
  ReadBack wa = readBack(realPath("wa082.rwl"));
  for (const std::string& id : wa.ids) {
    const std::string name = converterName(id);
    cases[2].expect.push_back(name + ": HUR" + name.substr(4, 3));
    if (id == "712011  ") cases[2].expect.push_back("X712011 1900: -9990 0");
  }
  // TTHH_raw: the converter's NR21E starts in 1920; the file has it from 1900.
  const long nr21e[] = {485, 512, 571, 552, 433, 458, 631, 557, 625, 514,
                        631, 627, 473, 583, 465, 503, 423, 476, 364, 202};
  for (int y = 1900; y <= 1919; ++y)
    cases[3].expect.push_back("NR21E " + std::to_string(y) + ": " + std::to_string(nr21e[y - 1900]) + " -");

  for (const auto& c : cases) {
    ReadBack r = readBack(realPath(std::string(c.file) + ".rwl"));
    ASSERT_FALSE(r.end) << c.file;
    EXPECT_EQ(differences(r, readCsv(realPath(std::string(c.file) + ".csv"))), c.expect) << c.file;
  }
}

TEST(TucsonFiles, ReadLikeTheirReferenceTable) {
  // ridge.csv holds the values of ridge.rwl in millimetres as the converter
  // writes them: it reads the -999 of 30501A in 1830 (hundredths) as 0, where
  // the tool reads -9.99 mm. Its lines end in CR LF; the same file with CR CR LF
  // reads the same.
  const std::string ridge = readFile(fixturePath("tucson/ridge.rwl"));
  const Csv csv = readCsv(fixturePath("tucson/ridge.csv"));
  for (const std::string& text : {ridge, doubledCarriageReturns(ridge)}) {
    const std::string path = freshDir() + "/ridge.rwl";
    writeFile(path, text);
    ReadBack r = readBack(path);
    ASSERT_FALSE(r.end);
    EXPECT_EQ(differences(r, csv), std::vector<std::string>{"X30501A 1830: -9990 0"});
  }
}

TEST(RealTucsonFiles, HeaderLinesDoubledCarriageReturnsAndAStrayRun) {
  SKIP_WITHOUT_SHARED_DATA();
  // Header lines are text lines, shown under the title before the first series.
  ReadBack cana = readBack(realPath("cana326_error.rwl"));
  ASSERT_FALSE(cana.end);
  std::vector<std::string> out = splitLines(cana.transcript);
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[1], " Title of data:");
  EXPECT_EQ(out[2].substr(0, 26), " YUK    1 Yukon Composite ");
  EXPECT_EQ(out[4].substr(0, 27), " YUK    3 Rosanne D'Arrigo ");
  // The error: inside NRX14B stand five lines marked NRX14A with the value -7 for
  // 1300 to 1349. Lines of a series are not compared with its first line, so they
  // are read as NRX14B's values (-0.007 mm) and start no series of their own.
  std::size_t b = 0;
  int a = 0;
  for (std::size_t k = 0; k < cana.ids.size(); ++k) {
    if (cana.ids[k] == "NRX14B  ") b = k;
    if (cana.ids[k] == "NRX14A  ") ++a;
  }
  EXPECT_EQ(a, 1);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(cana.first[b], 1252);
  EXPECT_EQ(cana.last[b], 1535);
  for (int y = 1290; y <= 1360; ++y) {
    const long v = cana.milli[b][static_cast<std::size_t>(y - 1252)];
    if (y >= 1300 && y <= 1349) EXPECT_EQ(v, -7) << y;
    else EXPECT_GT(v, 0) << y;
  }

  // Two carriage returns before every line feed: dropped; the title shows without them.
  ReadBack tthh = readBack(realPath("TTHH_raw.rwl"));
  ASSERT_FALSE(tthh.end);
  out = splitLines(tthh.transcript);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[2], " TTHH White Spruce - Yukon" + std::string(55, ' '));
  EXPECT_EQ(tthh.transcript.find('\r'), std::string::npos);
}

TEST(TucsonFiles, HeaderLinesDoubledCarriageReturnsAndAStrayRun) {
  // Header lines are text lines, shown under the title before the first series.
  const std::string ridge = readFile(fixturePath("tucson/ridge.rwl"));
  ReadBack headed = readBack(fixturePath("tucson/ridge.rwl"));
  ASSERT_FALSE(headed.end);
  std::vector<std::string> out = splitLines(headed.transcript);
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(out[1], " Title of data:");
  EXPECT_EQ(out[2], " RFH    1 Ridge Fork Hollow" + std::string(35, ' ') + "PCEN" + std::string(15, ' '));
  EXPECT_EQ(out[4], " RFH    3 A. N. Other" + std::string(60, ' '));
  EXPECT_EQ(headed.ids.front(), "30501A  ");

  // Inside STR14B stand five lines marked STR14A with the value -7 for 1300 to
  // 1349. Lines of a series are not compared with its first line, so they are
  // read as STR14B's values (-0.007 mm) and start no series of their own.
  using testing_support::meas;
  std::string text = meas("STR14A", 1230, {110, 120, 130, -9999});
  for (int decade = 1250; decade <= 1530; decade += 10) {
    std::vector<int> v;
    for (int y = std::max(decade, 1252); y < decade + 10 && y <= 1535; ++y)
      v.push_back(y >= 1300 && y <= 1349 ? -7 : testing_support::madeUpWidth(0, y));
    if (decade == 1530) v.push_back(-9999);
    text += meas(decade >= 1300 && decade <= 1340 ? "STR14A" : "STR14B", std::max(decade, 1252), v);
  }
  const std::string path = freshDir() + "/stray.rwl";
  writeFile(path, text);
  ReadBack stray = readBack(path);
  ASSERT_FALSE(stray.end);
  ASSERT_EQ(stray.ids, (std::vector<std::string>{"STR14A  ", "STR14B  "}));
  EXPECT_EQ(stray.first[1], 1252);
  EXPECT_EQ(stray.last[1], 1535);
  for (int y = 1290; y <= 1360; ++y) {
    const long v = stray.milli[1][static_cast<std::size_t>(y - 1252)];
    if (y >= 1300 && y <= 1349) EXPECT_EQ(v, -7) << y;
    else EXPECT_GT(v, 0) << y;
  }

  // Two carriage returns before every line feed: dropped; the title shows without them.
  const std::string doubled = freshDir() + "/ridge.rwl";
  writeFile(doubled, doubledCarriageReturns(ridge));
  ReadBack twice = readBack(doubled);
  ASSERT_FALSE(twice.end);
  out = splitLines(twice.transcript);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[2], headed.transcript.substr(headed.transcript.find(" RFH    1"), 81));
  EXPECT_EQ(twice.transcript.find('\r'), std::string::npos);
}
