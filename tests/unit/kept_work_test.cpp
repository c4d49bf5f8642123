// Whole runs of the binary in which the user's corrections could once be lost,
// misplaced or trapped: each must end with them in the corrected file. Every
// plot window is on a virtual screen of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/textline.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/steps.hpp"
#include "support/tucson_text.hpp"
#include "support/xscreen.hpp"

using namespace testing_support;

namespace {

const std::string kFailed = "             *** The drawing failed: ";
const std::string kTicks = kFailed + "pldtik: magnitude of specified tick spacing is much too small";

// Runs the script on `file`, written from `text`, and reads the file and its
// corrected file back under the type code; the run's directory goes with the
// object.
struct Drive {
  Drive(const std::string& file, const std::string& script, const std::string& text, const char* dtype = "MR",
        std::set<int> kill = {}) {
    const std::string dir = freshDir();
    writeFile(dir + "/" + file, text);
    run = runSessionOnScreen(script, dir, {}, 60, std::move(kill));
    lines = splitLines(run.out);
    original = readBack(dir + "/" + file, dtype);
    corrected = readBack(dir + "/" + file + "_COR", dtype);
  }
  ~Drive() { std::filesystem::remove_all(run.dir); }
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  ScreenSession run;
  std::vector<std::string> lines;
  ReadBack original, corrected;
};

// The run ended at its own end with the corrected file written.
void expectCleanEnd(const Drive& r) {
  ASSERT_TRUE(screenUp(r.run));
  EXPECT_FALSE(r.run.timedOut);
  EXPECT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_TRUE(r.run.out.ends_with(" HASTA LA BYE BYE, BABY!\n\n")) << r.run.out;
  ASSERT_FALSE(r.corrected.end.has_value()) << "no corrected file";
}

// Every series of `b` as in `a`, except those at the places in `except`.
void expectSameExcept(const ReadBack& a, const ReadBack& b, std::vector<std::size_t> except) {
  ASSERT_EQ(a.ids, b.ids);
  for (std::size_t k = 0; k < a.ids.size(); ++k) {
    if (std::find(except.begin(), except.end(), k) != except.end()) continue;
    EXPECT_EQ(a.first[k], b.first[k]) << a.ids[k];
    EXPECT_EQ(a.last[k], b.last[k]) << a.ids[k];
    EXPECT_EQ(a.milli[k], b.milli[k]) << a.ids[k];
  }
}

// After every failure line the plot options menu follows, as after a dismissed window.
int failuresBeforeTheMenu(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (int at = findPrefix(lines, prefix); at >= 0; at = findPrefix(lines, prefix, at + 1)) {
    ++n;
    EXPECT_EQ(lines[static_cast<std::size_t>(at) + 3], std::string(15, ' ') + "|************* plot options menu *************|");
  }
  return n;
}

std::vector<long> without(std::vector<long> v, std::size_t at) {
  v.erase(v.begin() + static_cast<long>(at));
  return v;
}

void aLostXConnection(const RunFile& f) {
  // Window 2, the redraw after the deletion, loses its connection.
  Drive r(f.name, typed(toTheFirstPlot(f) + deleting1600InSeriesThree()), f.text, "MR", {2});
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd(r));
  EXPECT_EQ(r.run.windowsKilled, 1);
  EXPECT_EQ(failuresBeforeTheMenu(r.lines, kFailed + "X connection to :"), 1) << r.run.out;
  const int failed = findPrefix(r.lines, kFailed);
  ASSERT_GE(failed, 0) << r.run.out;
  EXPECT_TRUE(r.lines[static_cast<std::size_t>(failed)].ends_with(" broken")) << r.lines[static_cast<std::size_t>(failed)];
  ASSERT_NO_FATAL_FAILURE(expectSameExcept(r.original, r.corrected, {2}));
  EXPECT_EQ(r.corrected.last[2], f.three.last - 1);
  EXPECT_EQ(r.corrected.milli[2], without(r.original.milli[2], 1600 - f.three.first));
}

void tickSpacingsOfATypedTop(const RunFile& f) {
  SCOPED_TRACE("a typed top of the value axis, then a save");
  Drive r(f.name,
          typed(toTheFirstPlot(f) +
                Steps{"16",      // max. y
                      "100000",  // to 100000
                      "s"} +     // save the plot: the library refuses its tick spacing
                deleting1600InSeriesThree()),
          f.text);
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd(r));
  EXPECT_EQ(failuresBeforeTheMenu(r.lines, kTicks), 1) << r.run.out;
  ASSERT_NO_FATAL_FAILURE(expectSameExcept(r.original, r.corrected, {2}));
  EXPECT_EQ(r.corrected.milli[2], without(r.original.milli[2], 1600 - f.three.first));
}

// The series of one identifier are series `one` and `five` of the file (one
// lying inside five); `outsideOne` is a year of five alone, `insideOne` one of both.
void seriesOfOneIdentifier(const std::string& name, const std::string& text, const SeriesYears& one,
                           const SeriesYears& five, int outsideOne, int insideOne) {
  // The deletion at outsideOne belongs to series 5 alone.
  Drive r(name,
          typed(Steps{name,          // file name
                      "",            // Tucson measurements: yes
                      "n",           // no spline
                      "1", "5", "",  // picks 1 and 5, then the end of the selection
                      ""} +          // HIT RETURN TO CONTINUE
                correction("d", 2, outsideOne, "A") +  // in series 5
                pickAlone(1) + correction("d", 1, insideOne, "B") + WRITE_AND_LEAVE),
          text);
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd(r));
  const std::string id = platform::padTo(one.id, 8);
  ASSERT_EQ(r.original.ids[0], id);
  ASSERT_EQ(r.original.ids[4], id);
  // The list after the first correction: series 5 shorter, series 1 untouched.
  const int at = findLine(r.lines, listedLine(5, {five.id, five.first, five.last - 1}));
  ASSERT_GE(at, 4) << r.run.out;
  EXPECT_EQ(r.lines[static_cast<std::size_t>(at) - 4], listedLine(1, one));
  EXPECT_GE(findLine(r.lines, listedLine(1, {one.id, one.first + 1, one.last}), at), 0) << r.run.out;
  EXPECT_EQ(r.run.out.find("not carried"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(expectSameExcept(r.original, r.corrected, {0, 4}));
  EXPECT_EQ(r.corrected.first[4], five.first);
  EXPECT_EQ(r.corrected.last[4], five.last - 1);
  EXPECT_EQ(r.corrected.milli[4], without(r.original.milli[4], static_cast<std::size_t>(outsideOne - five.first)));
  EXPECT_EQ(r.corrected.first[0], one.first + 1);
  EXPECT_EQ(r.corrected.last[0], one.last);
  EXPECT_EQ(r.corrected.milli[0], without(r.original.milli[0], static_cast<std::size_t>(insideOne - one.first)));
}

void drawingsThatWouldNeverEnd(const RunFile& f) {
  // A hundred million minor ticks per major tick would keep the library drawing
  // for hours; an infinite axis end for ever (it is asked again).
  Drive r(f.name,
          typed(toTheFirstPlot(f) +
                Steps{"9",          // minor ticks x
                      "100000000",  // a hundred million of them
                      "0",          // replot: refused
                      "14",         // max. x
                      "1e39",       // no finite number: asked again
                      "1990",       // a year
                      "0"} +        // replot: refused again
                deleting1600InSeriesThree()),
          f.text);
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd(r));
  EXPECT_EQ(failuresBeforeTheMenu(r.lines, kFailed + "the x axis would carry more than 10000000 tick marks"), 2)
      << r.run.out;
  EXPECT_EQ(countOf(r.run.out, "             to > "), 3);
  EXPECT_EQ(r.run.windowsAppeared, 2);  // the refused drawings open none
  ASSERT_NO_FATAL_FAILURE(expectSameExcept(r.original, r.corrected, {2}));
  EXPECT_EQ(r.corrected.milli[2], without(r.original.milli[2], 1600 - f.three.first));
}

}  // namespace

RUN_FILE_TESTS(KeptWork, ALostXConnectionEndsOnlyItsDrawing, aLostXConnection)

TEST(KeptWork, TickSpacingsThatThePlottingLibraryRefuses) {
  tickSpacingsOfATypedTop(madeUpSite());
  {
    SCOPED_TRACE("values around 1e8 in a compact file: every drawing fails");
    std::string header(80, ' ');
    header.replace(0, 10, "      12=N");
    header.replace(10, 11, "    1901=I ");
    header.replace(21, 8, "HUGE0001");
    header.replace(68, 12, "  5(12F5.0)~");
    std::string values;
    for (int v = 1000; v < 2200; v += 100) values += std::to_string(v).insert(0, 1, ' ');
    Drive r("huge.cdf",
            typed(Steps{"huge.cdf", "y", "n"} +  // file name, compact: yes, no spline
                  pickAlone(1) + correction("d", 1, 1905, "A") + WRITE_AND_LEAVE),
            "HUGE VALUES\n" + header + "\n" + values + "\n", "CD");
    ASSERT_NO_FATAL_FAILURE(expectCleanEnd(r));
    EXPECT_EQ(failuresBeforeTheMenu(r.lines, kTicks), 2) << r.run.out;
    ASSERT_EQ(r.corrected.ids.size(), 1u) << r.corrected.transcript;
    EXPECT_EQ(r.corrected.first[0], 1901);
    EXPECT_EQ(r.corrected.last[0], 1911);
    EXPECT_EQ(r.corrected.milli[0], without(r.original.milli[0], 1905 - 1901));
    EXPECT_EQ(r.corrected.milli[0][0], 100000000000L);
  }
}

TEST(KeptWork, TickSpacingsThatThePlottingLibraryRefusesOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  tickSpacingsOfATypedTop(publicSite());
}

TEST(KeptWork, SeriesOfOneIdentifierAreCorrectedInTheirOwnColumns) {
  // TWN01A is series 1 (1702-1938) and series 5 (1415-1941).
  const std::vector<SeriesYears> series = {{"TWN01A", 1702, 1938}, {"TWN02A", 1688, 1941}, {"TWN02B", 1750, 1940},
                                           {"TWN03A", 1601, 1941}, {"TWN01A", 1415, 1941}, {"TWN03B", 1820, 1941}};
  seriesOfOneIdentifier("twins.rwl", madeUpTucson(series), series[0], series[4], 1450, 1800);
}

TEST(KeptWork, SeriesOfOneIdentifierAreCorrectedInTheirOwnColumnsOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  // viet001 holds BDF02A as series 1 (1640-1852) and series 5 (1350-1855).
  seriesOfOneIdentifier("viet001.rwl", readFile(realPath("viet001.rwl")), {"BDF02A", 1640, 1852},
                        {"BDF02A", 1350, 1855}, 1400, 1700);
}

TEST(KeptWork, ACorrectionAtTheYearMinus9999) {
  const std::string text =
      "NEG001-10003   100   200   300\n"
      "NEG001-10000   400   500   600   700   800   900 -9999\n";
  Drive r("neg.rwl",
          typed(Steps{"neg.rwl"} + MEASUREMENTS_MENU + Steps{"n"} +  // file name, layout, no spline
                pickAlone(1) + correction("d", 1, -9999, "A") + WRITE_AND_LEAVE),
          text);
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd(r));
  EXPECT_GE(findLine(r.lines, "          1  NEG001   -10003  -9996      8"), 0) << r.run.out;
  EXPECT_EQ(readFile(r.run.dir + "/neg.rwl_COR"),
            "CORRECTED RING-WIDTH DATA: neg.rwl_COR                             \r\n"
            "NEG001-10003   100   200   300\r\n"
            "NEG001-10000   400   600   700   800   900 -9999\r\n");
}

TEST(KeptWork, AZoomOverASelectionWithoutYearsLeadsOut) {
  // ONE's only ring is deleted with A: it runs from 1905 to 1904. Picked alone,
  // it is drawn (and saved) as an empty frame, and a zoom says there is no year.
  const std::string text = measSeries("ONE", 1905, 1, 150) + measSeries("TWO", 1900, 12, 120);
  Drive r("one.rwl",
          typed(Steps{"one.rwl"} + MEASUREMENTS_MENU + Steps{"n"} +  // file name, layout, no spline
                pickAlone(1) + correction("d", 1, 1905, "A") +    // ONE's only ring
                pickAlone(1) +                                    // ONE again: an empty frame
                Steps{"s",   // save it
                      "c",   // continue at the plot options menu
                      "z",   // zoom: no year to zoom in on
                      ""} +  // no option: back to the selection
                WRITE_AND_LEAVE),
          text);
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd(r));
  EXPECT_GE(findLine(r.lines, "          1  ONE        1905   1904      0"), 0) << r.run.out;
  const int said = findLine(r.lines, " *** No year to zoom in on: the selection runs from  1905 to  1904");
  ASSERT_GE(said, 0) << r.run.out;
  EXPECT_EQ(r.lines[static_cast<std::size_t>(said) + 2], " So, like enter your option already:");
  EXPECT_EQ(r.run.out.find("Zoom in on the"), std::string::npos);
  EXPECT_LT(std::filesystem::file_size(r.run.dir + "/one.rwl_DATA.PLTS"), 100000u);
  // The ring-less series has nothing to write; TWO is whole.
  ASSERT_EQ(r.corrected.ids, std::vector<std::string>{"TWO     "});
  EXPECT_EQ(r.corrected.milli[0], r.original.milli[1]);
}

TEST(KeptWork, ACorrectionPastTheYearsOfTheLayoutIsRefusedAndTheOthersStay) {
  // HI ends at 9998. With A it would end at 9999, and its end marker would
  // stand on a line of the year 10000, which the layout cannot hold: the
  // corrected file, and with it the deletion in LO, would be lost.
  const std::string text = measSeries("LO", 9980, 4, 150) + measSeries("HI", 9980, 19, 120);
  Drive r("late.rwl",
          typed(Steps{"late.rwl", "n"} +  // file name, the guess declined
                MEASUREMENTS_MENU + Steps{"n"} +  // no spline
                pickAlone(1) + correction("d", 1, 9981, "A") +  // in LO
                pickAlone(2) + correction("i", 1, 9998, "A") +  // in HI, which would end in 9999
                WRITE_AND_LEAVE),
          text);
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd(r));
  EXPECT_GE(findLine(r.lines, " *** Correction of HI not carried into the series: year 10000: the year would not fit "
                              "the columns of the corrected file"),
            0)
      << r.run.out;
  EXPECT_GE(findLine(r.lines, "          2  HI         9980   9998     19"), 0) << r.run.out;
  ASSERT_NO_FATAL_FAILURE(expectSameExcept(r.original, r.corrected, {0}));
  EXPECT_EQ(r.corrected.last[0], 9982);
  EXPECT_EQ(r.corrected.milli[0], without(r.original.milli[0], 1));
}

RUN_FILE_TESTS(KeptWork, DrawingsThatWouldNeverEndAreRefusedAndTheRunGoesOn, drawingsThatWouldNeverEnd)
