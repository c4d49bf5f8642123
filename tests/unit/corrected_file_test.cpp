// The corrected file: whole runs whose corrected file reads back as the data
// file, in every shape of measurement file and of index file; files whose
// years or values its columns cannot hold, refused before it is created; and
// the check of those columns, number by number.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fields.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "series/writefit.hpp"
#include "support/folder.hpp"
#include "support/readback.hpp"
#include "support/scripted.hpp"
#include "support/session.hpp"
#include "support/steps.hpp"
#include "support/sites.hpp"
#include "support/textfiles.hpp"

using ringex::Field;
using ringex::TRRW_unfit;
using ringex::TRRW_write;
using ringex::UnfitReport;
using ringex::WRCDF_unfit;
using testing_support::COMPACT_GUESS;
using testing_support::countOf;
using testing_support::expectOlderKept;
using testing_support::findLine;
using testing_support::findPrefix;
using testing_support::fixture;
using testing_support::fixturePath;
using testing_support::freshDir;
using testing_support::MEASUREMENTS_MENU;
using testing_support::readBack;
using testing_support::ReadBack;
using testing_support::readFile;
using testing_support::readAndWrite;
using testing_support::realPath;
using testing_support::runSession;
using testing_support::Session;
using testing_support::Site;
using testing_support::site;
using testing_support::splitLines;
using testing_support::typed;
using testing_support::writeFile;

namespace {

// Two read-backs match when identifiers, first and last years and values in thousandths all agree;
// the values are compared as a whole, so a failure only says that they differ, not at which year.
void expectSameSeries(const ReadBack& got, const ReadBack& want, const std::string& where) {
  EXPECT_EQ(got.ids, want.ids) << where;
  EXPECT_EQ(got.first, want.first) << where;
  EXPECT_EQ(got.last, want.last) << where;
  EXPECT_TRUE(got.milli == want.milli) << where << ": values differ";
}

// The text lines READALL showed: those after " Title of data:" headings.
int titleHeadings(const std::string& transcript) {
  // A heading counts only when the whole line is exactly " Title of data:", so a title that merely
  // contains those words is not counted.
  int n = 0;
  for (const std::string& l : splitLines(transcript))
    if (l == " Title of data:") ++n;
  return n;
}

// A whole run on the measurement file `name` (holding `data`) writes a
// corrected file that reads back as the same series.
void expectReadsBackTheSame(const std::string& name, const std::string& data) {
  // Each run gets its own new folder, so the _COR file checked below can only come from this run.
  const std::string dir = freshDir();
  writeFile(dir + "/" + name, data);
  Session s = runSession(typed(readAndWrite(name)), dir);
  // ASSERT returns from this helper at once, so on failure the folder is left in place and the
  // console output is printed for the failing file.
  ASSERT_EQ(s.status, 0) << name << "\n" << s.out;
  std::vector<std::string> out = splitLines(s.out);
  // The prompt shows the reader took the file as the Tucson measurement format rather than another
  // layout.
  EXPECT_NE(findPrefix(out, " TUCSON MEASUREMENT FORMAT? <Y>/N"), -1) << name;
  // The farewell line shows that the run reached its normal end after writing.
  EXPECT_NE(findLine(out, " HASTA LA BYE BYE, BABY!"), -1) << name;

  // The corrected file is named after the input with "_COR" added, in the same folder.
  const std::string cor = name + "_COR";
  const std::string text = readFile(dir + "/" + cor);
  ASSERT_FALSE(text.empty()) << name;
  // Lines end in CR LF, so the first line is everything before the first "\r\n": the fixed
  // heading, then the file name padded to 40 columns.
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "CORRECTED RING-WIDTH DATA: " + platform::padTo(cor, 40)) << name;

  // The input is read back as it stands, as the reference that the corrected file must match
  // series by series.
  ReadBack original = readBack(dir + "/" + name);
  ReadBack back = readBack(dir + "/" + cor);
  // The reading of the corrected file must not have ended with back.end set, or the series
  // compared below would be incomplete.
  ASSERT_FALSE(back.end) << name;
  expectSameSeries(back, original, name);
  // Only the first line is text: no written line was taken for one.
  EXPECT_EQ(titleHeadings(back.transcript), 1) << name;
  // The folder is only removed when every ASSERT above has passed.
  std::filesystem::remove_all(dir);
}

// The run on `name` (holding `data`), whose years span more than the table
// holds, ends before any corrected file.
void expectSpanRefused(const std::string& name, const std::string& data) {
  // The same whole run as above, except that here a nonzero status and the span message are
  // required instead of a corrected file.
  const std::string dir = freshDir();
  writeFile(dir + "/" + name, data);
  Session s = runSession(typed(readAndWrite(name)), dir);
  EXPECT_NE(s.status, 0) << name;
  EXPECT_NE(findPrefix(splitLines(s.out), " *** Years of the file span more than the table holds:"), -1) << name;
  // No _COR file may exist at all, so the refusal must come before the file is created.
  EXPECT_FALSE(std::filesystem::exists(dir + "/" + name + "_COR")) << name;
  std::filesystem::remove_all(dir);
}

// READALL reads the file whole; each series written in the measurement layout
// reads back the same.
void expectWrittenSeriesReadBack(const std::string& name) {
  // The file is read whole first; nothing is written if that reading ended.
  ReadBack original = readBack(name);
  ASSERT_FALSE(original.end) << name;
  const std::string path = freshDir() + "/written.rwl";
  // Unit 12 is the unit that TRRW is given below; createReplace opens the path fresh before any
  // series is written.
  platform::TextUnit& out = platform::unit(12);
  ASSERT_TRUE(out.createReplace(path));
  // One count array holding 0 is passed with every series.
  const int NSAMP[1] = {0};
  for (std::size_t k = 0; k < original.ids.size(); ++k) {
    // Each series keeps its identifier and is written with the code "MW" and a blank title.
    ringex::Field<8> ID(original.ids[k]);
    ringex::Field<2> CTYPE("MW");
    ringex::Field<80> TITLE;
    // N counts both end years: ANC01A, from -1213 to -987, gives -987 - (-1213) + 1 = 227 values.
    int IFY = original.first[k], N = original.last[k] - original.first[k] + 1, NREAD = 0;
    // Table columns are counted from 1, so series k is column k + 1; the const_cast is there
    // because TRRW takes a non-const pointer.
    ringex::TRRW(ID, IFY, N, const_cast<float*>(original.table->column(static_cast<int>(k) + 1)), NSAMP, NREAD, 12,
                 CTYPE, TITLE, ringex::Field<3>(), ringex::MAXYR);
  }
  // The unit is closed so that everything written is in the file before it is read back.
  out.close();
  ReadBack back = readBack(path);
  ASSERT_FALSE(back.end) << name;
  expectSameSeries(back, original, name);
  // No heading line is written to unit 12, so the read-back must show no title at all.
  EXPECT_EQ(titleHeadings(back.transcript), 0) << name;
}

}  // namespace

TEST(CorrectedFile, EveryRealMeasurementFileReadsBackTheSame) {
  SKIP_WITHOUT_SHARED_DATA();
  // Each name is looked up in the shared data; the whole test is skipped when that data is absent.
  for (const char* name : {"TTHH_raw.rwl", "ca533.rwl", "cana209.rwl", "cana326_error.rwl", "co021.rwl", "nc004.rwl",
                           "th001.rwl", "tx042.rwl", "viet001.rwl", "wa082.rwl", "xDateRtest.rwl"})
    expectReadsBackTheSame(name, readFile(realPath(name)));
}

TEST(CorrectedFile, MeasurementFilesOfEveryShapeReadBackTheSame) {
  // Header lines, CR LF, a -999 ring, both units and a last line without a line
  // feed (ridge), the same with CR CR LF, a series whose years stand one column
  // early (shifted), and the made-up site: many series of up to 1360 years.
  const std::string ridge = readFile(fixturePath("tucson/ridge.rwl"));
  expectReadsBackTheSame("ridge.rwl", ridge);
  expectReadsBackTheSame("doubled.rwl", testing_support::doubledCarriageReturns(ridge));
  expectReadsBackTheSame("shifted.rwl", readFile(fixturePath("tucson/shifted.rwl")));
  const testing_support::RunFile site = testing_support::madeUpSite();
  expectReadsBackTheSame(site.name, site.text);
}

TEST(CorrectedFile, FilesSpanningMoreThanTheTableEndBeforeAnyCorrectedFile) {
  // From -1213 to 1994.
  expectSpanRefused("ancient.rwl", readFile(fixturePath("tucson/ancient.rwl")));
}

TEST(CorrectedFile, PublicFilesSpanningMoreThanTheTableEndBeforeAnyCorrectedFile) {
  SKIP_WITHOUT_SHARED_DATA();
  for (const char* name : {"ca667.rwl", "nm580.rwl"}) expectSpanRefused(name, readFile(realPath(name)));
}

TEST(CorrectedFile, LongNegativeYearsSurviveTheWriter) {
  // ANC01A from -1213 across -1000, ANC02A across the year 0.
  const ReadBack ancient = readBack(fixturePath("tucson/ancient.rwl"));
  // Identifiers come back padded with blanks to eight columns.
  ASSERT_EQ(ancient.ids, (std::vector<std::string>{"ANC01A  ", "ANC02A  ", "ANC03B  "}));
  EXPECT_EQ(ancient.first, (std::vector<int>{-1213, -48, 1861}));
  EXPECT_EQ(ancient.last, (std::vector<int>{-987, 27, 1994}));
  // The same file then goes through the writer, so years below -1000 and across 0 must survive
  // both writing and reading.
  expectWrittenSeriesReadBack(fixturePath("tucson/ancient.rwl"));
}

TEST(CorrectedFile, LongNegativeYearsOfRealFilesSurviveTheWriter) {
  SKIP_WITHOUT_SHARED_DATA();
  // ca667's from -2649 across -1000 included.
  for (const char* name : {"ca667.rwl", "nm580.rwl"}) expectWrittenSeriesReadBack(realPath(name));
}

// The expected file below shows the index layout: each value in four columns of thousandths
// followed by its count, and fillers in slots that have no value.
TEST(CorrectedFile, IndexFileWritesEveryCountAsOne) {
  const std::string dir = freshDir();
  std::filesystem::copy_file(fixturePath("tucson/indices.rwl"), dir + "/indices.rwl");
  Session s = runSession(typed(readAndWrite("indices.rwl")), dir);
  ASSERT_EQ(s.status, 0) << s.out;
  EXPECT_NE(findPrefix(splitLines(s.out), " TUCSON INDEX FORMAT? <Y>/N"), -1);

  // F is the slot of a year with no value: the filler 9990 with the count 0; each line then ends
  // in five blanks.
  const std::string F = "9990  0";
  const std::string end = "     ";
  // Slots follow the place of the year in its decade: AAA begins in 1905, so its first line holds
  // five fillers and then 1905 to 1909. BBB fills 1890 to 1899, so the writer adds a 1900 line of
  // ten fillers. CCC's -5 to -1 sit in the last five slots.
  const std::string expect =
      "CORRECTED RING-WIDTH DATA: indices.rwl_COR                         \r\n"
      "AAA   1905" + F + F + F + F + F + "1010  1 990  11100  1 950  11020  1" + end + "\r\n" +
      "AAA   1910 980  11005  11200  1 870  1 999  11001  11111  1 888  1 777  1 666  1" + end + "\r\n" +
      "AAA   1920 555  1 444  1 333  1" + F + F + F + F + F + F + F + end + "\r\n" +
      "BBB   18901000  11001  11002  11003  11004  11005  11006  11007  11008  11009  1" + end + "\r\n" +
      "BBB   1900" + F + F + F + F + F + F + F + F + F + F + end + "\r\n" +
      "CCC     -5" + F + F + F + F + F + " 500  1 600  1 700  1 800  1 900  1" + end + "\r\n" +
      "CCC      0 100  1 200  1" + F + F + F + F + F + F + F + F + end + "\r\n";
  // The whole file is compared byte for byte, CR LF endings included.
  EXPECT_EQ(readFile(dir + "/indices.rwl_COR"), expect);

  // "IR" reads both files as indices, so values such as 1010 come back as 1010 thousandths.
  ReadBack back = readBack(dir + "/indices.rwl_COR", "IR");
  ASSERT_FALSE(back.end);
  expectSameSeries(back, readBack(fixturePath("tucson/indices.rwl"), "IR"), "indices");
  std::filesystem::remove_all(dir);
}

// --- Values the corrected file cannot hold --------------------------------

namespace {

// A Tucson file with one more header-described series, HDR00002 (or `id`), of
// three values from 1905 on one line.
std::string withDescribed(const std::string& before, const std::string& values, const std::string& id = "HDR00002") {
  // The identifier and description fill 79 columns before the "#", then a line gives 3 values from
  // 1905 in (3F10.4), four decimals in ten columns each, and then the values line follows.
  return before + platform::padTo(id + " DESCRIBED SERIES", 79) + "#\n" + "N        3      1905  (3F10.4)\n" + values +
         "\n";
}

struct UnfitCase {
  // Describes the case, and heads every failure message for it.
  const char* what;
  // The file the site holds, its text, and the console input typed into the run.
  std::string name, data, input;
  std::vector<std::string> named;  // the console lines that name what does not fit
  std::string counted = {};        // how the last line counts them, when not as numbers
};

}  // namespace

TEST(CorrectedFile, ValuesTheCorrectedFileCannotHoldEndTheRunBeforeItIsCreated) {
  const std::string hashed = fixture("layouts/hashed.rwl");
  const std::string indices = fixture("tucson/indices.rwl");
  const std::string tail = " does not fit the columns of the corrected file";
  // 999.9994 is still 999999 thousandths and fits, while 1234.5678 does not and is shown as the
  // stored float, 1234.5677. LATE01 runs from 9990 to 9999, so the year after it is 10000. The
  // compact series reads as 1000, 0.001 and 12.345.
  UnfitCase cases[] = {
      {"a measurement of 1000 mm or more in six columns of thousandths", "hashed.rwl",
       withDescribed(hashed, "    1.2345 1234.5678  999.9994"), typed(readAndWrite("hashed.rwl")),
       {" *** Series HDR00002, year 1906: the value 1234.5677" + tail}},
      {"an index that would read back as the end of its series, and one too wide", "indices.rwl",
       withDescribed(indices, "    9.9890    9.9950   12.5000"), typed(readAndWrite("indices.rwl")),
       {" *** Series HDR00002, year 1906: the value 9.995" + tail,
        " *** Series HDR00002, year 1907: the value 12.5" + tail}},
      {"a year of five digits where the line's year has four columns", "late.rwl",
       "LATE01  9990   100   100   100   100   100   100   100   100   100   100\nLATE01     0   999\n",
       typed(readAndWrite("late.rwl", MEASUREMENTS_MENU)), {" *** Series LATE01, year 10000: the year" + tail}},
      {"identifiers with a \"-\" where the reader looks for the sign of a long year: the year or the line would change",
       "hashed.rwl",
       withDescribed(withDescribed(hashed, "    1.0000    2.0000    3.0000", "HDR0001-"), "    1.0000    2.0000    3.0000",
                     "HDR001-1"),
       typed(readAndWrite("hashed.rwl")),
       {" *** Series HDR0001-, year 1905: the identifier HDR0001-" + tail,
        " *** Series HDR001-1, year 1905: the identifier HDR001-1" + tail},
       "2 identifiers do"},
      {"a compact value that the largest of its series leaves without its thousandths", "small.cdf",
       "COMPACT SITE\n       3=N    1850=I ABC12345" + std::string(39, ' ') + " -3(10F8.0)~\n 1000000       1   12345\n",
       typed(readAndWrite("small.cdf", COMPACT_GUESS)),
       {" *** Series ABC12345, year 1851: the value 0.001" + tail,
        " *** Series ABC12345, year 1852: the value 12.345" + tail}},
  };
  for (const auto& c : cases) {
    // Each case gets its own site with the file written in it, so no case sees another's output.
    Site s = site(c.name, c.data);
    const Session r = runSession(c.input, s.dir);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    const std::vector<std::string> lines = splitLines(r.out);
    // Only the first named line is searched for; the others must follow it on consecutive lines,
    // in order.
    int at = findLine(lines, c.named.front());
    ASSERT_GE(at, 0) << c.what << "\n" << r.out;
    for (const std::string& line : c.named) EXPECT_EQ(lines[static_cast<std::size_t>(at++)], line) << c.what;
    // A case's own counted phrase wins; otherwise one report gives "1 number does" and two give "2
    // numbers do".
    const std::string count = !c.counted.empty()   ? c.counted
                              : c.named.size() == 1 ? "1 number does"
                                                    : std::to_string(c.named.size()) + " numbers do";
    // The summary must come directly after the last named line.
    EXPECT_EQ(lines[static_cast<std::size_t>(at)], " *** No corrected file is written: " + count + " not fit its layout")
        << c.what;
    // The run must not reach the farewell of a normal end.
    EXPECT_EQ(countOf(r.out, "HASTA LA BYE BYE"), 0) << c.what;
    expectOlderKept(s, c.what);
  }
}

TEST(CorrectedFile, ValuesAtTheEdgeOfTheColumnsAreWrittenWhole) {
  // 999.9994 mm is 999999 thousandths; 9.989 is the largest index that is no filler.
  struct Case {
    std::string name, data, code;
    int idColumns;  // of the identifiers in the corrected file
  } cases[] = {{"hashed.rwl", withDescribed(fixture("layouts/hashed.rwl"), "  999.9994  -99.9990    0.0010"), "MR", 8},
               {"indices.rwl", withDescribed(fixture("tucson/indices.rwl"), "    9.9890   -0.9990    0.0000"), "IR",
                6}};
  // Identifiers are cut to the columns of the corrected file and padded back to eight: with 6
  // columns, "HDR00002" becomes "HDR000  ".
  auto cut = [](std::vector<std::string> ids, int w) {
    for (std::string& id : ids) id = platform::padTo(id.substr(0, static_cast<std::size_t>(w)), 8);
    return ids;
  };
  for (const auto& c : cases) {
    Site s = site(c.name, c.data);
    const Session r = runSession(typed(readAndWrite(c.name)), s.dir);
    ASSERT_EQ(r.status, 0) << r.out;
    // The input file itself must be left exactly as it was.
    EXPECT_TRUE(readFile(s.path()) == s.data);
    const ReadBack back = readBack(s.cor(), c.code.c_str()), original = readBack(s.path(), c.code.c_str());
    ASSERT_FALSE(back.end) << back.transcript;
    // The series added by withDescribed is the last one read.
    ASSERT_EQ(original.ids.back(), "HDR00002");
    EXPECT_EQ(back.ids, cut(original.ids, c.idColumns));
    EXPECT_EQ(back.first, original.first);
    EXPECT_TRUE(back.milli == original.milli) << c.name;
  }
}

// --- The check of the columns ----------------------------------------------

namespace {

// Unit on which the writer test below creates and writes its file.
constexpr int U = 34;

// One report of the check: the year and what did not fit. The defaulted == and the printer let a
// whole vector of them be compared and shown by EXPECT_EQ.
struct Unfit {
  int year;
  std::string what;
  bool operator==(const Unfit&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Unfit& u) { return o << u.year << " " << u.what; }

// Collects every report in order through the callback. "CD" goes to the compact check, which takes
// no identifier or counts; every other code goes to TRRW_unfit with a fixed identifier, the counts
// and the code.
std::vector<Unfit> unfit(const char* code, int ify, const std::vector<float>& x, const std::vector<int>& nsamp = {0}) {
  std::vector<Unfit> found;
  const UnfitReport report = [&](int year, const std::string& what) { found.push_back({year, what}); };
  if (std::string(code) == "CD") {
    WRCDF_unfit(ify, static_cast<int>(x.size()), x.data(), report);
  } else {
    TRRW_unfit(Field<8>("ABCDEFGH"), ify, static_cast<int>(x.size()), x.data(), nsamp.data(), Field<2>(code), report);
  }
  return found;
}

}  // namespace

TEST(CorrectedFileColumns, EveryNumberThatItsFieldCannotHoldIsNamed) {
  struct Case {
    const char* what;
    const char* code;
    int ify;
    std::vector<float> x;
    std::vector<int> nsamp;
    std::vector<Unfit> found;
  } cases[] = {
      {"six columns of thousandths hold 999.999 mm and -99.999 mm", "MW", 1900, {999.999f, -99.999f, 0.999f}, {0}, {}},
      {"a millimetre more, or less, is too wide", "MW", 1900, {999.9995f, -100.0f, 1.0f}, {0},
       {{1900, "the value 999.9995"}, {1901, "the value -100"}}},
      {"a value that is no number", "MW", 1900, {std::nanf(""), INFINITY}, {0},
       {{1900, "the value nan"}, {1901, "the value inf"}}},
      {"a series to 9999 that fills its last line puts its end marker in 10000", "MW", 9990,
       std::vector<float>(10, 1.0f), {0}, {{10000, "the year"}}},
      {"to 9998 from 9991, the end marker stays on the line", "MW", 9991, std::vector<float>(8, 1.0f), {0}, {}},
      {"years down to -99999 take six columns", "MW", -99999, {1.0f}, {0}, {}},
      {"and no further", "MW", -100000, {1.0f}, {0}, {{-100000, "the year"}}},
      {"an index of 9.990 or more reads back as the end", "IW", 1905, {9.989f, 9.99f, 10.5f, -0.999f, -1.0f}, {0},
       {{1906, "the value 9.99"}, {1907, "the value 10.5"}, {1909, "the value -1"}}},
      {"index: a full last line is followed by fillers in the next decade", "IW", 9990, std::vector<float>(10, 1.0f),
       {0}, {{10000, "the year"}}},
      {"index counts in three columns", "IW", 1905, {1.0f, 1.0f}, {999, 1000}, {{1906, "the sample count 1000"}}},
      {"CRU: four columns hold 99.99 and 9990 (no end), 100. and -10. with their point, not 1000, -100 or 1.234",
       "CR", 1905, {99.99f, 99.9f, 100.0f, -9.99f, -10.0f, 1000.0f, -100.0f, 1.234f}, {0},
       {{1910, "the value 1000"}, {1911, "the value -100"}, {1912, "the value 1.234"}}},
      {"CRU: a last year of 10000, in the header and on the second line", "CR", 9999, {1.0f, 1.0f}, {0},
       {{10000, "the year"}, {10000, "the year"}}},
      {"CRU: five columns hold -9999, not -10000", "CR", -10000, {1.0f}, {0},
       {{-10000, "the year"}, {-10000, "the year"}}},
      {"compact: any finite value within six digits of the largest", "CD", 1850, {3e38f, -3e38f, 1e35f}, {0}, {}},
      {"compact: values that the largest leaves without their thousandths", "CD", 1850, {1000.0f, 0.001f, 1.234f, 2.5f},
       {0}, {{1851, "the value 0.001"}, {1852, "the value 1.234"}}},
      {"compact: a value beyond six digits of its own", "CD", 1850, {1234567.0f}, {0}, {{1850, "the value 1234567"}}},
      {"compact: four decimals beside a largest below 1000 keep their thousandths, halves as the writers take them",
       "CD", 1850, {110.0f, 0.8135f, 3.8555f, 7.2875f}, {0}, {}},
      {"compact: no number", "CD", 1850, {1.0f, -INFINITY}, {0}, {{1851, "the value -inf"}}},
      {"compact: a first year of nine digits", "CD", -10000000, {1.0f}, {0}, {{-10000000, "the year"}}},
  };
  // Each case must name exactly the listed years and texts in order, and nothing for a case whose
  // list is empty.
  for (const auto& c : cases) EXPECT_EQ(unfit(c.code, c.ify, c.x, c.nsamp), c.found) << c.what;
}

TEST(CorrectedFileColumns, BeforeTheFileIsWrittenOnlyTheSeriesThatCorrectionsChangedAreLookedAtAgain) {
  // The rest stood the check at the start and have not changed since.
  static ringex::SeriesTable t;
  t.DTYPE = "MR";
  t.NC = 2;
  t.IDS(1) = "FITS";
  t.IDS(2) = "WIDE";
  for (int j = 1; j <= 3; ++j) {
    t.IYRS.first(j) = 1900;
    t.IYRS.last(j) = 1902;
  }
  for (int i = 1; i <= 3; ++i) t.XRAW(i, 1) = t.XRAW(i, 2) = 1.0f;
  // Year 1901 of WIDE becomes 1234.5, which six columns of thousandths cannot hold; FITS stays at
  // 1.0 throughout.
  t.XRAW(2, 2) = 1234.5f;
  ringex::SeriesToCheck changed = ringex::SeriesToCheck::marked();
  testing_support::ScriptedConsole sc;
  const auto check = [&] { return testing_support::runEnd([&] { ringex::checkCorrectedFits(t, changed); }); };
  // With no series marked, nothing is looked at, so WIDE passes unnoticed.
  EXPECT_FALSE(check());
  changed.mark(1);
  // FITS alone is checked: it fits, so there is no end and nothing is printed.
  EXPECT_FALSE(check());
  EXPECT_EQ(sc.transcript(), "");
  changed.mark(2);
  // Marking WIDE makes the check end the run; the year is 1900 + 2 - 1 = 1901 from the row of the
  // value.
  const auto end = check();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 1);
  EXPECT_EQ(splitLines(sc.transcript()),
            (std::vector<std::string>{
                " *** Series WIDE, year 1901: the value 1234.5 does not fit the columns of the corrected file",
                " *** No corrected file is written: 1 number does not fit its layout", ""}));
}

TEST(CorrectedFileColumns, WhatPassesTheCheckReadsBackAsWritten) {
  // The edges that pass, written by the writers themselves and read back.
  struct Case {
    const char* code;
    const char* readAs;
    int ify;
    std::vector<float> x;
  } cases[] = {{"MW", "MR", 9991, {999.999f, -99.999f, 0.001f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
               {"MW", "MR", -99999, {5.0f, 6.0f}},
               {"IW", "IR", 9980, {9.989f, -0.999f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f}},
               {"CR", "CR", 9990, {99.99f, -9.99f, 99.9f, 0.123f, 123.0f, -10.0f}}};
  for (const auto& c : cases) {
    // Each case must first pass the check, so only values the check accepts reach the writer.
    ASSERT_TRUE(unfit(c.code, c.ify, c.x).empty()) << c.code;
    const std::string path = testing_support::createOnUnit(U);
    // A heading line goes first, as in a corrected file, before the one series.
    platform::unit(U).writeLine("CORRECTED RING-WIDTH DATA: edges");
    // No counts are passed, so an index series is written without its own counts.
    TRRW_write(Field<8>("EDGE"), c.ify, static_cast<int>(c.x.size()), c.x.data(), nullptr, U, Field<2>(c.code),
               Field<3>());
    platform::unit(U).close();
    const testing_support::ReadBack back = testing_support::readBack(path, c.readAs);
    ASSERT_FALSE(back.end) << c.code << back.transcript;
    ASSERT_EQ(back.ids.size(), 1u) << c.code;
    EXPECT_EQ(back.first[0], c.ify) << c.code;
    ASSERT_EQ(back.milli[0].size(), c.x.size()) << c.code;
    // Every value must come back as its rounded thousandths: 999.999 becomes 999999 and -99.999
    // becomes -99999.
    for (std::size_t i = 0; i < c.x.size(); ++i)
      EXPECT_EQ(back.milli[0][i], std::lround(c.x[i] * 1000.0)) << c.code << " value " << i;
  }
  // The check's width rule is the writer's.
  for (long long v : {0LL, 9LL, -9LL, 99999LL, 999999LL, -99999LL, -100000LL, 1000000LL})
    for (int w = 1; w <= 7; ++w)
      EXPECT_EQ(platform::fitsInt(v, w), platform::fmtInt(v, w).find('*') == std::string::npos) << v << " " << w;
}
