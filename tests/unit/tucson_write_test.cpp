// TRRW writing the Tucson layouts: each line to the column, nothing for an empty
// series, the end text in its columns, and lines that the readers take back,
// those of the CRU layout too.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/fields.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "support/scripted.hpp"
#include "support/session.hpp"

using namespace ringex;
using platform::cols;
using testing_support::freshDir;
using testing_support::readFile;
using testing_support::ScriptedConsole;

namespace {

// Unit the writer's output is opened on; the read-back test reads the same file on unit 10
// instead.
constexpr int OUT = 12;

// The lines that one writing call leaves in a fresh file; every line must end in CR LF.
std::vector<std::string> written(const char* code, const char* id, int ify, const std::vector<float>& x,
                                 const std::vector<int>& nsamp = {0}, const char* cend = "   ",
                                 std::string* path = nullptr) {
  const std::string file = freshDir() + "/out";
  platform::TextUnit& u = platform::unit(OUT);
  EXPECT_TRUE(u.createReplace(file));
  Field<8> ID(id);
  Field<2> CTYPE(code);
  Field<80> TITLE;
  // TRRW takes IFY, N and NREAD as variables it can change (on reading it fills IFY and N, as the
  // read-back test shows), so local copies are passed rather than the arguments.
  int IFY = ify, N = static_cast<int>(x.size()), NREAD = 0;
  // The cast only satisfies TRRW's non-const array parameter, which it fills when reading; in
  // these writing modes x is the source. The default nsamp of {0} is a first count below 1, so
  // index and CRU lines carry a count of 1 for every value.
  TRRW(ID, IFY, N, const_cast<float*>(x.data()), nsamp.data(), NREAD, OUT, CTYPE, TITLE, Field<3>(cend), MAXYR);
  // The unit is closed before the file is read back, and is then free for the next call.
  u.close();
  if (path != nullptr) *path = file;
  std::string text = readFile(file);
  std::vector<std::string> lines;
  // Splits at each CR LF. Text after the last CR LF fails the expectation and is dropped, so a
  // missing terminator on any line, the last included, fails the test.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Arithmetic sequence of n values: ramp(10, 1.0f, 1.0f) gives 1 to 10, and ramp(16, 0.5f, 0.0f)
// gives sixteen values of 0.5.
std::vector<float> ramp(int n, float from, float step) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(from + step * static_cast<float>(i));
  return v;
}

// Seven columns, the width of each index slot: a 4-column value at three implied decimals and a
// 3-column count, as in "1000  1" for 1.0 with count 1.
const std::string F = "9990  0";  // an index pair without a value

}  // namespace

// Measurement lines hold ID and year in 12 columns, then one 6-column field per year in
// thousandths (0.25 gives "   250", 0.012 gives "    12"); the first line starts at the first
// year, later ones at decades. Index lines hold ID and year in 10 columns, then ten 7-column slots
// for the decade, with fillers before the first year and after the last.
TEST(TucsonWriter, LinesToTheColumn) {
  struct Case {
    const char* what;
    const char* code;
    int ify;
    std::vector<float> x;
    std::vector<int> nsamp;
    std::vector<std::string> lines;
  } cases[] = {
      {"measurements from 1905: five fields, then the rest and the end marker", "MW", 1905,
       {1.0f, 1.5f, 0.25f, 2.0f, 0.1f, 3.0f, 0.012f}, {0},
       {"ABCDEFGH1905  1000  1500   250  2000   100", "ABCDEFGH1910  3000    12 -9999"}},
      {"measurements from 1900: a full line with its end text, the end marker alone", "MW", 1900,
       ramp(10, 1.0f, 1.0f), {0},
       {"ABCDEFGH1900  1000  2000  3000  4000  5000  6000  7000  8000  9000 10000     ", "ABCDEFGH1910 -9999"}},
      {"999 stays a ring of its series, -9999 would read as the end marker; halves go away from zero", "MW", 1998,
       {0.999f, 0.998f, 1.2345f, -0.0005f, -9.999f, 0.999f}, {0},
       {"ABCDEFGH1998   999   998", "ABCDEFGH2000  1235    -1-10000   999 -9999"}},
      {"too wide for its field, or no number at all: asterisks, the columns kept", "MW", 10005,
       {1000.0f, 1.0f, std::nanf("")}, {0}, {"ABCDEFGH**********  1000****** -9999"}},
      {"a series across -1000 changes its year variant from line to line", "MW", -1005, ramp(16, 0.5f, 0.0f), {0},
       {"ABCDEFG-1005   500   500   500   500   500",
        "ABCDEF -1000   500   500   500   500   500   500   500   500   500   500     ",
        "ABCDEFGH-990   500 -9999"}},
      {"years of -10000 and below take six columns", "MW", -10003, {0.5f, 0.5f}, {0},
       {"ABCDEF-10003   500   500 -9999"}},
      {"indices from 1905, counts 1 when the first count is below 1", "IW", 1905, ramp(7, 1.0f, 0.01f), {0},
       {"ABCDEF1905" + F + F + F + F + F + "1000  11010  11020  11030  11040  1     ",
        "ABCDEF19101050  11060  1" + F + F + F + F + F + F + F + F + "     "}},
      {"indices ending in pair 10: a line of fillers follows", "IW", 1905, ramp(5, 0.9f, 0.0f), {0},
       {"ABCDEF1905" + F + F + F + F + F + " 900  1 900  1 900  1 900  1 900  1     ",
        "ABCDEF1910" + F + F + F + F + F + F + F + F + F + F + "     "}},
      {"indices with their own counts; 9.990 is written as it is, 10.0 and counts above 999 as asterisks", "IW",
       -1001, {9.99f, 0.5f, 10.0f}, {7, 1000, 2},
       {"ABCDE-1001" + F + F + F + F + F + F + F + F + F + "9990  7     ",
        "ABCD -1000 500*******  2" + F + F + F + F + F + F + F + F + "     "}},
      {"CRU: header, then values at the reader's two implied decimals, or with their point; no filler line", "CR",
       1905, {1.23f, 12.5f, 0.05f, 99.99f, 0.125f}, {0},
       {"ABCDEF19051909",
        "ABCDEF1905" + F + F + F + F + F + " 123  11250  1   5  19999  1.125  1     "}},
      {"CRU: a year below -999 widens both header years", "CR", -1001, {0.5f, -9.99f}, {3, 4},
       {"ABCDEF-1001-1000", "ABCDE-1001" + F + F + F + F + F + F + F + F + F + "  50  3     ",
        "ABCD -1000-999  4" + F + F + F + F + F + F + F + F + F + "     "}},
  };
  // Every case passes the 8-character ID, so the expected lines show how much of it each layout
  // keeps: all 8 beside a 4-column year, fewer where the year or the index layout needs the
  // columns.
  for (const auto& c : cases) {
    EXPECT_EQ(written(c.code, "ABCDEFGH", c.ify, c.x, c.nsamp), c.lines) << c.what;
  }
}

TEST(TucsonWriter, NothingForAnEmptySeriesAndTheEndTextInItsColumns) {
  // An empty series yields no line at all, not even an end marker or filler line, for each of the
  // three codes.
  for (const char* code : {"MW", "IW", "CR"}) EXPECT_TRUE(written(code, "A", 1900, {}).empty()) << code;
  std::vector<std::string> m = written("MW", "A", 1900, ramp(10, 1.0f, 0.0f), {0}, "END");
  ASSERT_EQ(m.size(), 2u);
  // 77 = 12 columns of ID and year, plus ten 6-column fields, plus 5 columns of end text carried
  // by this full line.
  EXPECT_EQ(m[0].size(), 77u);
  // The end text "END" is right-aligned in the last five columns, 73-77.
  EXPECT_EQ(cols(m[0], 73, 77), "  END");
  std::vector<std::string> i = written("IW", "A", 1900, {1.0f}, {0}, "END");
  ASSERT_EQ(i.size(), 1u);
  // 85 = 10 columns of ID and year, plus ten 7-column slots, plus 5 of end text; the single value
  // leaves the other nine slots as fillers on this one line.
  EXPECT_EQ(i[0].size(), 85u);
  EXPECT_EQ(cols(i[0], 81, 85), "  END");
}

TEST(TucsonWriter, EveryLineReadsBackThroughTheReader) {
  // First years around each decade rule and year variant, lengths around a line.
  const int years[] = {1905, 1900, 1909, -5, -10, -1, 0, -1005, -1000, -1001, -999, -10003};
  const int lengths[] = {1, 4, 9, 10, 11, 25};
  // Rings of 0.999 mm in every place of the measurement lines: none reads as an end marker.
  for (const char* code : {"MW", "IW", "MW999"}) {
    for (int ify : years) {
      for (int n : lengths) {
        // MW999 is no TRRW code: it marks the pass that writes MW lines whose rings are all 0.999.
        const bool rings = std::string(code) == "MW999";
        std::vector<float> x;
        // Other passes use thousandths from (i*37+11) mod 4000, e.g. 0.011, 0.048, 0.085, always
        // below 4.000.
        for (int i = 0; i < n; ++i) x.push_back(rings ? 0.999f : static_cast<float>((i * 37 + 11) % 4000) * 0.001f);
        std::string path;
        written(rings ? "MW" : code, "ID34567", ify, x, {0}, "   ", &path);
        // Captures the console, which must stay empty through the read.
        ScriptedConsole sc;
        platform::TextUnit& u = platform::unit(10);
        ASSERT_TRUE(u.openExisting(path));
        Field<8> ID;
        // MR and IR read back what MW and IW wrote; TRRW fills ID, IFY, N and X from the next
        // series on unit 10.
        Field<2> CTYPE(code[0] == 'M' ? "MR" : "IR");
        Field<80> TITLE;
        int IFY = 0, N = 0, NREAD = 0;
        float X[MAXYR];
        TRRW(ID, IFY, N, X, nullptr, NREAD, 10, CTYPE, TITLE, Field<3>(), MAXYR);
        const std::string where = std::string(code) + " " + std::to_string(ify) + " n=" + std::to_string(n);
        EXPECT_EQ(IFY, ify) << where;
        ASSERT_EQ(N, n) << where;
        // Compared in whole thousandths, the precision the lines carry, so float rounding on
        // reading does not fail the test.
        for (int i = 0; i < n; ++i) EXPECT_EQ(std::lround(X[i] * 1000.0), std::lround(x[i] * 1000.0)) << where;
        EXPECT_TRUE(sc.transcript().empty()) << where;  // no line was taken for text
        int again = 0;
        // A second read on the same unit must report N as -999. That holds only if the first read
        // stopped exactly at the series' last line, leaving no line for another series.
        TRRW(ID, IFY, again, X, nullptr, NREAD, 10, CTYPE, TITLE, Field<3>(), MAXYR);
        EXPECT_EQ(again, -999) << where << ": the series' end was not where it was written";
        u.close();
      }
    }
  }
}

TEST(TucsonWriter, CruLinesHoldWhatTheCruReaderTakesBack) {
  // The CRU layout: header years in columns 7-10 and 11-14, or, from a first
  // year below -999 on, in 7-11 and 12-16 (column 16 then never blank); values
  // carry two implied decimals in columns 4+7s to 7+7s, slot OFF+1 holding the
  // first year.
  struct Case {
    int ify;
    std::vector<float> x;
  } cases[] = {{1853, {1.23f, 0.05f, 12.5f, 99.99f, 0.0f, 3.0f, 0.98f, 1.0f, 2.0f, 4.5f}},
               {1900, {0.123f, 123.0f, -10.0f, -0.12f, 0.001f}},
               {-5, {0.5f, 1.5f, -9.99f, 7.0f, 8.25f, 0.01f}},
               {-1003, ramp(15, 0.1f, 0.5f)},
               {1990, {1.11f}}};
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.x.size());
    std::vector<std::string> lines = written("CR", "SITE01", c.ify, c.x);
    ASSERT_GE(lines.size(), 2u);
    const std::string& h = lines[0];
    // A non-blank column 16 marks the wide header, where the last year fills columns 12-16.
    const bool wide = cols(h, 16, 16) != " ";
    std::optional<int> first = platform::readInt(wide ? cols(h, 7, 11) : cols(h, 7, 10));
    std::optional<int> last = platform::readInt(wide ? cols(h, 12, 16) : cols(h, 11, 14));
    ASSERT_TRUE(first && last) << h;
    EXPECT_EQ(*first, c.ify) << h;
    EXPECT_EQ(*last, c.ify + n - 1) << h;
    EXPECT_EQ(cols(h, 1, 6), "SITE01");
    // Place of the first year in its decade. It uses floor, not integer division, so negative
    // years work: -5 gives -5 - 10*(-1) = 5, -1003 gives 7, and 1853 gives 3. Truncating division
    // would give -5 and -3.
    const int off = c.ify - 10 * static_cast<int>(std::floor(c.ify / 10.0));
    for (int i = 0; i < n; ++i) {
      const int slot = off + i;  // counted from 0 over the data lines
      const std::string& line = lines[static_cast<std::size_t>(1 + slot / 10)];
      // s is the 1-based slot within its line. For 1853 the first value has slot 3, so s = 4, with
      // the value in columns 32-35 and the count in 36-38.
      const int s = slot % 10 + 1;
      // The reader applies two implied decimals, so " 123" reads as 1.23, while a field with its
      // own point such as "1.125" keeps it.
      std::optional<double> v = platform::readReal(cols(line, 4 + 7 * s, 7 + 7 * s), 2);
      std::optional<int> count = platform::readInt(cols(line, 8 + 7 * s, 10 + 7 * s));
      ASSERT_TRUE(v && count) << line;
      // Exact float equality: each value must come back as the same float, whichever of the two
      // forms the writer chose.
      EXPECT_EQ(static_cast<float>(*v), c.x[static_cast<std::size_t>(i)]) << line;
      EXPECT_EQ(*count, 1);
    }
    // The header plus one line per decade touched: 1853 with ten values has off 3, so 1 + (3 + 10
    // + 9) / 10 = 3 lines.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(1 + (off + n + 9) / 10)) << "no line after the last value";
  }
}
