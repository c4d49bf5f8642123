// Whole runs of the binary on a Tucson measurement file, every plot window on a
// virtual screen of the test's own and dismissed by a right click.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/fields.hpp"
#include "platform/textline.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/steps.hpp"
#include "support/xscreen.hpp"

using namespace testing_support;

namespace {

struct Road {
  ScreenSession run;
  ReadBack original, corrected;
};

Road drive(const RunFile& f, const std::string& script) {
  Road r;
  const std::string dir = freshDir();
  place(f, dir);
  r.run = runSessionOnScreen(script, dir, {}, 90);
  r.original = readBack(dir + "/" + f.name);
  r.corrected = readBack(dir + "/" + f.name + "_COR");
  return r;
}

void expectSameSeriesExcept(const ReadBack& a, const ReadBack& b, std::size_t except) {
  ASSERT_EQ(a.ids, b.ids);
  for (std::size_t k = 0; k < a.ids.size(); ++k) {
    if (k == except) continue;
    EXPECT_EQ(a.first[k], b.first[k]) << a.ids[k];
    EXPECT_EQ(a.last[k], b.last[k]) << a.ids[k];
    EXPECT_EQ(a.milli[k], b.milli[k]) << a.ids[k];
  }
}

void zoomSaveContinueAndEnd(const RunFile& f) {
  Road r = drive(f, typed(toTheFirstPlot(f) +
                          Steps{"c",             // continue at the plot options menu
                                "z",             // zoom
                                "1500", "1600",  // from 1500 to 1600
                                "s",             // save the zoomed plot
                                "c",             // continue at the plot options menu
                                ""} +            // no option: back to the selection
                          WRITE_AND_LEAVE));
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
  expectSameSeriesExcept(r.original, r.corrected, SIZE_MAX);
}

void deletionWithAShortensTheSeries(const RunFile& f) {
  Road r = drive(f, typed(toTheFirstPlot(f) + deleting1600InSeriesThree()));
  ASSERT_TRUE(screenUp(r.run));
  EXPECT_EQ(r.run.windowsAppeared, 2);  // the plot, then the redraw after the deletion
  EXPECT_EQ(r.run.windowsDismissed, 2);
  const auto lines = splitLines(r.run.out);
  int again = findLine(lines, listedLine(3, {f.three.id, f.three.first, f.three.last - 1}));
  EXPECT_GT(again, findLine(lines, " Shift series <<== [A]fter DELETE?          ==> A")) << r.run.out;
  expectSameSeriesExcept(r.original, r.corrected, 2);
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
  Road r = drive(f, typed(Steps{f.name,  // file name
                                "",      // Tucson measurements: yes
                                "n"} +   // no spline
                          pickAlone(f.count) + correction("i", 1, 700, "B") + WRITE_AND_LEAVE));
  ASSERT_TRUE(screenUp(r.run));
  EXPECT_EQ(r.run.status, 0);
  ASSERT_EQ(r.original.spanFirst, f.last.first);
  const auto lines = splitLines(r.run.out);
  EXPECT_GE(findLine(lines, listedLine(f.count, {f.last.id, f.last.first - 1, f.last.last})), 0) << r.run.out;
  expectSameSeriesExcept(r.original, r.corrected, k);
  EXPECT_EQ(r.corrected.first[k], f.last.first - 1);
  EXPECT_EQ(r.corrected.spanFirst, f.last.first - 1);
  std::vector<long> want = r.original.milli[k];
  want.insert(want.begin() + (700 - f.last.first), 0);  // the values before 700 move one year earlier
  EXPECT_EQ(r.corrected.milli[k], want);
}

void aMergeChangesNothing(const RunFile& f) {
  Road r = drive(f, typed(toTheFirstPlot(f) +
                          Steps{"c",             // continue at the plot options menu
                                "m",             // merge two rings
                                "1",             // of series 3
                                "1600", "1601",  // of 1600 and 1601
                                "A",             // the years after them move
                                "c"} +           // continue at the redrawn plot's menu
                          WRITE_AND_LEAVE));
  ASSERT_TRUE(screenUp(r.run));
  EXPECT_EQ(r.run.windowsAppeared, 2);
  const auto lines = splitLines(r.run.out);
  const int shift = findLine(lines, platform::padTo(" Shift series <<== [A]fter MERGE?", 44) + "==> A");
  ASSERT_GE(shift, 0) << r.run.out;
  EXPECT_GE(findLine(lines, listedLine(3, f.three), shift), 0);
  expectSameSeriesExcept(r.original, r.corrected, SIZE_MAX);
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
  EXPECT_TRUE(s.out.ends_with("==> Q\n Okay, so STOP already!\n\n")) << s.out;
  EXPECT_EQ(countOf(s.out, "HASTA LA BYE BYE"), 0);
  EXPECT_FALSE(std::ifstream(dir + "/" + f.name + "_COR").good());
}

}  // namespace

RUN_FILE_TESTS(Road, ZoomSaveContinueAndEnd, zoomSaveContinueAndEnd)
RUN_FILE_TESTS(Road, DeletionWithAShortensTheSeriesInTheCorrectedFile, deletionWithAShortensTheSeries)
RUN_FILE_TESTS(Road, InsertionWithBAtTheFilesFirstYearGrowsTheAxisBack, insertionWithBAtTheFilesFirstYear)
RUN_FILE_TESTS(Road, AMergeChangesNothingInTheCorrectedFile, aMergeChangesNothing)
RUN_FILE_TESTS(Road, WithoutAScreenTheRunGoesOnAndNothingIsLost, withoutAScreenNothingIsLost)
RUN_FILE_TESTS(Road, QuitAfterACorrectionEndsWithoutTheCorrectedFile, quitAfterACorrection)
