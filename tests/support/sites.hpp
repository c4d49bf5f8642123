// The data files that whole runs are driven on, a made-up site of the project's
// own and a public one, with the steps and the listed lines that go with them.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "support/referencecsv.hpp"
#include "support/session.hpp"
#include "support/steps.hpp"

namespace testing_support {

// A series of a made-up file: its identifier and years.
struct SeriesYears {
  std::string id;
  int first = 0, last = 0;
};

// The width, in 0.01 mm, that the k-th series (from 0) of a made-up text holds
// in `year`: it varies from year to year, between 0.12 and 3.00 mm.
int madeUpWidth(std::size_t k, int year);
// The Tucson measurement lines of made-up series, one series after the other:
// ring widths in 0.01 mm ended by 999, every line ended by a line feed.
std::string madeUpTucson(const std::vector<SeriesYears>& series);

// A Tucson measurement file that whole runs of the binary are driven on, and
// what the runs look for in it. They plot series 3 and 7, correct rings of
// series 3 between 1500 and 1700, and insert a ring in the last series, which
// begins at the file's first year, in 700.
struct RunFile {
  std::string name;  // the data file's name in the run's directory
  std::string text;  // its bytes
  int count = 0;     // how many series it holds
  SeriesYears one, three, seven, last;  // series 1, 3 and 7, and the last one
};

// The project's own: a made-up site of 30 series from 612 to 1994, in 0.01 mm
// with line feeds and no text lines, large enough that reading it and writing
// its corrected file each take more than one buffer of 64 KiB.
RunFile madeUpSite();
// The series of madeUpSite(), in file order, with their widths in millimetres
// from the first year of each to its last.
std::vector<CsvSeries> madeUpSiteInMillimetres();
// ca533.rwl of the public data files (SKIP_WITHOUT_SHARED_DATA() first).
RunFile publicSite();

// From the file name to the first plot of series 3 and 7.
Steps toTheFirstPlot(const RunFile& f);
// At the menu of the first plot: on to the examination, the ring of 1600 of
// series 3 deleted, the years after it moving; then the end of the run.
Steps deleting1600InSeriesThree();

// Writes the file into dir under its name; returns its path.
std::string place(const RunFile& f, const std::string& dir);

// The line of a series in the list of the series read, and in the list of the
// series selected, under its number in that list.
std::string listedLine(int number, const SeriesYears& s);
std::string selectedLine(int number, const SeriesYears& s);

}  // namespace testing_support

// Two tests of one check on a run file: suite.name on madeUpSite(), and
// suite.nameOnAPublicFile on publicSite(), which skips where RINGEX_SHARED_DATA is not set.
#define RUN_FILE_TESTS(suite, name, check)                 \
  TEST(suite, name) { check(testing_support::madeUpSite()); } \
  TEST(suite, name##OnAPublicFile) {                       \
    SKIP_WITHOUT_SHARED_DATA();                            \
    check(testing_support::publicSite());                  \
  }
