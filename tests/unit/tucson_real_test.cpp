#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/textline.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/textfiles.hpp"
#include "support/tucson_text.hpp"

using testing_support::fixturePath;
using testing_support::doubledCarriageReturns;
using testing_support::freshDir;
using testing_support::readBack;
using testing_support::ReadBack;
using testing_support::readFile;
using testing_support::realPath;
using testing_support::splitLines;
using testing_support::writeFile;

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
  EXPECT_EQ(out[2], " " + platform::padTo("TTHH White Spruce - Yukon", 80));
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
  EXPECT_EQ(out[4], " " + platform::padTo("RFH    3 A. N. Other", 80));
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
