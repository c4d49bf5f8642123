// RINFRN, the reader of the CRU layout: the slot of each year in its decade,
// header years in four or five columns, titles and text lines, what fits the
// room, the end of the file, and the failures that end the run.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fields.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "support/scripted.hpp"
#include "support/textfiles.hpp"

using namespace ringex;
using testing_support::Columns;
using testing_support::joinLines;
using testing_support::openText;
using testing_support::ScriptedConsole;
using testing_support::splitLines;

namespace {

constexpr int U = 34;
constexpr int OUT = 37;

// A data line: slot s holds values[s-1] (4 columns) with the count 1; slots
// past the values hold the filler 9990 with the count 0.
std::string dataLine(const std::string& id, int year, const std::vector<std::string>& values) {
  Columns c;
  c.at(1, id).num(7, 10, year);
  for (int s = 1; s <= 10; ++s) {
    const bool v = s <= static_cast<int>(values.size());
    c.at(4 + 7 * s, v ? platform::padTo(values[static_cast<std::size_t>(s - 1)], 4) : "9990")
        .num(8 + 7 * s, 10 + 7 * s, v ? 1 : 0);
  }
  return c;
}

// A header, then the data lines of a series from `first` to `last`.
std::vector<std::string> cruSeries(const std::string& header, int first, int last) {
  std::vector<std::string> lines = {header};
  const int off = ((first % 10) + 10) % 10;
  for (int year = first - off; year <= last; year += 10) {
    std::vector<std::string> v;
    for (int y = year; y < year + 10 && y <= last; ++y) v.push_back(y < first ? "9990" : "   1");
    lines.push_back(dataLine("", year, v));
  }
  return lines;
}

std::string header(const std::string& id, int first, int last) {
  return Columns().at(1, id).num(7, 10, first).num(11, 14, last);
}

struct Cru {
  Field<8> ID;
  int IFY = -1, N = -1;
  std::vector<float> X = std::vector<float>(MAXYR, -1.0f);
  Field<80> TITLE;
  std::vector<float> values() const { return {X.begin(), X.begin() + std::max(0, std::min(N, MAXYR))}; }
};

Cru rinfrn(int& NREAD, int maxyr = MAXYR) {
  Cru r;
  RINFRN(r.ID, r.IFY, r.N, r.X.data(), NREAD, U, r.TITLE, maxyr);
  return r;
}

std::string nextLine() {
  std::string line;
  return platform::unit(U).readLine(line) == platform::Rd::Line ? line : "<none>";
}

std::vector<std::string> trimmedLines(const std::string& text) {
  std::vector<std::string> lines = splitLines(text);
  for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  return lines;
}

}  // namespace

TEST(CruReader, SlotsFollowThePlaceOfTheYearInItsDecade) {
  struct Case {
    int first, last;
    std::vector<std::string> lines;
    std::vector<float> x;
  } cases[] = {
      {1853, 1862,
       {dataLine("A", 1850, {"9990", "9990", "9990", "  10", "  11", "  12", "  13", "  14", "  15", "  16"}),
        // After the last year the rest of the line is not read.
        Columns().at(1, "A").num(7, 10, 1860).at(11, "  17  1  18  1  19  1xxxx  x")},
       {0.10f, 0.11f, 0.12f, 0.13f, 0.14f, 0.15f, 0.16f, 0.17f, 0.18f, 0.19f}},
      {-5, 1,
       {dataLine("B", -10, {"9990", "9990", "9990", "9990", "9990", " 100", " 200", " 300", " 400", " 500"}),
        dataLine("B", 0, {" 600", " 700"})},
       {1, 2, 3, 4, 5, 6, 7}},
      {-10, -9, {dataLine("C", -10, {" 100", " 200"})}, {1, 2}},
      {-1, 0, {dataLine("D", -10, {"9990", "9990", "9990", "9990", "9990", "9990", "9990", "9990", "9990", " 100"}),
               dataLine("D", 0, {" 200"})},
       {1, 2}},
      // Two implied decimals; a written point stands where it is written.
      {1900, 1904, {dataLine("E", 1900, {"1234", " 998", "1.23", "    ", "-999"})}, {12.34f, 9.98f, 1.23f, 0, -9.99f}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {header("SERIES", c.first, c.last)};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.push_back("NEXT");
    openText(U, joinLines(lines));
    int NREAD = 0;
    Cru r = rinfrn(NREAD);
    EXPECT_EQ(r.ID.str(), "SERIES  ");
    EXPECT_EQ(r.IFY, c.first);
    EXPECT_EQ(r.N, c.last - c.first + 1);
    EXPECT_EQ(r.values(), c.x) << c.first;
    EXPECT_EQ(NREAD, 1);
    EXPECT_EQ(nextLine(), "NEXT") << c.first;
  }
}

TEST(CruReader, HeaderYearsInFourOrFiveColumns) {
  struct Case {
    std::string header;
    int first, last;
  } cases[] = {
      {"ABC123 850 859", 850, 859},
      {"ABC123-999-990", -999, -990},
      // Years below -999 take five columns each, 7-11 and 12-16.
      {"ABC123-1005 -996", -1005, -996},
      {"ABC123-1000 -991", -1000, -991},
      {"ABC123-2649-2640", -2649, -2640},
      {"ABC123-1010   -5", -1010, -5},
      {"ABC123-1005  500", -1005, 500},
      // Whatever follows column 14 of a four-column header is not read.
      {"ABC12318501859 X", 1850, 1859},
      {"ABC12318501859 12 trees", 1850, 1859},
      {"ABC123 850 8591990 collected", 850, 859},
      {"ABC12318501859123456", 1850, 1859},
      {"ABC123-9991000", -999, 1000},
      {"ABC123-1231850 1", -123, 1850},
      {"ABC123-123185012", -123, 1850},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = cruSeries(c.header, c.first, c.last);
    lines.push_back("NEXT");
    openText(U, joinLines(lines));
    int NREAD = 0;
    Cru r = rinfrn(NREAD);
    EXPECT_EQ(r.IFY, c.first) << c.header;
    EXPECT_EQ(r.N, c.last - c.first + 1) << c.header;
    EXPECT_EQ(r.ID.str(), "ABC123  ");
    EXPECT_EQ(nextLine(), "NEXT") << c.header;
  }
  // A last year before the first ends the reading, in four columns or in five;
  // a first year above -999 never takes five.
  for (auto [header, n] : {std::pair{"ABC123 1850 1859", 18 - 185 + 1}, {"ABC123-1231-1240", -8}}) {
    openText(U, joinLines({header, "NEXT"}));
    int NREAD = 0;
    EXPECT_EQ(rinfrn(NREAD).N, n) << header;
    EXPECT_EQ(nextLine(), "NEXT") << header;
  }
}

TEST(CruReader, EveryHeaderTheWriterWritesReadsBack) {
  // First years around -1000 with last years in every width of a five-column
  // field, and four-column headers whose first year could begin a five-column one.
  const std::pair<int, int> series[] = {{-1005, 10},   {-2649, 10},  {-1000, 1},    {-9999, 3},    {-1010, 1005},
                                        {-1010, 1010}, {-1010, 1011}, {-1010, 1020}, {-1005, 1100}, {-1200, 1111},
                                        {-1300, 1101}, {-1001, 2000}, {-1000, 2000}, {-999, 2000},  {-123, 1974},
                                        {-5, 7},       {850, 10},    {1853, 10}};
  const std::string path = testing_support::createOnUnit(OUT);
  std::vector<std::vector<float>> x;
  for (const auto& [first, n] : series) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(static_cast<float>((i * 37 + first % 7 + 7) % 9999 + 1) / 100.0f);
    TRRW_write(Field<8>("SITE01"), first, n, v.data(), nullptr, OUT, Field<2>("CR"), Field<3>());
    x.push_back(v);
  }
  platform::unit(OUT).close();
  platform::unit(U).openExisting(path);
  int NREAD = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    Cru r = rinfrn(NREAD);
    EXPECT_EQ(r.IFY, series[k].first) << k;
    EXPECT_EQ(r.N, series[k].second) << r.IFY;
    EXPECT_EQ(r.values(), x[k]) << r.IFY;
  }
  EXPECT_EQ(rinfrn(NREAD).N, -999);
}

TEST(CruReader, TitlesTextLinesAndTheEndOfTheFile) {
  // Every series shows its own title; up to five text lines before a header.
  openText(U, joinLines({"FIRST TITLE", header("S1", 1900, 1900), dataLine("S1", 1900, {"   1"}), "SECOND TITLE",
                         "text line two", "text line three", "text line four", "text line five", header("S2", 1901, 1901),
                         dataLine("S2", 1900, {"9990", "   2"}), "", "S3", header("S3", 1903, 1903),
                         dataLine("S3", 1900, {"9990", "9990", "9990", "  42"})}));
  ScriptedConsole sc;
  int NREAD = 0;
  Cru a = rinfrn(NREAD);
  EXPECT_EQ(a.TITLE.trimmed(), "FIRST TITLE");
  Cru b = rinfrn(NREAD);
  EXPECT_EQ(b.TITLE.trimmed(), "SECOND TITLE");
  EXPECT_EQ(b.values(), std::vector<float>{0.02f});
  EXPECT_EQ(trimmedLines(sc.transcript()),
            (std::vector<std::string>{"", " Title of data:", " FIRST TITLE", "", " Title of data:", " SECOND TITLE"}));
  // An all-blank line where a header is expected is passed over, and a line
  // with blank year fields is text: neither starts a series of year 0.
  Cru third = rinfrn(NREAD);
  EXPECT_EQ(third.ID.str(), "S3      ");
  EXPECT_EQ(third.IFY, 1903);
  EXPECT_EQ(third.N, 1);
  EXPECT_EQ(third.values(), std::vector<float>{0.42f});
  EXPECT_EQ(third.TITLE.trimmed(), "S3");
  EXPECT_EQ(NREAD, 3);
}

TEST(CruReader, EndOfFileAfterTheLastSeriesAndAHeaderEndingTheReading) {
  openText(U, joinLines({header("S1", 1900, 1900), dataLine("S1", 1900, {"   1"})}));
  int NREAD = 0;
  EXPECT_EQ(rinfrn(NREAD).N, 1);
  EXPECT_EQ(rinfrn(NREAD).N, -999);
  EXPECT_EQ(NREAD, -999);

  // A last year before the first: N below 1, and no data line is read.
  openText(U, joinLines({header("S1", 1905, 1900), "NEXT"}));
  NREAD = 0;
  EXPECT_EQ(rinfrn(NREAD).N, -4);
  EXPECT_EQ(nextLine(), "NEXT");
}

TEST(CruReader, LongerThanTheRoomStoresWhatFitsAndReportsTheLength) {
  openText(U, joinLines({header("LONG", 1900, 1904), dataLine("LONG", 1900, {"   1", "   2", "   3", "   4", "   5"}),
                         "NEXT"}));
  int NREAD = 0;
  Cru r;
  RINFRN(r.ID, r.IFY, r.N, r.X.data(), NREAD, U, r.TITLE, 3);
  EXPECT_EQ(r.N, 5);
  EXPECT_EQ(std::vector<float>(r.X.begin(), r.X.begin() + 4), (std::vector<float>{0.01f, 0.02f, 0.03f, -1.0f}));
  EXPECT_EQ(nextLine(), "NEXT");
}

TEST(CruReader, FailuresEndTheRun) {
  const std::string badCount = Columns().at(1, "S1").num(7, 10, 1900).at(11, "   1  x");
  const std::string badValue = Columns().at(1, "S1").num(7, 10, 1900).at(11, "  1a  1");
  std::vector<std::string> six;
  for (int k = 1; k <= 6; ++k) six.push_back("text line " + std::to_string(k));
  six.push_back(header("S1", 1900, 1900));
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> shown;
  } cases[] = {
      {{header("BADCNT", 1900, 1900), badCount},
       {"", " *** Error reading tree-ring data in UEA CRU data format: Series BADCNT", " Line: " + badCount, ""}},
      {{header("BADVAL", 1900, 1900), badValue},
       {"", " *** Error reading tree-ring data in UEA CRU data format: Series BADVAL", " Line: " + badValue, ""}},
      {{header("SHORT", 1900, 1915), dataLine("SHORT", 1900, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"})},
       {"", " *** Error reading tree-ring data in UEA CRU data format: Series SHORT", " Line: (end of file)", ""}},
      {six, {"", " Title of data:", " text line 1", "", "  *** TOO MANY READ ERRORS IN RINFRN", ""}},
  };
  for (const auto& c : cases) {
    openText(U, joinLines(c.lines));
    ScriptedConsole sc;
    int NREAD = 0;
    std::optional<platform::RunEnd> end;
    try {
      rinfrn(NREAD);
    } catch (const platform::RunEnd& e) {
      end = e;
    }
    ASSERT_TRUE(end) << c.lines[0];
    EXPECT_TRUE(end->waitForReturn);
    EXPECT_EQ(trimmedLines(sc.transcript()), c.shown);
  }
}
