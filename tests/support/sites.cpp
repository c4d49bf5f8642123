// The series and widths of the made-up site, the public site, and the lines that
// list their series.
#include "sites.hpp"

#include <cstdint>

#include "platform/fields.hpp"
#include "platform/textline.hpp"
#include "session.hpp"
#include "tucson_text.hpp"

namespace testing_support {

// The year and the series index are mixed by multiplication and xor-shifts, so widths differ
// across years and series yet are the same on every call; year + 20000 stays positive for any year
// above -20000, and 12 + h % 289 lies in 12 to 300.
int madeUpWidth(std::size_t k, int year) {
  std::uint32_t h = static_cast<std::uint32_t>(year + 20000) * 2654435761u ^
                    static_cast<std::uint32_t>(k + 1) * 2246822519u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return 12 + static_cast<int>(h % 289u);
}

// A new line begins at each year ending in 0 other than the series' first year, and (y % 10 + 10)
// % 10 keeps that test right for negative years; for 1511 to 1994 the first line holds 1511 to
// 1519, and the last holds 1990 to 1994 followed by 999 at 1995.
std::string madeUpTucson(const std::vector<SeriesYears>& series) {
  std::string text;
  for (std::size_t k = 0; k < series.size(); ++k) {
    const SeriesYears& s = series[k];
    std::vector<int> values;
    int lineYear = s.first;
    // The year after the last holds the end marker.
    for (int y = s.first; y <= s.last + 1; ++y) {
      if (y > s.first && (y % 10 + 10) % 10 == 0) {
        text += meas(s.id, lineYear, values);
        values.clear();
        lineYear = y;
      }
      values.push_back(y <= s.last ? madeUpWidth(k, y) : 999);
    }
    text += meas(s.id, lineYear, values);
  }
  return text;
}

namespace {
// The order matters: each series' index feeds madeUpWidth, and madeUpSite picks series 1, 3 and 7
// and the last one by their places here.
std::vector<SeriesYears> madeUpSiteSeries() {
  return {{"KTH01A", 1511, 1994}, {"KTH01B", 1538, 1994}, {"KTH02A", 1402, 1994}, {"KTH02B", 1455, 1993},
          {"KTH03A", 1620, 1994}, {"KTH03B", 1307, 1990}, {"KTH04A", 1288, 1994}, {"KTH04B", 1699, 1994},
          {"KTH05A", 1174, 1987}, {"KTH05B", 1349, 1994}, {"KTH06A", 1760, 1994}, {"KTH06B", 1233, 1979},
          {"KTH07A", 1590, 1994}, {"KTH07B", 1096, 1964}, {"KTH08A", 1415, 1994}, {"KTH08B", 1803, 1994},
          {"KTH09A", 985, 1911},  {"KTH09B", 1512, 1994}, {"KTH10A", 1650, 1989}, {"KTH10B", 1262, 1994},
          {"KTH11A", 1377, 1994}, {"KTH11B", 871, 1740},  {"KTH12A", 1707, 1994}, {"KTH12B", 1140, 1994},
          {"KTH13A", 1480, 1970}, {"KTH13B", 760, 1655},  {"KTH14A", 1555, 1994}, {"KTH14B", 1020, 1888},
          {"KTH15A", 1601, 1994}, {"KTH15B", 612, 1471}};
}

// Identifier, first and last year and length, as both series lists show them.
std::string idAndYears(const SeriesYears& s) {
  // The identifier is padded to 8 columns, then the first year, last year and length fill 7
  // columns each.
  return "  " + platform::padTo(s.id, 8) + platform::fmtInt(s.first, 7) + platform::fmtInt(s.last, 7) +
         platform::fmtInt(s.last - s.first + 1, 7);
}
}  // namespace

// The same widths as madeUpTucson writes, divided by 100: 150 gives 1.5 mm.
std::vector<CsvSeries> madeUpSiteInMillimetres() {
  const std::vector<SeriesYears> all = madeUpSiteSeries();
  std::vector<CsvSeries> mm;
  for (std::size_t k = 0; k < all.size(); ++k) {
    mm.push_back({all[k].id, all[k].first, {}});
    for (int y = all[k].first; y <= all[k].last; ++y)
      mm.back().values.push_back(static_cast<float>(madeUpWidth(k, y)) / 100.0f);
  }
  return mm;
}

RunFile madeUpSite() {
  const std::vector<SeriesYears> all = madeUpSiteSeries();
  // Places 0, 2 and 6 are series 1, 3 and 7 when counted from 1.
  return {"kettle.rwl", madeUpTucson(all), static_cast<int>(all.size()), all[0], all[2], all[6], all.back()};
}

RunFile publicSite() {
  // The counts and years here are what the runs expect to find in that file.
  return {"ca533.rwl", readFile(realPath("ca533.rwl")), 34,
          {"CAM011", 1530, 1983}, {"CAM031", 1356, 1983}, {"CAM051", 1247, 1983}, {"CAM211", 626, 1968}};
}

Steps toTheFirstPlot(const RunFile& f) {
  return {f.name,  // file name
          "",      // Tucson measurements: yes
          "n",     // no spline
          "3",     // pick series 3
          "7",     // and series 7
          "",      // end of the selection
          ""};     // HIT RETURN TO CONTINUE: the plot window opens
}

// Series 3 is the first pick of toTheFirstPlot, hence pick number 1.
Steps deleting1600InSeriesThree() { return correction("d", 1, 1600, "A") + WRITE_AND_LEAVE; }

// An existing file of that name is overwritten.
std::string place(const RunFile& f, const std::string& dir) {
  const std::string path = dir + "/" + f.name;
  writeFile(path, f.text);
  return path;
}

// Both lines share the series part and differ only in the width of the number in front: 11 columns
// in the list of series read, 6 in the list of series selected.
std::string listedLine(int number, const SeriesYears& s) { return platform::fmtInt(number, 11) + idAndYears(s); }
std::string selectedLine(int number, const SeriesYears& s) { return platform::fmtInt(number, 6) + idAndYears(s); }

}  // namespace testing_support
