// Files as the data bank and the field's other programs write them: line ends
// of carriage returns alone, identifiers with a "-", rings of 999 in series of
// thousandths, lines whose year is not their series' next decade, index files
// without a last filler, header-described series whose count runs past their
// lines and years past 9999. Small files of our own for each, then the public
// files against the data bank's own tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/textline.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/steps.hpp"
#include "support/textfiles.hpp"
#include "support/tucson_text.hpp"

using namespace testing_support;

namespace {

constexpr long MISSING_MILLI = -9990;  // the missing value, in thousandths

ReadBack readText(const std::string& text, const char* dtype = "MR") {
  const std::string path = freshDir() + "/data.rwl";
  writeFile(path, text);
  return readBack(path, dtype);
}

// The summary line and the console lines after it.
std::vector<std::string> fromSummary(const std::string& transcript) {
  const std::vector<std::string> lines = splitLines(transcript);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(" series from") != std::string::npos) return {lines.begin() + static_cast<long>(i), lines.end()};
  return {};
}

// A header-described series: its marked title line, its header line and
// values 1, 2, ... under "(10F6.0)", `lines` lines of ten.
std::string described(const std::string& id, int count, int first, int lines) {
  std::string text = Columns().at(1, id).at(80, "#").str() + "\n" +
                     Columns().at(1, "N").num(3, 10, count).num(13, 20, first).at(23, "(10F6.0)").str() + "\n";
  for (int l = 0; l < lines; ++l) {
    for (int k = 1; k <= 10; ++k) text += platform::fmtInt(l * 10 + k, 6);
    text += "\n";
  }
  return text;
}

std::vector<long> milliRange(long from, long to) {
  std::vector<long> v;
  for (long x = from; x <= to; ++x) v.push_back(x * 1000);
  return v;
}

struct Want {
  std::string id;
  int first;
  std::vector<long> milli;
};

}  // namespace

TEST(DataBankFiles, SmallFilesOfEachKind) {
  const std::string two =
      meas("LF01", 1905, {11, 12, 13, 14, 15}) + meas("LF01", 1910, {16, 999}) + meas("LF02", 1900, {21, 22, -9999});
  std::string cr = two, crcrlf = two, crcrx = two;
  for (char& c : cr)
    if (c == '\n') c = '\r';
  std::string::size_type p = 0;
  while ((p = crcrlf.find('\n', p)) != std::string::npos) crcrlf.replace(p, 1, "\r\r\n"), p += 3;
  p = 0;
  while ((p = crcrx.find('\n', p)) != std::string::npos) crcrx.replace(p, 1, "\r\r"), p += 2;
  const std::vector<Want> twoSeries = {{"LF01    ", 1905, {110, 120, 130, 140, 150, 160}},
                                       {"LF02    ", 1900, {21, 22}}};

  struct Case {
    const char* what;
    std::string text;
    const char* dtype;
    std::vector<Want> series;
    std::vector<std::string> notes;  // the summary line (its years and span) and the lines after it
  } cases[] = {
      {"carriage returns alone end the lines", cr, "MR", twoSeries, {" series from   1900 to   1910      11 years"}},
      {"CR CR LF is one line end", crcrlf, "MR", twoSeries, {" series from   1900 to   1910      11 years"}},
      {"CR CR with no line feed: an empty line between",
       crcrx,
       "MR",
       twoSeries,
       {" series from   1900 to   1910      11 years"}},
      {"a \"-\" in column 7 and a letter in column 8: an 8-character identifier and a 4-column year",
       "10ALAN-A1886   170    94   122   124\n10ALAN-A1890   120   105   999\n10ALAN-B1890   100   999\n",
       "MR",
       {{"10ALAN-A", 1886, {1700, 940, 1220, 1240, 1200, 1050}}, {"10ALAN-B", 1890, {1000}}},
       {" series from   1886 to   1891       6 years"}},
      {"rings of 999 inside a series of thousandths: rings, every value in thousandths",
       meas("DMM0606M", 1788, {964, 999}) + meas("DMM0606M", 1790, {999, 713, 647}) +
           meas("DMM0606M", 1800, {787, 999, 946, -9999}),
       "MR",
       {{"DMM0606M",
         1788,
         {964, 999, 999, 713, 647, MISSING_MILLI, MISSING_MILLI, MISSING_MILLI, MISSING_MILLI, MISSING_MILLI,
          MISSING_MILLI, MISSING_MILLI, 787, 999, 946}}},
       {" series from   1788 to   1802      15 years",
        " *** Series DMM0606M, line 2: no values for 1793 to 1799; they are missing"}},
      {"series of both units in one file",
       meas("HUND01", 1905, {200, 130, 70, 75, 999}) + meas("THOU01", 1905, {3940, 3700, 3510, 3300, 999}) +
           meas("THOU01", 1910, {2590, -9999}),
       "MR",
       {{"HUND01  ", 1905, {2000, 1300, 700, 750}}, {"THOU01  ", 1905, {3940, 3700, 3510, 3300, 999, 2590}}},
       {" series from   1905 to   1910       6 years"}},
      {"a line of a later year: the years between are missing, the line's values stand at its years",
       meas("TOU36B", 1858, {33, 10}) + meas("TOU36B", 1860, {47, 56, 15, 68, 54, 81, 65, 12, 33, 10}) +
           meas("TOU36B", 1876, {61, 5, 6, 3, 999}),
       "MR",
       {{"TOU36B  ",
         1858,
         {330, 100, 470,           560,           150,           680,           540,           810,           650, 120,
          330, 100, MISSING_MILLI, MISSING_MILLI, MISSING_MILLI, MISSING_MILLI, MISSING_MILLI, MISSING_MILLI, 610, 50,
          60,  30}}},
       {" series from   1858 to   1879      22 years",
        " *** Series TOU36B, line 3: the year 1876 where 1870 was due; 1870 to 1875 are missing"}},
      {"a missing decade in a series of thousandths",
       meas("TEST9A", 1738, {123, 124}) + meas("TEST9A", 1750, {125, 126, -9999}),
       "MR",
       {{"TEST9A  ", 1738, {123, 124, -9990, -9990, -9990, -9990, -9990, -9990, -9990, -9990, -9990, -9990, 125, 126}}},
       {" series from   1738 to   1751      14 years",
        " *** Series TEST9A, line 2: the year 1750 where 1740 was due; 1740 to 1749 are missing"}},
      {"a line of an earlier year whose years the series holds: named, and read as the next decade",
       meas("OVER01", 1908, {10, 20}) + meas("OVER01", 1910, {1, 2}) + meas("OVER01", 1909, {30, 40, 999}),
       "MR",
       {{"OVER01  ", 1908, {100, 200, 10, 20, -9990, -9990, -9990, -9990, -9990, -9990, -9990, -9990, 300, 400}}},
       {" series from   1908 to   1921      14 years",
        " *** Series OVER01, line 2: no values for 1912 to 1919; they are missing",
        " *** Series OVER01, line 3: the year 1909 where 1920 was due; its values are read from 1920 on"}},
      {"an index series whose last decade is full ends with the file",
       idx("BOST02", 1757, fillersThen(7, {1000, 1010, 1020})) +
           idx("BOST02", 1760,
               {{134, 6}, {93, 6}, {79, 5}, {107, 5}, {104, 5}, {112, 5}, {128, 5}, {97, 3}, {87, 3}, {64, 2}}),
       "IR",
       {{"BOST02  ", 1757, {1000, 1010, 1020, 134, 93, 79, 107, 104, 112, 128, 97, 87, 64}}},
       {" series from   1757 to   1769      13 years"}},
      {"an index series whose last decade is full ends where another identifier begins; a later year of "
       "its identifier leaves the years between missing",
       idx("RUS121", 1698, fillersThen(8, {790, 780})) +
           idx("RUS121", 1700, std::vector<std::pair<int, int>>(10, {800, 4})) +
           idx("RUS122", 1699, fillersThen(9, {1144})) + idx("RUS122", 1700, fillersThen(0, {1100, 1200})) +
           idx("RUS123", 1709, fillersThen(9, {900})) +
           idx("RUS123", 1710, std::vector<std::pair<int, int>>(10, {950, 4})) +
           idx("RUS123", 1730, fillersThen(0, {960})),
       "IR",
       {{"RUS121  ", 1698, {790, 780, 800, 800, 800, 800, 800, 800, 800, 800, 800, 800}},
        {"RUS122  ", 1699, {1144, 1100, 1200}},
        {"RUS123  ",
         1709,
         {900, 950, 950, 950, 950, 950, 950, 950, 950, 950, 950, MISSING_MILLI, MISSING_MILLI, MISSING_MILLI,
          MISSING_MILLI, MISSING_MILLI, MISSING_MILLI, MISSING_MILLI, MISSING_MILLI, MISSING_MILLI, MISSING_MILLI,
          960}}},
       {" series from   1698 to   1730      33 years",
        " *** Series RUS123, line 7: the year 1730 where 1720 was due; 1720 to 1729 are missing"}},
      {"a \"#\" series whose count of 12 runs past its 10 values: the next \"#\" series is read",
       described("HASH01", 12, 1900, 1) + described("HASH02", 10, 1950, 1),
       "MR",
       {{"HASH01  ", 1900,
         [] {
           std::vector<long> v = milliRange(1, 10);
           v.push_back(MISSING_MILLI);
           v.push_back(MISSING_MILLI);
           return v;
         }()},
        {"HASH02  ", 1950, milliRange(1, 10)}},
       {" series from   1900 to   1959      60 years"}},
      {"a \"#\" series whose count of 25 runs past its 20 values: the Tucson series after it begins where it does",
       described("HASH03", 25, 1800, 2) + meas("TUC001", 1900, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}) +
           meas("TUC001", 1910, {110, 999}),
       "MR",
       {{"HASH03  ", 1800,
         [] {
           std::vector<long> v = milliRange(1, 20);
           v.insert(v.end(), 5, MISSING_MILLI);
           return v;
         }()},
        {"TUC001  ", 1900, {1000, 1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1090, 1100}}},
       {" series from   1800 to   1910     111 years"}},
      {"years below -9999",
       "DEEP01-10005   100   200   300   400   500\nDEEP01-10000   999\n",
       "MR",
       {{"DEEP01  ", -10005, {1000, 2000, 3000, 4000, 5000}}},
       {" series from -10005 to -10001       5 years"}},
      {"years past 9999",
       Columns()
               .num(1, 8, 5)
               .at(9, "=N")
               .num(11, 18, 20000)
               .at(19, "=I ")
               .at(22, "FAR00001")
               .num(69, 71, 0)
               .at(72, "(80F1.0)")
               .at(80, "~")
               .str() +
           "\n12345\n",
       "CD",
       {{"FAR00001", 20000, {1000, 2000, 3000, 4000, 5000}}},
       {" series from  20000 to  20004       5 years"}},
  };
  for (const auto& c : cases) {
    const ReadBack r = readText(c.text, c.dtype);
    ASSERT_FALSE(r.end) << c.what << "\n" << r.transcript;
    ASSERT_EQ(r.ids.size(), c.series.size()) << c.what << "\n" << r.transcript;
    for (std::size_t k = 0; k < c.series.size(); ++k) {
      EXPECT_EQ(r.ids[k], c.series[k].id) << c.what;
      EXPECT_EQ(r.first[k], c.series[k].first) << c.what;
      EXPECT_EQ(r.milli[k], c.series[k].milli) << c.what << ", series " << k + 1;
    }
    const std::vector<std::string> shown = fromSummary(r.transcript);
    ASSERT_FALSE(shown.empty()) << c.what;
    EXPECT_EQ(shown.front().substr(7), c.notes.front()) << c.what;
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
              std::vector<std::string>(c.notes.begin() + 1, c.notes.end()))
        << c.what;
  }
}

TEST(DataBankFiles, GapsAndRingsOf999ComeBackInTheCorrectedFile) {
  // Carriage returns alone as line ends; a gap of six years; rings of 999 in a
  // series of thousandths.
  std::string text = meas("TOU36B", 1858, {33, 10}) + meas("TOU36B", 1860, {47, 56, 15, 68, 54, 81, 65, 12, 33, 10}) +
                     meas("TOU36B", 1876, {61, 5, 6, 3, 999}) + meas("DMM0606M", 1788, {964, 999}) +
                     meas("DMM0606M", 1790, {999, 713, 647, 100, 200, 300, 400, 500, 600, 700}) +
                     meas("DMM0606M", 1800, {-9999});
  for (char& c : text)
    if (c == '\n') c = '\r';
  const std::string dir = freshDir();
  writeFile(dir + "/gaps.rwl", text);
  const Session r = runSession(typed(readAndWrite("gaps.rwl", MEASUREMENTS_MENU)), dir);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> shown = fromSummary(r.out);
  ASSERT_GE(shown.size(), 2u) << r.out;
  EXPECT_EQ(shown[0], "      2 series from   1788 to   1879      92 years");
  EXPECT_EQ(shown[1], " *** Series TOU36B, line 3: the year 1876 where 1870 was due; 1870 to 1875 are missing");
  EXPECT_EQ(fileLines(dir + "/gaps.rwl_COR"),
            (std::vector<std::string>{
                "CORRECTED RING-WIDTH DATA: gaps.rwl_COR                            ",
                "TOU36B  1858   330   100",
                "TOU36B  1860   470   560   150   680   540   810   650   120   330   100     ",
                "TOU36B  1870 -9990 -9990 -9990 -9990 -9990 -9990   610    50    60    30     ",
                "TOU36B  1880 -9999",
                "DMM0606M1788   964   999",
                "DMM0606M1790   999   713   647   100   200   300   400   500   600   700     ",
                "DMM0606M1800 -9999",
            }));
  EXPECT_TRUE(readFile(dir + "/gaps.rwl") == text) << "the data file changed";
}

namespace {

// A table of the data bank: lines of "#" notes, then a row of names (the
// first for the year) and one row per year, tab-separated, "NA" where a
// series has no value; values in millimetres.
struct BankTable {
  std::vector<std::string> names;
  std::vector<std::map<int, long>> milli;  // per series, thousandths by year
};

BankTable readBankTable(const std::string& path) {
  BankTable t;
  std::istringstream in(readFile(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells(1);
    for (char c : line) {
      if (c == '\t') cells.emplace_back();
      else cells.back().push_back(c);
    }
    if (t.names.empty()) {
      t.names.assign(cells.begin() + 1, cells.end());
      t.milli.resize(t.names.size());
      continue;
    }
    const int year = std::stoi(cells[0]);
    for (std::size_t k = 1; k < cells.size() && k <= t.names.size(); ++k)
      if (cells[k] != "NA" && !cells[k].empty()) t.milli[k - 1][year] = std::lround(std::stod(cells[k]) * 1000.0);
  }
  return t;
}

// Every place where what the tool read differs from the bank's table, as
// "series year: tool bank" texts ("-" where one has no value). The bank shows
// a missing ring (and a gap) as 0. `shift` is what the bank adds to every year.
std::vector<std::string> differences(const ReadBack& r, const BankTable& t, int shift, long bankMissing = MISSING_MILLI) {
  std::vector<std::string> d;
  if (r.ids.size() != t.names.size())
    d.push_back("series: " + std::to_string(r.ids.size()) + " " + std::to_string(t.names.size()));
  for (std::size_t k = 0; k < r.ids.size() && k < t.names.size(); ++k) {
    std::string id = r.ids[k];
    id.erase(id.find_last_not_of(' ') + 1);
    id.erase(0, id.find_first_not_of(' '));  // the bank's names have no leading blank
    const std::string name = t.names[k].substr(0, t.names[k].rfind("_raw"));
    if (id != name) d.push_back("series " + std::to_string(k + 1) + ": " + id + " " + name);
    std::map<int, long> bank = t.milli[k];
    for (int y = r.first[k]; y <= r.last[k]; ++y) {
      const long mine = r.milli[k][static_cast<std::size_t>(y - r.first[k])];
      const auto it = bank.find(y + shift);
      const bool same = it != bank.end() && (it->second == mine || (it->second == 0 && (mine == MISSING_MILLI || mine == bankMissing)));
      if (!same)
        d.push_back(name + " " + std::to_string(y) + ": " + std::to_string(mine) + " " +
                    (it == bank.end() ? "-" : std::to_string(it->second)));
      if (it != bank.end()) bank.erase(it);
    }
    for (const auto& [y, v] : bank) d.push_back(name + " " + std::to_string(y - shift) + ": - " + std::to_string(v));
  }
  return d;
}

// The series read with each one of the identifiers `ids` joined to the next
// series when that carries its identifier too, the years between missing.
ReadBack joined(ReadBack r, const std::vector<std::string>& ids) {
  for (std::size_t k = 0; k + 1 < r.ids.size();) {
    const std::string id = r.ids[k].substr(0, r.ids[k].find_last_not_of(' ') + 1);
    const bool join = r.ids[k + 1] == r.ids[k] && std::find(ids.begin(), ids.end(), id) != ids.end();
    if (!join) {
      ++k;
      continue;
    }
    r.milli[k].resize(static_cast<std::size_t>(r.first[k + 1] - r.first[k]), MISSING_MILLI);
    r.milli[k].insert(r.milli[k].end(), r.milli[k + 1].begin(), r.milli[k + 1].end());
    r.last[k] = r.last[k + 1];
    const auto next = static_cast<long>(k + 1);
    r.ids.erase(r.ids.begin() + next);
    r.first.erase(r.first.begin() + next);
    r.last.erase(r.last.begin() + next);
    r.milli.erase(r.milli.begin() + next);
  }
  return r;
}

}  // namespace

TEST(DataBankFiles, PublicFilesReadAsTheBanksTablesHaveThem) {
  SKIP_WITHOUT_SHARED_DATA();
  struct Case {
    const char* file;
    int shift;                          // the bank's table counts turk044's years 2520 later
    std::vector<std::string> expected;  // where the bank reads otherwise, and why
    // Series that a -9999 with nothing after it ends, and that the bank joins
    // to the next series of their identifier, the years between as missing.
    std::vector<std::string> joined = {};
    long bankMissing = MISSING_MILLI;  // a value written where a ring was not measured, which the bank shows as 0
  } cases[] = {
      {"turk044", 2520, {}},  // carriage returns alone as line ends
      {"turk033", 0, {}},     // identifiers such as 10ALAN-A
      {"deu317", 0, {}},      // rings of 999 in series of thousandths
      {"mar048", 0, {}},      // TOU36B's line of 1876 after its 1860s
      {"brit039", 0, {}},
      {"can694", 0, {}},
      {"cana7rw", 0, {}},
      {"che417", 0, {}},
      {"dza017", 0, {}},
      {"ita065", 0, {}},
      {"ks012", 0, {}},
      {"mexi077", 0, {}},
      {"mong043b", 0, {}},
      {"wa059", 0, {}},
      {"ak027", 0, {}},     // 999 inside series in hundredths: missing rings
      {"ar077", 0, {}},     // -9999 with values after it, the series going on
      {"czec1", 0, {}},     // a run of ten 999s inside a series
      {"newz010", 0, {}},   // a line holding only 999 after its series ended
      {"or005", 0, {}},     // a first line with fewer values than its decade; blank fields
      {"pola001", 0, {}},   // lines out of order
      {"mong008", 0, {}, {"HBD10W"}},
      {"newz076e", 0, {}, {" TKPT5-1", " TKPP2-1"}},  // "-" in column 7 before a digit: the usual columns
      // 101401's lines run 1130, 1150, 1140, 1160: each stands at its own year,
      // where the bank reads the 1150 line as the 1140s and the 1140 line as the 1150s.
      {"nm604",
       0,
       {"101401 1140: 320 30",  "101401 1141: 480 10",  "101401 1142: 750 420", "101401 1143: 410 240",
        "101401 1144: 530 400", "101401 1145: 720 310", "101401 1146: 220 40",  "101401 1147: 310 290",
        "101401 1148: 190 470", "101401 1149: 190 390", "101401 1150: 30 320",  "101401 1151: 10 480",
        "101401 1152: 420 750", "101401 1153: 240 410", "101401 1154: 400 530", "101401 1155: 310 720",
        "101401 1156: 40 220",  "101401 1157: 290 310", "101401 1158: 470 190", "101401 1159: 390 190"}},
      // The bank's table holds the first 59 of the file's 63 series.
      {"russ301", 0, {"series: 63 59"}},
      // -9999 with values after it, the series going on; slp058 and slp059 hold
      // -8888 for rings that were not measured, which the reading keeps as written.
      {"ok038", 0, {}, {}, -8888},
      // The bank passes over mrr08nw's line of 1840, whose year a tab puts in its columns.
      {"ausl045",
       0,
       {"mrr08nw 1840: 425 0", "mrr08nw 1841: 392 0", "mrr08nw 1842: 402 0", "mrr08nw 1843: 462 0",
        "mrr08nw 1844: 426 0", "mrr08nw 1845: 374 0", "mrr08nw 1846: 470 0", "mrr08nw 1847: 443 0",
        "mrr08nw 1848: 69 0", "mrr08nw 1849: 102 0"}},
  };
  for (const auto& c : cases) {
    const std::string file = std::string(c.file) + ".rwl";
    const ReadBack r = joined(readBack(sharedPath("outside/" + file)), c.joined);
    ASSERT_FALSE(r.end) << file << "\n" << r.transcript;
    const BankTable t = readBankTable(sharedPath("outside/expected/" + std::string(c.file) + "-rwl-noaa.txt"));
    EXPECT_EQ(differences(r, t, c.shift, c.bankMissing), c.expected) << file;
  }
}

TEST(DataBankFiles, PublicFilesOfOtherCollections) {
  SKIP_WITHOUT_SHARED_DATA();
  struct Series {
    std::string id;
    int first, last;
  };
  struct Case {
    const char* file;
    const char* dtype;
    std::vector<Series> series;
    std::vector<std::string> notes;  // lines after the summary
  } cases[] = {
      {"dfio_Tucson3.crn", "IR", {{"BOST02  ", 1454, 1769}}, {}},
      {"dfio_Tucson5.crn",
       "IR",
       {{"RUSS12  ", 1699, 1992}, {"RUSS12  ", 1699, 1992}, {"RUSS12  ", 1699, 1992}, {"RUSS12  ", 1699, 1992}},
       {}},
      {"dplr_tf4_crcrlf.rwl", "MR", {{"TEST4A  ", 1734, 1740}}, {}},
      {"dplr_tf9_missdecade.rwl",
       "MR",
       {{"TEST9A  ", 1734, 1758}},
       {" *** Series TEST9A, line 2: the year 1750 where 1740 was due; 1740 to 1749 are missing"}},
      {"dfio_mixedunits.rwl",
       "MR",
       {{"538132  ", 1754, 1891},
        {"AKK00010", 1386, 1468},
        {"538141  ", 1739, 1978},
        {"538142  ", 1739, 1978},
        {"AKK00010", 1386, 1468}},
       {}},
  };
  for (const auto& c : cases) {
    const ReadBack r = readBack(sharedPath(std::string("outside/") + c.file), c.dtype);
    ASSERT_FALSE(r.end) << c.file << "\n" << r.transcript;
    ASSERT_EQ(r.ids.size(), c.series.size()) << c.file;
    for (std::size_t k = 0; k < c.series.size(); ++k) {
      EXPECT_EQ(r.ids[k], c.series[k].id) << c.file;
      EXPECT_EQ(r.first[k], c.series[k].first) << c.file;
      EXPECT_EQ(r.last[k], c.series[k].last) << c.file;
    }
    const std::vector<std::string> shown = fromSummary(r.transcript);
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()), c.notes) << c.file;
  }
  // Each series in its own unit: 0.001 mm where -9999 ends it, 0.01 mm where 999 does.
  const ReadBack mixed = readBack(sharedPath("outside/dfio_mixedunits.rwl"));
  ASSERT_EQ(mixed.milli.size(), 5u);
  EXPECT_EQ(mixed.milli[0].front(), 3940);
  EXPECT_EQ(mixed.milli[1].front(), 2000);
  const ReadBack missing = readBack(sharedPath("outside/dplr_tf9_missdecade.rwl"));
  ASSERT_EQ(missing.milli.size(), 1u);
  EXPECT_EQ(missing.milli[0][6], MISSING_MILLI);   // 1740
  EXPECT_EQ(missing.milli[0][15], MISSING_MILLI);  // 1749
  EXPECT_EQ(missing.milli[0][16], 123);            // 1750
}
