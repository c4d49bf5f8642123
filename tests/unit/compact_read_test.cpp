// The compact layout's readers, CDF and DATR: what WRCDF wrote reads back through
// both, exponents and value layouts, text lines before a header, the header
// variants, and values that do not read, which end the run or are reported.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "platform/valuelayout.hpp"
#include "series/readers.hpp"
#include "support/referencecsv.hpp"
#include "support/scripted.hpp"
#include "support/sites.hpp"
#include "support/textfiles.hpp"

using namespace ringex;
using platform::powerOfTen;
using testing_support::Columns;
using testing_support::joinLines;
using testing_support::openText;
using testing_support::runEnd;
using testing_support::ScriptedConsole;
using testing_support::splitLines;

namespace {

// Every test here reads through this unit; openText reopens it on a fresh file each time.
constexpr int U = 33;

// The header has the count in columns 1-8 followed by "=N", the first year in 11-18 followed by
// "=I ", and the name from 22. The exponent is in 69-71, the layout from 72, and "~" in column 80.
std::string header(int n, int ify, std::string_view name, std::string_view e, std::string_view layout) {
  return Columns().num(1, 8, n).at(9, "=N").num(11, 18, ify).at(19, "=I ").at(22, name).at(69, e).at(72, layout)
      .at(80, "~");
}
// The integer exponent is formatted into the three exponent columns with fmtInt.
std::string header(int n, int ify, std::string_view name, int e, std::string_view layout) {
  return header(n, ify, name, platform::fmtInt(e, 3), layout);
}

std::string nextLine() {
  std::string line;
  return platform::unit(U).readLine(line) == platform::Rd::Line ? line : "<none>";
}

// These are CDF's output arguments. X holds MAXYR entries preset to -1, so entries the reader
// never wrote stay visible.
struct CdfResult {
  Field<8> ID;
  int IFY = -1, N = -1;
  std::vector<float> X = std::vector<float>(MAXYR, -1.0f);
  Field<80> TITLE;
};

// NREAD is passed through by reference, so successive calls on one file share its count of series
// read.
CdfResult cdf(int& NREAD, int maxyr = MAXYR) {
  CdfResult r;
  CDF(r.ID, r.X.data(), r.IFY, r.N, NREAD, U, maxyr, r.TITLE);
  return r;
}

// The console lines, trailing blanks dropped.
std::vector<std::string> shown(const ScriptedConsole& sc) {
  std::vector<std::string> lines = splitLines(sc.transcript());
  // For an all-blank line, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
  // is erased and "" is left.
  for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  return lines;
}

// Writes series with WRCDF into one file on unit U and reopens it for reading.
void writeCompact(const std::vector<testing_support::CsvSeries>& all, const std::string& suffix) {
  // Writing needs a freshly created file. Closing and reopening afterwards puts the read position
  // back at the first line.
  const std::string path = testing_support::createOnUnit(U);
  // WRCDF takes this scratch integer array of MAXYR entries.
  std::vector<int> ix(MAXYR);
  for (const auto& s : all)
    WRCDF(s.id + suffix, s.values.data(), ix.data(), static_cast<int>(s.values.size()), s.first, U, "CSV");
  platform::unit(U).close();
  platform::unit(U).openExisting(path);
}

}  // namespace

// The reader's scale follows the magnitudes here. The first series comes back in steps of 10^-3
// (1.234 as 1234·10^-3). The second comes back in 10^-2 (0.01 as 1·10^-2). Its ten-character id is
// cut to 8.
TEST(CompactReader, ReadsBackWhatTheWriterWrote) {
  std::vector<testing_support::CsvSeries> two = {{"ABC01", 1850, {1.234f, -0.5f, 0.75f}},
                                                 {"ABC12345XY", -50, {123.45f, 7.0f, 0.01f}}};
  writeCompact(two, "");
  int NREAD = 0;
  CdfResult a = cdf(NREAD);
  EXPECT_EQ(a.ID.str(), "ABC01   ");
  EXPECT_EQ(a.IFY, 1850);
  EXPECT_EQ(a.N, 3);
  // Expected values are built with the same powerOfTen so the float comparison can be exact.
  const float e3 = powerOfTen(-3), e2 = powerOfTen(-2);
  EXPECT_EQ(std::vector<float>(a.X.begin(), a.X.begin() + 3), (std::vector<float>{1234 * e3, -500 * e3, 750 * e3}));
  CdfResult b = cdf(NREAD);
  EXPECT_EQ(b.ID.str(), "ABC12345");
  EXPECT_EQ(b.IFY, -50);
  EXPECT_EQ(std::vector<float>(b.X.begin(), b.X.begin() + 3), (std::vector<float>{12345 * e2, 700 * e2, 1 * e2}));
  EXPECT_EQ(NREAD, 2);
  // Past the last series, both N and NREAD become -999.
  CdfResult end = cdf(NREAD);
  EXPECT_EQ(end.N, -999);
  EXPECT_EQ(NREAD, -999);
}

namespace {

// Series written by WRCDF, each named by its column name and `suffix` (names
// longer than 8 characters), come back whole from CDF and from DATR.
void expectThroughWriterAndBothReaders(const std::vector<testing_support::CsvSeries>& all, const std::string& suffix) {
  // CDF reads the file first, then the unit is rewound and DATR reads the same series. The two
  // readers treat names differently: CDF keeps 8 characters, while DATR's name is compared after
  // padTo 47.
  writeCompact(all, suffix);
  ScriptedConsole sc;
  int NREAD = 0;
  for (const auto& s : all) {
    CdfResult r = cdf(NREAD);
    ASSERT_EQ(r.N, static_cast<int>(s.values.size())) << s.id;
    EXPECT_EQ(r.ID.str(), (s.id + suffix).substr(0, 8));
    EXPECT_EQ(r.IFY, s.first);
    // 5e-6 allows for the scaled integers the writer stores not matching the float input exactly.
    for (std::size_t i = 0; i < s.values.size(); ++i) ASSERT_NEAR(r.X[i], s.values[i], 5e-6) << s.id << " " << i;
  }
  EXPECT_EQ(cdf(NREAD).N, -999);

  // Without the rewind, DATR would start at the end CDF reached and find nothing.
  platform::unit(U).rewind();
  std::vector<float> x(MAXYR);
  for (const auto& s : all) {
    std::string NAME;
    int N = -1, IFY = 0;
    DATR(NAME, N, x, IFY, U);
    ASSERT_EQ(N, static_cast<int>(s.values.size())) << s.id;
    EXPECT_EQ(platform::padTo(NAME, 47), platform::padTo(s.id + suffix, 47));
    EXPECT_EQ(IFY, s.first);
    for (std::size_t i = 0; i < s.values.size(); ++i) ASSERT_NEAR(x[i], s.values[i], 5e-6) << s.id << " " << i;
  }
  std::string NAME;
  int N = -1, IFY = 0;
  DATR(NAME, N, x, IFY, U);
  // At the end of the file DATR gives N 0, where CDF gives -999. It prints nothing either way.
  EXPECT_EQ(N, 0);
  EXPECT_EQ(sc.transcript(), "");  // no titles, no messages
}

}  // namespace

TEST(CompactReader, SeriesThroughWriterAndBothReaders) {
  // ridge.csv: series in hundredths and thousandths of a millimetre, one with a
  // ring of 0; and the made-up site, series of up to 1360 years.
  auto all = testing_support::readReferenceCsv(testing_support::fixturePath("tucson/ridge.csv"));
  // ridge.csv holds four series.
  ASSERT_EQ(all.size(), 4u);
  for (const auto& s : testing_support::madeUpSiteInMillimetres()) all.push_back(s);
  // The suffix makes every name longer than 8, so CDF's cut and DATR's longer name both show.
  expectThroughWriterAndBothReaders(all, " KETTLE HOLLOW, RIDGE FORK");
}

TEST(CompactReader, RealSeriesThroughWriterAndBothReaders) {
  // This test is skipped when the shared data is not present.
  SKIP_WITHOUT_SHARED_DATA();
  auto all = testing_support::readReferenceCsv(testing_support::realPath("co021.csv"));
  ASSERT_EQ(all.size(), 35u);
  expectThroughWriterAndBothReaders(all, " CO021 DOUGLAS FIR");
}

// A blank exponent reads like 0, and exponent 2 turns "  12" into 1200. F6.0 keeps a written point
// (12.5). F4.2 with no point reads " 125" as 1.25, and an I3 layout reads integers, minus sign
// included. "NEXT" checks that nothing past the values is consumed.
TEST(CompactReader, ExponentsAndLayouts) {
  struct Case {
    std::string e, layout;
    std::vector<std::string> valueLines;
    std::vector<float> x;
  } cases[] = {
      {"   ", "(20F4.0)", {"1234"}, {1234.0f}},
      {"  0", "(20F4.0)", {"1234"}, {1234.0f}},
      {" -3", "(20F4.0)", {"1234"}, {1234.0f * powerOfTen(-3)}},
      {"  2", "(20F4.0)", {"  12"}, {1200.0f}},
      {"  0", "(13F6.0)", {"  12.5"}, {12.5f}},
      {"  0", "(10F4.2)", {" 125"}, {1.25f}},
      {"  0", "(5I3)", {" 12 -4"}, {12.0f, -4.0f}},
  };
  for (const auto& c : cases) {
    // The header count is the number of expected values.
    std::vector<std::string> lines = {header(static_cast<int>(c.x.size()), 1900, "S", c.e, c.layout)};
    lines.insert(lines.end(), c.valueLines.begin(), c.valueLines.end());
    lines.push_back("NEXT");
    openText(U, joinLines(lines));
    int NREAD = 0;
    CdfResult r = cdf(NREAD);
    EXPECT_EQ(std::vector<float>(r.X.begin(), r.X.begin() + r.N), c.x) << c.layout << c.e;
    EXPECT_EQ(nextLine(), "NEXT");
  }
}

TEST(CompactReader, ThirteenFieldsALineAndCountsOfZeroOrLess) {
  std::vector<std::string> lines = {header(30, 1900, "LONG", 0, "(13F6.0)")};
  // Thirty values at 13 per line take lines of 13, 13 and 4. Value l*13+k, in six columns, runs
  // 1..30.
  for (int l = 0; l < 3; ++l) {
    std::string line;
    for (int k = 1; k <= (l < 2 ? 13 : 4); ++k) line += platform::fmtInt(l * 13 + k, 6);
    lines.push_back(line);
  }
  // Count 0 and count -2 headers each have one following line that is passed over. NREAD still
  // counts them: 3 in all.
  lines.push_back(header(0, 1950, "EMPTY", 0, "(13F6.0)"));
  lines.push_back("passed over");
  lines.push_back(header(-2, 1960, "NEG", 0, "(13F6.0)"));
  lines.push_back("passed over too");
  lines.push_back("NEXT");
  openText(U, joinLines(lines));
  int NREAD = 0;
  CdfResult a = cdf(NREAD);
  ASSERT_EQ(a.N, 30);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(a.X[static_cast<std::size_t>(i)], i + 1.0f);
  CdfResult empty = cdf(NREAD);
  EXPECT_EQ(empty.N, 0);
  EXPECT_EQ(empty.ID.trimmed(), "EMPTY");
  CdfResult neg = cdf(NREAD);
  EXPECT_EQ(neg.N, -2);
  EXPECT_EQ(NREAD, 3);
  EXPECT_EQ(nextLine(), "NEXT");

  // An empty series needs no line after its header.
  openText(U, joinLines({header(0, 1950, "EMPTY", 0, "(13F6.0)")}));
  EXPECT_EQ(cdf(NREAD).N, 0);
}

// Lines before the first header are echoed under " Title of data:", and TITLE keeps only the first
// of them.
TEST(CompactReader, TextLinesBeforeAHeader) {
  openText(U, joinLines({"SITE TITLE", "second", "third", header(1, 1900, "ABC", 0, "(1F4.0)"), "   7"}));
  ScriptedConsole sc;
  int NREAD = 0;
  CdfResult r = cdf(NREAD);
  EXPECT_EQ(r.N, 1);
  EXPECT_EQ(r.TITLE.trimmed(), "SITE TITLE");
  EXPECT_EQ(shown(sc), (std::vector<std::string>{"", " Title of data:", " SITE TITLE", " second", " third"}));

  // The fourth line has a "=N" but an unreadable year, so it fails as a header. The run ends with
  // a wait for return, after the message lines listed here.
  openText(U, joinLines({"one", "two", "three", "   12   =N 19x0", header(1, 1900, "ABC", 0, "(1F4.0)")}));
  ScriptedConsole sc4;
  auto end = runEnd([&] { cdf(NREAD); });
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->waitForReturn);
  EXPECT_EQ(shown(sc4), (std::vector<std::string>{"", " Title of data:", " one", " two", " three", "",
                                                   " *** Header line read error in Sbr CDF:",
                                                   "               0    12", "    12   =N 19x0", ""}));
}

// Two thousand one-column values fill the array exactly.
TEST(CompactReader, LengthLimitBeforeAnyValueLine) {
  std::string values;
  for (int k = 0; k < 2000; ++k) values += "1\n";
  openText(U, header(2000, 1, "FULL", 0, "(1F1.0)") + "\n" + values);
  int NREAD = 0;
  EXPECT_EQ(cdf(NREAD).N, 2000);

  // Count 2001 ends the run before any value line is read, so "x" is still the next line.
  openText(U, joinLines({header(2001, 1, "TOOLONG", 0, "(1F1.0)"), "x"}));
  ScriptedConsole sc;
  std::vector<float> x(MAXYR, -1.0f);
  auto end = runEnd([&] { cdf(NREAD); });
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->waitForReturn);
  EXPECT_EQ(shown(sc), (std::vector<std::string>{
                           "", " *** Series length exceeds maximum allowable length: TOOLONG   2001 > 2000", ""}));
  EXPECT_EQ(nextLine(), "x");
}

TEST(CompactReader, ValuesThatDoNotReadEndTheRun) {
  const std::string h = header(3, 1900, "ABC", -2, "(3F4.0)");
  const std::string bad = header(3, 1900, "ABC", -2, "(3X4.0)");
  struct Case {
    std::string text, lastLine;
  } cases[] = {
      {joinLines({h, "  12  1a  13"}), "   12  1a  13" + std::string(68, ' ')},
      {joinLines({h, "  12 1-2"}), "   12 1-2" + std::string(72, ' ')},
      {joinLines({h}), " (end of file)"},
      {joinLines({bad, "  12  13  14"}), " " + bad},  // the layout text itself is no layout
  };
  for (const auto& c : cases) {
    openText(U, c.text);
    ScriptedConsole sc;
    int NREAD = 0;
    auto end = runEnd([&] { cdf(NREAD); });
    ASSERT_TRUE(end) << c.text;
    EXPECT_TRUE(end->waitForReturn);
    std::vector<std::string> lines = splitLines(sc.transcript());
    ASSERT_EQ(lines.size(), 5u) << sc.transcript();
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], " *** Error reading data in Sbr CDF: ");
    EXPECT_EQ(lines[2], " ABC        1900     3  " + platform::cols(c.text, 72, 79));
    EXPECT_EQ(platform::padTo(lines[3], 81), platform::padTo(c.lastLine, 81));
    EXPECT_EQ(lines[4], "");
  }

  // An exponent that does not read ends the run at once.
  openText(U, joinLines({header(1, 1900, "ABC", " x1", "(3F4.0)"), "  12"}));
  ScriptedConsole sc;
  int NREAD = 0;
  auto end = runEnd([&] { cdf(NREAD); });
  ASSERT_TRUE(end);
  EXPECT_FALSE(end->waitForReturn);
  EXPECT_NE(sc.transcript().find("Read error"), std::string::npos) << sc.transcript();
}

namespace {

struct DatrCase {
  const char* what;
  std::vector<std::string> lines;
  int n, ify;
  std::string name;
  std::vector<float> x;
  // An empty x leaves the values unchecked.
  std::string next;  // the line read after the call
};

// Text is placed from column 1, with "~" in column 80.
std::string tilde(std::string_view text) { return Columns().at(1, text).at(80, "~"); }

// This holds DATR's outputs plus everything it printed.
struct Datr {
  std::string NAME;
  int N = -1, IFY = -1;
  std::vector<float> x;
  std::string shown;
};

// DATR on a file of these lines, with an array of `room` values.
Datr datr(const std::vector<std::string>& lines, std::size_t room) {
  openText(U, joinLines(lines));
  ScriptedConsole sc;
  Datr d;
  // Room is the array length DATR may fill, preset to -1.
  d.x.assign(room, -1.0f);
  DATR(d.NAME, d.N, d.x, d.IFY, U);
  d.shown = sc.transcript();
  return d;
}

}  // namespace

// A header's form is decided by its last character. Blank, "|", "~" and text lines are passed over
// until a readable header, so every case ends with no console output. In the count case, 398
// values at 80 per line take four lines of 80 and one of 78.
TEST(CompactReaderWithHeaderVariants, HeaderForms) {
  const std::string plain = header(2, 1850, "SITE ONE NAME", -1, "(10F5.0)");
  DatrCase cases[] = {
      {"tilde header after lines passed over",
       {"", "|", "~", "title @x", "a line ending in other characters", plain, "   12  125", "NEXT"},
       2, 1850, "SITE ONE NAME", {1.2f, 12.5f}, "NEXT"},
      {"the last character decides over a bar in column 1",
       {Columns().at(1, "|").num(3, 10, 2).at(11, "=N").num(13, 20, 1850).at(21, "=I SITE ONE NAME").num(69, 71, -1)
            .at(72, "(10F5.0)").at(80, "~"),
        "   12  125", "NEXT"},
       2, 1850, "SITE ONE NAME", {1.2f, 12.5f}, "NEXT"},
      {"one \"=\": first year 0, name from column 3",
       {Columns().at(1, "2=N  NAMED").num(69, 71, 0).at(72, "(10F5.0)").at(80, "~"), "    1    2", "NEXT"},
       2, 0, "N  NAMED", {1.0f, 2.0f}, "NEXT"},
      {"count just before the first \"=\"",
       {Columns().at(1, "398=N").num(11, 18, 1700).at(19, "=I X").num(69, 71, 0).at(72, "(80F1.0)").at(80, "~"),
        std::string(80, '1'), std::string(80, '2'), std::string(80, '3'), std::string(80, '4'), std::string(78, '5'),
        "NEXT"},
       398, 1700, "X", {}, "NEXT"},
      {"exponent -3 with ten fields of five columns",
       {header(1, 2000, "E", -3, "(10F5.0)"), "  125", "NEXT"}, 1, 2000, "E", {0.125f}, "NEXT"},
      {"count 0: the line after the header is passed over",
       {header(0, 1900, "EMPTY", 0, "(10F5.0)"), "passed over", "NEXT"}, 0, 1900, "EMPTY", {}, "NEXT"},
      {"at-sign header: layout from its own columns, no scaling",
       {Columns().num(1, 8, 3).at(9, "=N").num(11, 18, 1950).at(19, "=I AT").at(69, "-9xx(13XY6z@"),
        "   1.5   -20     3", "NEXT"},
       3, 1950, "AT", {1.5f, -20.0f, 3.0f}, "NEXT"},
      {"bar header with free-form values",
       {Columns().at(1, "|SITE01").num(10, 17, 5).num(18, 25, 1950), "1.1 0.9, 1.3", "0.8 1.0", "NEXT"},
       5, 1950, "SITE01  ", {1.1f, 0.9f, 1.3f, 0.8f, 1.0f}, "NEXT"},
      {"bar header with count 0: the search goes on with the next line",
       {Columns().at(1, "|SKIP").num(10, 17, 0).num(18, 25, 1), plain, "   12  125", "NEXT"},
       2, 1850, "SITE ONE NAME", {1.2f, 12.5f}, "NEXT"},
      {"bar header that does not read is passed over",
       {Columns().at(1, "|BAD").at(10, "   x").num(18, 25, 1), plain, "   12  125", "NEXT"},
       2, 1850, "SITE ONE NAME", {1.2f, 12.5f}, "NEXT"},
      {"headers that do not read are passed over",
       {tilde("no equals sign"), Columns().at(1, "x=N").at(80, "~"), Columns().at(1, "  3=N   19x0=I B").at(69, "  0(1F4.0) ~"),
        Columns().at(1, "  3=N  1900=I B").at(69, " 1x(1F4.0) ~"), "        =~", plain, "   12  125", "NEXT"},
       2, 1850, "SITE ONE NAME", {1.2f, 12.5f}, "NEXT"},
  };
  for (const auto& c : cases) {
    // Room 400 holds the 398-value case.
    Datr d = datr(c.lines, 400);
    EXPECT_EQ(d.N, c.n) << c.what;
    EXPECT_EQ(d.IFY, c.ify) << c.what;
    EXPECT_EQ(platform::padTo(d.NAME, 47), platform::padTo(c.name, 47)) << c.what;
    for (std::size_t i = 0; i < c.x.size(); ++i) EXPECT_FLOAT_EQ(d.x[i], c.x[i]) << c.what << " " << i;
    EXPECT_EQ(nextLine(), c.next) << c.what;
    EXPECT_EQ(d.shown, "") << c.what;
  }
}

// DATR prints one line and returns instead of ending the run. N keeps the header's count. x keeps
// what was read before the failure, unscaled: 12 stays 12 despite exponent -2. A count-0 header at
// the end of the file is reported here as an unexpected end.
TEST(CompactReaderWithHeaderVariants, ValuesThatDoNotReadAreReported) {
  const std::string h = header(3, 1900, "ABC", -2, "(3F4.0)");
  const std::string bar = Columns().at(1, "|BAR").num(10, 17, 3).num(18, 25, 1900);
  struct Case {
    std::vector<std::string> lines;
    const char* message;
    int n;                 // the header's count, kept
    std::vector<float> x;  // what was read before the failure, not scaled
  } cases[] = {
      {{h, "  12  1a  13"}, " >> Sbr DATR:  Read error", 3, {12.0f}},
      {{h, "  12 1-2"}, " >> Sbr DATR:  Read error", 3, {12.0f}},
      {{h}, " >> Sbr DATR:  EOF unexpected", 3, {}},
      {{header(0, 1900, "EMPTY", 0, "(3F4.0)")}, " >> Sbr DATR:  EOF unexpected", 0, {}},
      {{header(3, 1900, "ABC", 0, "(3X4.0)"), "  12  13  14"}, " >> Sbr DATR:  Read error", 3, {}},
      {{bar, "1.5 x"}, " >> Sbr DATR:  Read error", 3, {1.5f}},
      {{bar, "1.5 2.5"}, " >> Sbr DATR:  EOF unexpected", 3, {1.5f, 2.5f}},
  };
  for (const auto& c : cases) {
    // Room 8 is more than any case needs.
    Datr d = datr(c.lines, 8);
    EXPECT_EQ(d.shown, std::string(c.message) + "\n") << c.lines[0];
    EXPECT_EQ(d.N, c.n) << c.lines[0];
    for (std::size_t i = 0; i < c.x.size(); ++i) EXPECT_EQ(d.x[i], c.x[i]) << c.lines[0] << " " << i;
  }
}

TEST(CompactReaderWithHeaderVariants, RoomNameLengthAndTheEndOfTheFile) {
  // Five values for an array of three: three are kept, all are read, N says five.
  openText(U, joinLines({header(5, 1900, "A LONGER NAME", 0, "(3F4.0)"), "   1   2   3", "   4   5", "NEXT"}));
  std::vector<float> x(3, -1.0f);
  std::string NAME(8, '*');
  int N = 0, IFY = 0;
  DATR(NAME, N, x, IFY, U);
  EXPECT_EQ(N, 5);
  EXPECT_EQ(x, (std::vector<float>{1, 2, 3}));
  // NAME keeps the length it had on entry.
  EXPECT_EQ(NAME, "A LONGER");  // cut to the length NAME has
  EXPECT_EQ(nextLine(), "NEXT");

  openText(U, joinLines({Columns().at(1, "|S1").num(10, 17, 2).num(18, 25, 1), "1 2"}));
  NAME = std::string(12, '*');
  DATR(NAME, N, x, IFY, U);
  // A shorter name is padded with blanks to NAME's twelve characters.
  EXPECT_EQ(NAME, "S1          ");  // blank-padded to its length
  DATR(NAME, N, x, IFY, U);
  EXPECT_EQ(N, 0);

  // A marker in columns 2 to 11 leaves no room for the exponent and the layout.
  openText(U, joinLines({"3=N 1900~", "    1=N@", "   1   2   3"}));
  DATR(NAME, N, x, IFY, U);
  EXPECT_EQ(N, 0);
}
