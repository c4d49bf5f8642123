// Whole runs of the binary on files in the CRU layout, the compact layout and a
// Tucson file holding a header-described series: read, listed, and written to
// the corrected file, which reads back to the same series. Then readings in
// each layout that meet a byte-order mark, lines that hold no data, a compact
// power of ten past single precision, or a series where the reading stops
// before the end of the file; each says what it read and leaves the data file
// as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "support/folder.hpp"
#include "support/readback.hpp"
#include "support/referencecsv.hpp"
#include "support/scripted.hpp"
#include "support/session.hpp"
#include "support/steps.hpp"
#include "support/sites.hpp"
#include "support/textfiles.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Runs the binary on a copy of a fixture in a fresh directory.
Session runOnFixture(const std::string& name, const std::string& input) {
  const std::string dir = freshDir();
  std::filesystem::copy_file(fixturePath("layouts/" + name), dir + "/" + name);
  return runSession(input, dir);
}

// The series of a file as READALL reads them under a type code.
struct Series {
  std::string id;
  int first = 0, last = 0;
  std::vector<float> values;
};
std::vector<Series> readAll(const std::string& path, const char* dtype) {
  static ringex::Grid XALL;
  static std::vector<float> SERBUF(ringex::MAXYR + 1);
  static ringex::YearTable IYRS;
  static ringex::Vec<ringex::Field<8>, ringex::MAXSER> IDS;
  int NC = 0;
  EXPECT_TRUE(platform::unit(10).openExisting(path)) << path;
  ScriptedConsole sc;
  ringex::READALL(XALL, SERBUF.data(), ringex::Field<2>(dtype), NC, IYRS, IDS, ringex::MAXYR, ringex::MAXSER);
  platform::unit(10).close();
  std::vector<Series> all;
  for (int j = 1; j <= NC; ++j) {
    Series s{IDS(j).str(), IYRS.first(j), IYRS.last(j), {}};
    for (int i = 1; i <= s.last - s.first + 1; ++i) s.values.push_back(XALL(i, j));
    all.push_back(s);
  }
  return all;
}

void expectSameSeries(const std::vector<Series>& a, const std::vector<Series>& b, float tolerance) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(a[k].id, b[k].id);
    EXPECT_EQ(a[k].first, b[k].first) << a[k].id;
    EXPECT_EQ(a[k].last, b[k].last) << a[k].id;
    ASSERT_EQ(a[k].values.size(), b[k].values.size()) << a[k].id;
    for (std::size_t i = 0; i < a[k].values.size(); ++i) EXPECT_NEAR(a[k].values[i], b[k].values[i], tolerance) << a[k].id;
  }
}

// Every line of the series list stands in the transcript.
void expectListed(const std::vector<std::string>& lines, const std::vector<std::string>& listing) {
  for (const std::string& line : listing) EXPECT_GE(findLine(lines, line), 0) << line;
}

}  // namespace

TEST(LayoutSessions, CruFilePickedAtTheFormatMenu) {
  Session s = runOnFixture("site.cru", typed(readAndWrite("site.cru", CRU_MENU)));
  const std::string dir = s.dir;
  ASSERT_EQ(s.status, 0) << s.out;
  auto lines = splitLines(s.out);
  EXPECT_GE(findPrefix(lines, "     Enter your data format type"), 0);
  EXPECT_LT(findPrefix(lines, " TUCSON"), 0);  // no layout was guessed
  // Every series shows its own title; the header years below -999 took five columns.
  int t = findLine(lines, " Title of data:");
  ASSERT_GE(t, 0);
  EXPECT_EQ(lines[static_cast<std::size_t>(t) + 1].rfind(" CRU TEST SITE: RING WIDTHS", 0), 0u);
  EXPECT_GE(findPrefix(lines, " SECOND TREE GROUP, TAKEN LATER", t + 2), 0);
  EXPECT_GE(findLine(lines, "      3 series from  -1005 to    862    1868 years"), 0);

  std::vector<Series> original = readAll(dir + "/site.cru", "CR");
  ASSERT_EQ(original.size(), 3u);
  EXPECT_EQ(original[0].id, "NEG001  ");
  EXPECT_EQ(original[0].first, -1005);
  EXPECT_EQ(original[0].values.front(), 2.05f);
  expectListed(lines, {"          1  NEG001    -1005   -983     23",
                       "          2  ZERO01       -5     14     20",
                       "          3  MOD001      853    862     10"});

  auto cor = fileLines(dir + "/site.cru_COR");
  ASSERT_FALSE(cor.empty());
  EXPECT_EQ(cor[0], "CORRECTED RING-WIDTH DATA: site.cru_COR" + std::string(28, ' '));
  EXPECT_GE(findLine(cor, "NEG001-1005 -983"), 0);
  EXPECT_GE(findLine(cor, "MOD001 853 862"), 0);
  expectSameSeries(readAll(dir + "/site.cru_COR", "CR"), original, 0.0f);
}

TEST(LayoutSessions, CruHeadersWithNotesAfterTheYears) {
  // Digits and words from column 15 on are no part of the years. The guess of
  // the index layout is declined for the menu.
  Session s = runOnFixture("notes.cru", typed(readAndWrite("notes.cru", Steps{"n"} +  // the index guess declined
                                                                                   CRU_MENU)));
  const std::string dir = s.dir;
  ASSERT_EQ(s.status, 0) << s.out;
  auto lines = splitLines(s.out);
  EXPECT_GE(findLine(lines, "      5 series from   -123 to   1866    1990 years"), 0);
  std::vector<Series> original = readAll(dir + "/notes.cru", "CR");
  ASSERT_EQ(original.size(), 5u);
  const struct {
    const char* id;
    int first, last;
    float firstValue, lastValue;
  } want[] = {{"AAA001  ", 1850, 1859, 0.70f, 8.53f},
              {"AAA002  ", 850, 859, 0.77f, 3.02f},
              {"AAA003  ", -123, -115, 0.84f, 0.84f},
              {"AAA004  ", 905, 917, 0.91f, 0.91f},
              {"BBB001  ", 1853, 1866, 0.98f, 7.49f}};
  for (std::size_t k = 0; k < original.size(); ++k) {
    EXPECT_EQ(original[k].id, want[k].id);
    EXPECT_EQ(original[k].first, want[k].first) << want[k].id;
    EXPECT_EQ(original[k].last, want[k].last) << want[k].id;
    ASSERT_FALSE(original[k].values.empty()) << want[k].id;
    EXPECT_EQ(original[k].values.front(), want[k].firstValue) << want[k].id;
    EXPECT_EQ(original[k].values.back(), want[k].lastValue) << want[k].id;
  }
  expectListed(lines, {"          1  AAA001     1850   1859     10",
                       "          2  AAA002      850    859     10",
                       "          3  AAA003     -123   -115      9",
                       "          4  AAA004      905    917     13",
                       "          5  BBB001     1853   1866     14"});
  EXPECT_EQ(fileLines(dir + "/notes.cru_COR")[1], "AAA00118501859");
  expectSameSeries(readAll(dir + "/notes.cru_COR", "CR"), original, 0.0f);
}

TEST(LayoutSessions, CompactFileConfirmedAtItsPrompt) {
  // An empty answer shows the prompt again: it has no default.
  Session s = runOnFixture("site.cdf", typed(readAndWrite("site.cdf", Steps{""} +  // Return: no default
                                                                                 COMPACT_GUESS)));
  const std::string dir = s.dir;
  ASSERT_EQ(s.status, 0) << s.out;
  auto lines = splitLines(s.out);
  const int p = findPrefix(lines, " QMZ COMPACT FORMAT? Y/N");
  ASSERT_GE(p, 0);
  EXPECT_GE(findPrefix(lines, " QMZ COMPACT FORMAT? Y/N", p + 1), 0);
  const int t = findLine(lines, " Title of data:");
  ASSERT_GE(t, 0);
  EXPECT_EQ(lines[static_cast<std::size_t>(t) + 1], " COMPACT TEST SITE, TWO SERIES" + std::string(51, ' '));
  EXPECT_GE(findLine(lines, "      2 series from   1895 to   1912      18 years"), 0);

  std::vector<Series> original = readAll(dir + "/site.cdf", "CD");
  ASSERT_EQ(original.size(), 2u);
  EXPECT_EQ(original[0].id, "CDF00001");
  EXPECT_FLOAT_EQ(original[0].values[0], 1.23f);
  EXPECT_FLOAT_EQ(original[1].values[2], 1.105f);
  expectListed(lines, {"          1  CDF00001   1901   1912     12",
                       "          2  CDF00002   1895   1897      3"});

  // The corrected file is in the compact layout: both compact readers take it back.
  auto cor = fileLines(dir + "/site.cdf_COR");
  ASSERT_EQ(cor.size(), 5u);
  EXPECT_EQ(cor[0], "CORRECTED RING-WIDTH DATA: site.cdf_COR" + std::string(28, ' '));
  EXPECT_EQ(cor[1], "      12=N    1901=I CDF00001" + std::string(39, ' ') + " -2(26F3.0)~    ");
  expectSameSeries(readAll(dir + "/site.cdf_COR", "CD"), original, 1e-6f);

  platform::unit(36).openExisting(dir + "/site.cdf_COR");
  std::vector<float> x(ringex::MAXYR);
  for (const Series& o : original) {
    std::string NAME;
    int N = 0, IFY = 0;
    ringex::DATR(NAME, N, x, IFY, 36);
    EXPECT_EQ(platform::padTo(NAME, 8), o.id);
    EXPECT_EQ(IFY, o.first);
    ASSERT_EQ(N, o.last - o.first + 1);
    for (int i = 0; i < N; ++i) EXPECT_NEAR(x[static_cast<std::size_t>(i)], o.values[static_cast<std::size_t>(i)], 1e-6f);
  }
  platform::unit(36).close();
}

TEST(LayoutSessions, CruValuesWrittenWithTheirPointAndAnEmptyCompactSeriesComeBack) {
  // Four CRU columns hold .123, 123. and -10. only with their point; a compact
  // series of no values stands in the corrected file with its name and year.
  const std::string F = "9990  0";
  const std::string cru = "CRU SITE\nPNT001 850 855\nPNT0   850.123  1123.  1-10.  1 1.5  1-.12  19999  1" + F + F + F + F +
                          "\nPNT002 860 861\nPNT0   860 123  1 456  1" + F + F + F + F + F + F + F + F + "\n";
  const std::vector<std::string> site = splitLines(readFile(fixturePath("layouts/site.cdf")));
  const std::string empty = "       0=N    1890=I NOVALUES" + std::string(40, ' ') + "  0(80F1.0)~";
  const std::string cdf = joinLines({site[0], site[1], site[2], site[3], empty, "", site[4], site[5]});
  const struct {
    std::string name, data, input, code;
    std::size_t series;
  } cases[] = {{"points.cru", cru, typed(readAndWrite("points.cru", CRU_MENU)), "CR", 2},
               {"empty.cdf", cdf, typed(readAndWrite("empty.cdf", COMPACT_GUESS)), "CD", 3}};
  for (const auto& c : cases) {
    const std::string dir = freshDir();
    writeFile(dir + "/" + c.name, c.data);
    Session s = runSession(c.input, dir);
    ASSERT_EQ(s.status, 0) << s.out;
    std::vector<Series> original = readAll(dir + "/" + c.name, c.code.c_str());
    ASSERT_EQ(original.size(), c.series) << c.name;
    expectSameSeries(readAll(dir + "/" + c.name + "_COR", c.code.c_str()), original, 0.0f);
  }
}

namespace {

// The series written by WRCDF into the compact file `name`, read, listed and
// written again by a whole run, with the summary line of their years and the
// lines of the series list.
void expectCompactRun(const std::vector<CsvSeries>& csv, const std::string& name, const std::string& summaryLine,
                      const std::vector<std::string>& listing) {
  const std::string dir = freshDir();
  const std::string path = createOnUnit(36);
  std::vector<int> ix(ringex::MAXYR);
  for (const auto& c : csv)
    ringex::WRCDF(c.id, c.values.data(), ix.data(), static_cast<int>(c.values.size()), c.first, 36, "CO2");
  platform::unit(36).close();
  std::filesystem::copy_file(path, dir + "/" + name);

  Session s = runSession(typed(readAndWrite(name, COMPACT_GUESS)), dir);
  ASSERT_EQ(s.status, 0) << s.out;
  auto lines = splitLines(s.out);
  EXPECT_GE(findLine(lines, summaryLine), 0);
  expectListed(lines, listing);
  std::vector<Series> fromCsv;
  for (const auto& c : csv) {
    std::string id = c.id;
    id.resize(8, ' ');
    fromCsv.push_back({id, c.first, c.first + static_cast<int>(c.values.size()) - 1, c.values});
  }
  expectSameSeries(readAll(dir + "/" + name + "_COR", "CD"), fromCsv, 5e-6f);
}

}  // namespace

TEST(LayoutSessions, SeriesWrittenCompactReadListedAndWrittenAgain) {
  // ridge.csv, then the made-up site.
  std::vector<CsvSeries> csv = readReferenceCsv(fixturePath("tucson/ridge.csv"));
  for (const CsvSeries& s : madeUpSiteInMillimetres()) csv.push_back(s);
  expectCompactRun(csv, "ridge.cdf", "     34 series from    612 to   1994    1383 years",
                   {"          1  X30501A    1818   1851     34",
                    "          2  KT.02B     1825   1860     36",
                    "          3  X30502A    1840   1869     30",
                    "          4  RFH04      1850   1872     23",
                    "          5  KTH01A     1511   1994    484",
                    "          6  KTH01B     1538   1994    457",
                    "          7  KTH02A     1402   1994    593",
                    "          8  KTH02B     1455   1993    539",
                    "          9  KTH03A     1620   1994    375",
                    "         10  KTH03B     1307   1990    684",
                    "         11  KTH04A     1288   1994    707",
                    "         12  KTH04B     1699   1994    296",
                    "         13  KTH05A     1174   1987    814",
                    "         14  KTH05B     1349   1994    646",
                    "         15  KTH06A     1760   1994    235",
                    "         16  KTH06B     1233   1979    747",
                    "         17  KTH07A     1590   1994    405",
                    "         18  KTH07B     1096   1964    869",
                    "         19  KTH08A     1415   1994    580",
                    "         20  KTH08B     1803   1994    192",
                    "         21  KTH09A      985   1911    927",
                    "         22  KTH09B     1512   1994    483",
                    "         23  KTH10A     1650   1989    340",
                    "         24  KTH10B     1262   1994    733",
                    "         25  KTH11A     1377   1994    618",
                    "         26  KTH11B      871   1740    870",
                    "         27  KTH12A     1707   1994    288",
                    "         28  KTH12B     1140   1994    855",
                    "         29  KTH13A     1480   1970    491",
                    "         30  KTH13B      760   1655    896",
                    "         31  KTH14A     1555   1994    440",
                    "         32  KTH14B     1020   1888    869",
                    "         33  KTH15A     1601   1994    394",
                    "         34  KTH15B      612   1471    860"});
}

TEST(LayoutSessions, RealSeriesWrittenCompactReadListedAndWrittenAgain) {
  SKIP_WITHOUT_SHARED_DATA();
  expectCompactRun(readReferenceCsv(realPath("co021.csv")), "co021.cdf",
                   "     35 series from   1176 to   1963     788 years",
                   {"          1  X641114    1270   1963    694",
                    "          2  X641121    1250   1963    714",
                    "          3  X641132    1256   1963    708",
                    "          4  X641143    1237   1963    727",
                    "          5  X642114    1243   1963    721",
                    "          6  X642121    1260   1963    704",
                    "          7  X642143    1204   1963    760",
                    "          8  X642211    1414   1963    550",
                    "          9  X642222    1450   1963    514",
                    "         10  X642233    1410   1963    554",
                    "         11  X642244    1455   1963    509",
                    "         12  X643114    1310   1963    654",
                    "         13  X643143    1227   1963    737",
                    "         14  X643211    1590   1963    374",
                    "         15  X643222    1622   1963    342",
                    "         16  X643233    1566   1963    398",
                    "         17  X643244    1470   1963    494",
                    "         18  X644143    1252   1963    712",
                    "         19  X644211    1337   1963    627",
                    "         20  X644222    1325   1963    639",
                    "         21  X644233    1370   1963    594",
                    "         22  X644244    1322   1963    642",
                    "         23  X645100    1234   1962    729",
                    "         24  X645102    1264   1962    699",
                    "         25  X645103    1283   1962    680",
                    "         26  X645214    1461   1963    503",
                    "         27  X645221    1490   1963    474",
                    "         28  X645232    1466   1659    194",
                    "         29  X645243    1528   1963    436",
                    "         30  X646107    1200   1947    748",
                    "         31  X646118    1176   1400    225",
                    "         32  X646211    1469   1963    495",
                    "         33  X646222    1660   1963    304",
                    "         34  X646233    1528   1963    436",
                    "         35  X646244    1483   1963    481"});
}

TEST(LayoutSessions, TucsonFileWithAHeaderDescribedSeries) {
  Session s = runOnFixture("hashed.rwl", typed(readAndWrite("hashed.rwl")));
  const std::string dir = s.dir;
  ASSERT_EQ(s.status, 0) << s.out;
  auto lines = splitLines(s.out);
  EXPECT_GE(findPrefix(lines, " TUCSON MEASUREMENT FORMAT? <Y>/N"), 0);
  EXPECT_GE(findLine(lines, "      3 series from   1898 to   1916      19 years"), 0);
  // The described series takes its identifier from columns 1-8 of its title line
  // and its values as written, with no scale and no end marker.
  std::vector<Series> original = readAll(dir + "/hashed.rwl", "MR");
  ASSERT_EQ(original.size(), 3u);
  EXPECT_EQ(original[1].id, "HDR00001");
  EXPECT_EQ(original[1].first, 1905);
  EXPECT_EQ(original[1].last, 1916);
  EXPECT_EQ(original[1].values,
            (std::vector<float>{1.234f, 0.567f, 2.0f, 0.998f, 1.5f, 0.25f, 0.125f, 3.0f, 1.111f, 2.222f, 0.333f, 0.444f}));
  expectListed(lines, {"          1  TUC001     1901   1910     10",
                       "          2  HDR00001   1905   1916     12",
                       "          3  TUC002     1898   1902      5"});

  // The corrected file holds it in the Tucson measurement layout, in 0.001 mm.
  auto cor = fileLines(dir + "/hashed.rwl_COR");
  ASSERT_FALSE(cor.empty());
  EXPECT_EQ(cor[0], "CORRECTED RING-WIDTH DATA: hashed.rwl_COR" + std::string(26, ' '));
  EXPECT_GE(findPrefix(cor, "HDR000011905  1234   567  2000   998  1500"), 0);
  expectSameSeries(readAll(dir + "/hashed.rwl_COR", "MR"), original, 5e-7f);
}

TEST(LayoutSessions, FailingHeaderDescribedSeriesArePassedOver) {
  // A letter among the values, or a layout text that is no layout: the series
  // is named on the console and left out, and the file reads on after it.
  const struct {
    const char* file;
    std::vector<const char*> passedOver;
    std::string corFirstLine;  // the first line of its corrected file
  } cases[] = {{"failing_value.rwl", {"BADVAL01"}, "CORRECTED RING-WIDTH DATA: failing_value.rwl_COR" + std::string(19, ' ')},
               {"failing_layout.rwl", {"BADLAY01"}, "CORRECTED RING-WIDTH DATA: failing_layout.rwl_COR" + std::string(18, ' ')},
               {"failing_last.rwl", {"BADVAL01", "BADLAY01"},
                "CORRECTED RING-WIDTH DATA: failing_last.rwl_COR" + std::string(20, ' ')}};
  const std::vector<Series> tucson = {
      {"TUC001  ", 1901, 1910, {1.23f, 1.45f, 1.67f, 1.89f, 2.01f, 2.23f, 2.45f, 2.67f, 2.89f, 3.01f}},
      {"TUC002  ", 1898, 1902, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}}};
  for (const auto& c : cases) {
    const std::string name = c.file;
    Session s = runOnFixture(name, typed(readAndWrite(name)));
    const std::string dir = s.dir;
    ASSERT_EQ(s.status, 0) << s.out;
    auto lines = splitLines(s.out);
    EXPECT_GE(findPrefix(lines, " TUCSON MEASUREMENT FORMAT? <Y>/N"), 0) << name;
    int at = 0;
    for (const char* id : c.passedOver) {
      at = findLine(lines, ">> Sbr DATAR:  Error reading data", at);
      ASSERT_GE(at, 0) << name;
      EXPECT_EQ(lines[static_cast<std::size_t>(at) + 1], std::string(">> Sbr DATAR:  Series ") + id + " passed over");
      ++at;
    }
    EXPECT_EQ(countOf(s.out, " passed over"), static_cast<int>(c.passedOver.size())) << name;
    EXPECT_GE(findLine(lines, "      2 series from   1898 to   1910      13 years"), 0) << name;
    expectListed(lines, {"          1  TUC001     1901   1910     10",
                         "          2  TUC002     1898   1902      5"});
    EXPECT_LT(findPrefix(lines, "          3"), 0) << name;  // no third series in the list
    std::vector<Series> read = readAll(dir + "/" + name, "MR");
    expectSameSeries(read, tucson, 5e-7f);
    // Exactly as the file reads without the failing series.
    std::string clean;
    bool described = false;
    for (const std::string& l : fileLines(dir + "/" + name)) {
      if (l.size() == 80 && l.back() == '#') described = true;
      if (l.rfind("TUC", 0) == 0) described = false;
      if (!described) clean += l + "\n";
    }
    writeFile(dir + "/clean.rwl", clean);
    expectSameSeries(read, readAll(dir + "/clean.rwl", "MR"), 0.0f);

    const std::string cor = dir + "/" + name + "_COR";
    EXPECT_EQ(fileLines(cor), (std::vector<std::string>{
                                  c.corFirstLine,
                                  "TUC001  1901  1230  1450  1670  1890  2010  2230  2450  2670  2890",
                                  "TUC001  1910  3010 -9999",
                                  "TUC002  1898   100   200",
                                  "TUC002  1900   300   400   500 -9999",
                              }))
        << name;
    // Hundredths in the file, thousandths in the corrected file.
    expectSameSeries(readAll(cor, "MR"), read, 5e-7f);
  }
}

// --- A byte-order mark ------------------------------------------------------

namespace {

// The same run on the file and on a copy that begins with a UTF-8 byte-order
// mark: the same guess, preview, list (whose first line is `listedFirst`) and
// corrected file.
void aByteOrderMarkIsPassedOver(const RunFile& f, const std::string& listedFirst) {
  const std::string plain = withData(f), marked = freshDir("ringex-bom");
  writeFile(marked + "/" + f.name, "\xEF\xBB\xBF" + f.text);
  const Session a = runSession(typed(readAndWrite(f.name)), plain),
                b = runSession(typed(readAndWrite(f.name)), marked);
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(b.status, 0);
  EXPECT_NE(findLine(splitLines(b.out), listedFirst), -1) << b.out;
  EXPECT_EQ(b.out, a.out);
  EXPECT_TRUE(readFile(marked + "/" + f.name + "_COR") == readFile(plain + "/" + f.name + "_COR"));
  fs::remove_all(plain);
  fs::remove_all(marked);
}

}  // namespace

TEST(LayoutSessions, AByteOrderMarkIsPassedOver) {
  aByteOrderMarkIsPassedOver(madeUpSite(), "          1  KTH01A     1511   1994    484");
}
TEST(LayoutSessions, AByteOrderMarkIsPassedOverOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  aByteOrderMarkIsPassedOver(publicSite(), "          1  CAM011     1530   1983    454");
}

// --- Compact headers past single precision --------------------------------

TEST(LayoutSessions, ACompactPowerOfTenPastSinglePrecisionIsAHeaderError) {
  struct Case {
    const char* what;
    const char* exponent;
    const char* values;
  } cases[] = {{"10^99 is no single-precision number", " 99", "12345  700    1"},
               {"10^38 takes 12345 past single precision", " 38", "12345  700    1"},
               {"10^-99 would make every value 0", "-99", "12345  700    1"},
               {"10^-42 would make 700 and 1 zero", "-42", "12345  700    1"}};
  for (const auto& c : cases) {
    const std::string header =
        "       3=N    1850=I ABC12345" + std::string(39, ' ') + c.exponent + "(16F5.0)~";
    Site s = site("big.cdf", "COMPACT SITE\n" + header + "\n" + c.values + "\n");
    const Session r = runSession(typed(readAndWrite("big.cdf", COMPACT_GUESS)), s.dir);
    EXPECT_EQ(r.status, 1) << c.what;
    const std::vector<std::string> lines = splitLines(r.out);
    const int at = findLine(lines, " *** Header line read error in Sbr CDF: ");
    ASSERT_GE(at, 0) << c.what << "\n" << r.out;
    EXPECT_EQ(lines[static_cast<std::size_t>(at) + 1], " ABC12345   1850     3  (16F5.0)") << c.what;
    EXPECT_EQ(lines[static_cast<std::size_t>(at) + 2], " " + header) << c.what;
    EXPECT_EQ(countOf(r.out, "series from"), 0) << c.what;
    expectOlderKept(s, c.what);
  }
  {
    // A value past single precision is no value: the read fails as the file is read.
    const std::string header = "       2=N    1850=I ABC12345" + std::string(39, ' ') + "  0(1F80.0)~";
    Site s = site("big.cdf", header + "\n" + std::string(80, '9') + "\n1\n");
    const Session r = runSession(typed(readAndWrite("big.cdf", COMPACT_GUESS)), s.dir);
    EXPECT_EQ(r.status, 1) << r.out;
    const std::vector<std::string> lines = splitLines(r.out);
    const int at = findLine(lines, " *** Error reading data in Sbr CDF: ");
    ASSERT_GE(at, 0) << r.out;
    EXPECT_EQ(lines[static_cast<std::size_t>(at) + 2], " " + std::string(80, '9'));
    expectOlderKept(s, "a value past single precision");
  }
  // 10^38 itself, times 3, is still a number: the series reads and is written.
  const std::string header = "       1=N    1850=I ABC12345" + std::string(39, ' ') + " 38(16F5.0)~";
  Site s = site("big.cdf", header + "\n    3\n");
  const Session r = runSession(typed(readAndWrite("big.cdf", COMPACT_GUESS)), s.dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(readFile(s.cor()).find(" 38("), std::string::npos) << readFile(s.cor());
}

// --- Lines that hold no data ----------------------------------------------

namespace {

struct NoDataCase {
  std::string name, data, input, code, original;
};

// The lines of a Tucson text on which a series begins: those whose identifier
// is not that of the line before.
std::vector<std::size_t> seriesStarts(const std::vector<std::string>& lines) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (i == 0 || lines[i].substr(0, 8) != lines[i - 1].substr(0, 8)) starts.push_back(i);
  return starts;
}

// The run file with a title of a few letters, an empty line inside its first
// series and a line of blanks and a tab between its first two.
NoDataCase tucsonWithoutData(const RunFile& f, const std::string& title) {
  std::vector<std::string> tucson = splitLines(f.text);
  tucson.insert(tucson.begin() + static_cast<long>(seriesStarts(tucson)[1]), " \t ");  // between series 1 and 2
  tucson.insert(tucson.begin() + 1, "");                             // inside series 1
  tucson.insert(tucson.begin(), title);
  return {f.name, joinLines(tucson), typed(readAndWrite(f.name)), "MR", place(f, freshDir())};
}

void expectNoSeriesOfTheirOwn(const std::vector<NoDataCase>& cases) {
  for (const auto& c : cases) {
    Site s = site(c.name, c.data);
    const Session r = runSession(c.input, s.dir);
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.out;
    EXPECT_EQ(countOf(r.out, "Reading stopped"), 0) << c.name;
    const ReadBack original = readBack(c.original, c.code.c_str());
    for (const std::string& path : {s.path(), s.cor()}) {
      const ReadBack got = readBack(path, c.code.c_str());
      ASSERT_FALSE(got.end) << path << got.transcript;
      EXPECT_EQ(got.ids, original.ids) << path;
      EXPECT_EQ(got.first, original.first) << path;
      EXPECT_EQ(got.last, original.last) << path;
      EXPECT_TRUE(got.milli == original.milli) << path;
    }
  }
}

}  // namespace

TEST(LayoutSessions, LinesWithoutDataBeginNoSeries) {
  // Blank lines, a title of a few letters, a line with an identifier alone:
  // none of them is a series of year 0 that swallows the next one.
  std::vector<std::string> cdf = splitLines(fixture("layouts/site.cdf"));
  cdf.insert(cdf.begin() + 4, "");
  cdf.insert(cdf.begin(), "X");
  cdf.push_back("");
  std::vector<std::string> cru = splitLines(fixture("layouts/site.cru"));
  cru.insert(cru.begin() + 5, "ZERO01");
  cru.insert(cru.begin() + 5, "");
  const RunFile kettle = madeUpSite();
  // Empty lines between series, as some files have them.
  std::vector<std::string> spaced = splitLines(kettle.text);
  const std::vector<std::size_t> starts = seriesStarts(spaced);
  for (std::size_t k : {29, 24, 1}) spaced.insert(spaced.begin() + static_cast<long>(starts[k]), "");  // before series 30, 25, 2
  expectNoSeriesOfTheirOwn(
      {tucsonWithoutData(kettle, "KETTLE"),
       {"spaced.rwl", joinLines(spaced), typed(readAndWrite("spaced.rwl")), "MR", place(kettle, freshDir())},
       {"site.cdf", joinLines(cdf), typed(readAndWrite("site.cdf", COMPACT_GUESS)), "CD", fixturePath("layouts/site.cdf")},
       {"site.cru", joinLines(cru), typed(readAndWrite("site.cru", CRU_MENU)), "CR", fixturePath("layouts/site.cru")}});
}

TEST(LayoutSessions, LinesWithoutDataBeginNoSeriesOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  expectNoSeriesOfTheirOwn({tucsonWithoutData(publicSite(), "CA533")});
  // nm580.rwl has blank lines between series: each series keeps its own name and years.
  const ReadBack nm580 = readBack(realPath("nm580.rwl"));
  ASSERT_EQ(nm580.ids.size(), 119u);
  for (std::size_t k = 0; k < nm580.ids.size(); ++k) EXPECT_NE(nm580.ids[k], "        ") << k + 1;
  EXPECT_EQ(nm580.first[88], 1613);  // TUB16B, after the first blank line
}

// --- Readings that stop before the end of the file --------------------------

namespace {

const std::string kAfter = "): the lines after it are not read and will not stand in the corrected file";
const std::string kInside = "): the file ends inside it; it is not read and will not stand in the corrected file";

struct StopCase {
  std::string what;
  std::string name, data, input, code;
  int series;        // the series read and written
  std::string note;  // the line after the summary line; empty when none
};

// The Tucson cases on the run file, whose series `middle` (from 1) begins on
// line `middleLine` and whose last series begins on line `lastLine`.
std::vector<StopCase> tucsonStops(const RunFile& f, int middle, int middleLine, int lastLine) {
  // The middle series' end marker now stands first, alone on its line.
  std::string marked = splitLines(f.text)[static_cast<std::size_t>(middleLine) - 1];
  const std::string id = marked.substr(0, marked.find(' '));
  marked = marked.substr(0, 12) + "   999";
  const std::string input = typed(readAndWrite(f.name));
  return {
      {"an end marker before the first value of a middle series", f.name, withLine(f.text, middleLine, marked), input,
       "MR", middle - 1, " *** Reading stopped at series " + id + " (line " + std::to_string(middleLine) + kAfter},
      {"an end marker first in the last series, with no line after it", f.name, f.text + "LAST01  1990   999\n", input,
       "MR", f.count, ""},
      {"a file cut short inside its last series, " + f.last.id + " from line " + std::to_string(lastLine), f.name,
       withoutLastLine(f.text), input, "MR", f.count - 1,
       " *** Reading stopped at series " + f.last.id + " (line " + std::to_string(lastLine) + kInside},
      {"trailing blank lines after the last series are no series", f.name, f.text + "\n   \n\t\n", input, "MR",
       f.count, ""},
  };
}

void expectTheSeriesReadNamed(const std::vector<StopCase>& cases) {
  for (const auto& c : cases) {
    Site s = site(c.name, c.data);
    const Session r = runSession(c.input, s.dir);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out;
    const std::vector<std::string> lines = splitLines(r.out);
    // The summary line: the count of the series read in columns 2-7.
    const std::string count = std::to_string(c.series);
    const int summary = findPrefix(lines, " " + std::string(6 - count.size(), ' ') + count + " series from");
    ASSERT_GE(summary, 0) << c.what << "\n" << r.out;
    if (c.note.empty()) {
      EXPECT_EQ(countOf(r.out, "Reading stopped"), 0) << c.what;
    } else {
      EXPECT_EQ(lines[static_cast<std::size_t>(summary) + 1], c.note) << c.what;
    }
    EXPECT_TRUE(readFile(s.path()) == s.data) << c.what;
    // The corrected file is whole: the series read, every one of them.
    const ReadBack back = readBack(s.cor(), c.code.c_str()), original = readBack(s.path(), c.code.c_str());
    ASSERT_FALSE(back.end) << c.what << back.transcript;
    EXPECT_EQ(back.ids.size(), static_cast<std::size_t>(c.series)) << c.what;
    EXPECT_EQ(back.ids, original.ids) << c.what;
    EXPECT_TRUE(back.milli == original.milli) << c.what;
  }
}

}  // namespace

TEST(LayoutSessions, AReadingThatStopsBeforeTheEndNamesTheSeriesWhereItStopped) {
  const std::string cdf = fixture("layouts/site.cdf");
  const std::vector<std::string> cdfLines = splitLines(cdf);
  const std::string cru = fixture("layouts/site.cru");
  // KTH07B, the 14th series of the made-up site, begins on line 712; KTH15B, the last, on line 1710.
  std::vector<StopCase> cases = tucsonStops(madeUpSite(), 14, 712, 1710);
  const StopCase others[] = {
      {"a header-described series of no values", "hashed.rwl",
       withLine(fixture("layouts/hashed.rwl"), 5, "N        0      1905  (6F8.3)"), typed(readAndWrite("hashed.rwl")),
       "MR", 1, " *** Reading stopped at series HDR00001 (line 5" + kAfter},
      {"a compact header with a negative count", "site.cdf",
       withLine(cdf, 5, "      -3=N    1895=I CDF00002" + std::string(40, ' ') + "-3(20F4.0)~") +
           joinLines({cdfLines.begin() + 1, cdfLines.begin() + 4}),
       typed(readAndWrite("site.cdf", COMPACT_GUESS)), "CD", 1,
       " *** Reading stopped at series CDF00002 (line 5" + kAfter},
      {"a CRU header whose last year lies before its first", "site.cru", withLine(cru, 6, "ZERO01  14  -5"),
       typed(readAndWrite("site.cru", CRU_MENU)), "CR", 1, " *** Reading stopped at series ZERO01 (line 6" + kAfter},
      {"a line marked for a header-described series, and no header before the end", "hashed.rwl",
       fixture("layouts/hashed.rwl") + platform::padTo("HDR00009 NO HEADER FOLLOWS", 79) + "#\n1.5 2.5\n",
       typed(readAndWrite("hashed.rwl")), "MR", 3, " *** Reading stopped at series HDR00009 (line 10" + kInside},
  };
  cases.insert(cases.end(), std::begin(others), std::end(others));
  expectTheSeriesReadNamed(cases);
}

TEST(LayoutSessions, AReadingThatStopsBeforeTheEndNamesTheSeriesWhereItStoppedOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  // CAM091, the 14th series, begins on line 863; CAM211, the last, on line 2228.
  expectTheSeriesReadNamed(tucsonStops(publicSite(), 14, 863, 2228));
}
