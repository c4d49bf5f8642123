// Whole runs of the binary through the examination, every plot window on a
// virtual screen of the test's own and dismissed by a right click: zoom, save,
// ring corrections and quit, and what of them reaches the corrected file, in
// series of one identifier, at the year -9999 and at the last year the layout
// holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fields.hpp"
#include "platform/textline.hpp"
#include "support/readback.hpp"
#include "support/screen_run.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/steps.hpp"
#include "support/tucson_text.hpp"
#include "support/xscreen.hpp"

using namespace testing_support;

namespace {

void zoomSaveContinueAndEnd(const RunFile& f) {
  Drive r(f.name, typed(toTheFirstPlot(f) +
                        Steps{"c",             // continue at the plot options menu
                              "z",             // zoom
                              "1500", "1600",  // from 1500 to 1600
                              "s",             // save the zoomed plot
                              "c",             // continue at the plot options menu
                              ""} +            // no option: back to the selection
                        WRITE_AND_LEAVE),
          f.text, "MR", {}, {}, 90);
  ASSERT_TRUE(screenUp(r.run));
  EXPECT_FALSE(r.run.timedOut);
  EXPECT_EQ(r.run.status, 0);
  EXPECT_EQ(r.run.windowsAppeared, 2);  // the first drawing and the zoomed one; the save opens none
  EXPECT_EQ(r.run.windowsDismissed, 2);
  const auto lines = splitLines(r.run.out);
  const int first = std::min(f.three.first, f.seven.first), last = std::max(f.three.last, f.seven.last);
  EXPECT_GE(findLine(lines, " Zoom in on the" + platform::fmtInt(first, 6) + platform::fmtInt(last, 6) + " period:"), 0)
      << r.run.out;
  EXPECT_TRUE(r.run.out.ends_with(" HASTA LA BYE BYE, BABY!\n\n"));
  const std::string ps = readFile(r.run.dir + "/" + f.name + "_DATA.PLTS");
  EXPECT_EQ(ps.rfind("%!PS-Adobe", 0), 0u);
  EXPECT_NE(ps.find("%%BoundingBox:"), std::string::npos);
  EXPECT_NE(ps.find("%%Page: 1"), std::string::npos);
  EXPECT_NE(ps.find(f.three.id), std::string::npos);  // the legend
  expectSameExcept(r.original, r.corrected, {});
}

void deletionWithAShortensTheSeries(const RunFile& f) {
  Drive r(f.name, typed(toTheFirstPlot(f) + deleting1600InSeriesThree()), f.text, "MR", {}, {}, 90);
  ASSERT_TRUE(screenUp(r.run));
  EXPECT_EQ(r.run.windowsAppeared, 2);  // the plot, then the redraw after the deletion
  EXPECT_EQ(r.run.windowsDismissed, 2);
  const auto lines = splitLines(r.run.out);
  int again = findLine(lines, listedLine(3, {f.three.id, f.three.first, f.three.last - 1}));
  EXPECT_GT(again, findLine(lines, " Shift series <<== [A]fter DELETE?          ==> A")) << r.run.out;
  expectSameExcept(r.original, r.corrected, {2});
  ASSERT_EQ(r.corrected.ids[2], platform::padTo(f.three.id, 8));
  EXPECT_EQ(r.corrected.first[2], f.three.first);
  EXPECT_EQ(r.corrected.last[2], f.three.last - 1);
  std::vector<long> want = r.original.milli[2];
  want.erase(want.begin() + (1600 - f.three.first));
  EXPECT_EQ(r.corrected.milli[2], want);
}

void insertionWithBAtTheFilesFirstYear(const RunFile& f) {
  // The last series begins at the file's first year.
  const std::size_t k = static_cast<std::size_t>(f.count) - 1;
  Drive r(f.name, typed(Steps{f.name,  // file name
                              "",      // Tucson measurements: yes
                              "n"} +   // no spline
                        pickAlone(f.count) + correction("i", 1, 700, "B") + WRITE_AND_LEAVE),
          f.text, "MR", {}, {}, 90);
  ASSERT_TRUE(screenUp(r.run));
  EXPECT_EQ(r.run.status, 0);
  ASSERT_EQ(r.original.spanFirst, f.last.first);
  const auto lines = splitLines(r.run.out);
  EXPECT_GE(findLine(lines, listedLine(f.count, {f.last.id, f.last.first - 1, f.last.last})), 0) << r.run.out;
  expectSameExcept(r.original, r.corrected, {k});
  EXPECT_EQ(r.corrected.first[k], f.last.first - 1);
  EXPECT_EQ(r.corrected.spanFirst, f.last.first - 1);
  std::vector<long> want = r.original.milli[k];
  want.insert(want.begin() + (700 - f.last.first), 0);  // the values before 700 move one year earlier
  EXPECT_EQ(r.corrected.milli[k], want);
}

void aMergeChangesNothing(const RunFile& f) {
  Drive r(f.name, typed(toTheFirstPlot(f) +
                        Steps{"c",             // continue at the plot options menu
                              "m",             // merge two rings
                              "1",             // of series 3
                              "1600", "1601",  // of 1600 and 1601
                              "A",             // the years after them move
                              "c"} +           // continue at the redrawn plot's menu
                        WRITE_AND_LEAVE),
          f.text, "MR", {}, {}, 90);
  ASSERT_TRUE(screenUp(r.run));
  EXPECT_EQ(r.run.windowsAppeared, 2);
  const auto lines = splitLines(r.run.out);
  const int shift = findLine(lines, " Shift series <<== [A]fter MERGE?           ==> A");
  ASSERT_GE(shift, 0) << r.run.out;
  EXPECT_GE(findLine(lines, listedLine(3, f.three), shift), 0);
  expectSameExcept(r.original, r.corrected, {});
}

void neitherAnorBChangesNothing(const RunFile& f) {
  const std::string said = " *** Neither A nor B: the series is left as it was";
  Drive r(f.name, typed(toTheFirstPlot(f) +
                        Steps{"c",     // continue at the plot options menu
                              "d",     // delete a ring
                              "1",     // of series 3
                              "1600",  // in 1600
                              ""} +    // Return: neither A nor B, back to the series list
                        pickAlone(3) +
                        Steps{"c",     // continue at the plot options menu
                              "i",     // insert a ring
                              "1",     // in series 3
                              "1600",  // in 1600
                              "x"} +   // neither A nor B
                        WRITE_AND_LEAVE),
          f.text, "MR", {}, {}, 90);
  ASSERT_TRUE(screenUp(r.run));
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd(r));
  EXPECT_EQ(r.run.windowsAppeared, 2);  // the two picks; no correction was drawn
  const int deleted = findLine(r.lines, said), inserted = findLine(r.lines, said, deleted + 1);
  ASSERT_GE(deleted, 0) << r.run.out;
  ASSERT_GT(inserted, deleted) << r.run.out;
  EXPECT_EQ(r.lines[static_cast<std::size_t>(deleted) - 1], " Shift series <<== [A]fter DELETE?          ==> ");
  EXPECT_EQ(r.lines[static_cast<std::size_t>(inserted) - 1], " Shift series ==>> [A]fter INSERT?          ==> x");
  // Each time the series list follows at once, with series 3 as it was.
  for (int at : {deleted, inserted}) {
    EXPECT_EQ(r.lines.at(static_cast<std::size_t>(at) + 2), "     TREE-RING SERIES READ IN FOR EXAMINATION");
    EXPECT_EQ(findPrefix(r.lines, listedLine(3, f.three), at), at + 5) << r.run.out;
  }
  expectSameExcept(r.original, r.corrected, {});
}

void withoutAScreenNothingIsLost(const RunFile& f) {
  const std::string dir = freshDir();
  place(f, dir);
  Session s = runSession(typed(toTheFirstPlot(f) +
                               Steps{"s"} +  // save the plot
                               deleting1600InSeriesThree()),
                         dir, NO_SCREEN);
  EXPECT_EQ(s.status, 0) << s.out << s.err;
  EXPECT_EQ(countOf(s.out, "             *** No screen for the plot window (DISPLAY \"\")\n"), 2);
  EXPECT_EQ(readFile(dir + "/" + f.name + "_DATA.PLTS").rfind("%!PS-Adobe", 0), 0u);  // the save still works
  ReadBack corrected = readBack(dir + "/" + f.name + "_COR");
  ASSERT_EQ(corrected.ids.size(), static_cast<std::size_t>(f.count));
  EXPECT_EQ(corrected.last[2], f.three.last - 1);
}

void quitAfterACorrection(const RunFile& f) {
  const std::string dir = freshDir();
  place(f, dir);
  ScreenSession s = runSessionOnScreen(typed(toTheFirstPlot(f) +
                                             correction("d", 1, 1600, "A") + pickAlone(3) +
                                             Steps{"c",   // continue at the plot options menu
                                                   "Q",   // quit
                                                   ""}),  // Return at the end
                                       dir, {}, 90);
  ASSERT_TRUE(screenUp(s));
  EXPECT_EQ(s.status, 0);
  EXPECT_TRUE(s.out.ends_with("==> Q\n *** No corrected file was written: the corrections of this run are lost\n"
                              " Okay, so STOP already!\n\n"))
      << s.out;
  EXPECT_EQ(countOf(s.out, "HASTA LA BYE BYE"), 0);
  EXPECT_FALSE(std::ifstream(dir + "/" + f.name + "_COR").good());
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


}  // namespace

RUN_FILE_TESTS(ExaminationSession, ZoomSaveContinueAndEnd, zoomSaveContinueAndEnd)
RUN_FILE_TESTS(ExaminationSession, DeletionWithAShortensTheSeriesInTheCorrectedFile, deletionWithAShortensTheSeries)
RUN_FILE_TESTS(ExaminationSession, InsertionWithBAtTheFilesFirstYearGrowsTheAxisBack, insertionWithBAtTheFilesFirstYear)
RUN_FILE_TESTS(ExaminationSession, AMergeChangesNothingInTheCorrectedFile, aMergeChangesNothing)
RUN_FILE_TESTS(ExaminationSession, AnInsertionOrDeletionAnsweredWithNeitherAnorBLeavesTheCorrectedFileUnchanged,
               neitherAnorBChangesNothing)
RUN_FILE_TESTS(ExaminationSession, WithoutAScreenTheRunGoesOnAndNothingIsLost, withoutAScreenNothingIsLost)
RUN_FILE_TESTS(ExaminationSession, QuitAfterACorrectionEndsWithoutTheCorrectedFile, quitAfterACorrection)

TEST(ExaminationSession, SeriesOfOneIdentifierAreCorrectedInTheirOwnColumns) {
  // TWN01A is series 1 (1702-1938) and series 5 (1415-1941).
  const std::vector<SeriesYears> series = {{"TWN01A", 1702, 1938}, {"TWN02A", 1688, 1941}, {"TWN02B", 1750, 1940},
                                           {"TWN03A", 1601, 1941}, {"TWN01A", 1415, 1941}, {"TWN03B", 1820, 1941}};
  seriesOfOneIdentifier("twins.rwl", madeUpTucson(series), series[0], series[4], 1450, 1800);
}

TEST(ExaminationSession, SeriesOfOneIdentifierAreCorrectedInTheirOwnColumnsOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  // viet001 holds BDF02A as series 1 (1640-1852) and series 5 (1350-1855).
  seriesOfOneIdentifier("viet001.rwl", readFile(realPath("viet001.rwl")), {"BDF02A", 1640, 1852},
                        {"BDF02A", 1350, 1855}, 1400, 1700);
}

TEST(ExaminationSession, ACorrectionAtTheYearMinus9999) {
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

TEST(ExaminationSession, AZoomOverASelectionWithoutYearsLeadsOut) {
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

TEST(ExaminationSession, ACorrectionPastTheYearsOfTheLayoutIsRefusedAndTheOthersStay) {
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
