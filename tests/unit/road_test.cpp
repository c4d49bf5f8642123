// Whole runs of the binary on a real file, every plot window on a virtual screen
// of the test's own and dismissed by a right click.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/textline.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/xscreen.hpp"

using namespace testing_support;

namespace {
// File name, Return at the layout prompt, n at the spline prompt, picks 3 and 7,
// the end of the selection and Return at "HIT RETURN TO CONTINUE".
const std::string kToTheFirstPlot = "ca533.rwl\n\nn\n3\n7\n\n\n";
const std::string C = "c\n";  // continue at the plot options menu


struct Road {
  ScreenSession run;
  ReadBack original, corrected;
};

Road drive(const std::string& script) {
  Road r;
  const std::string dir = freshDir();
  copyReal("ca533.rwl", dir);
  r.run = runSessionOnScreen(script, dir, {}, 90);
  r.original = readBack(dir + "/ca533.rwl");
  r.corrected = readBack(dir + "/ca533.rwl_COR");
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
}  // namespace

TEST(Road, ZoomSaveContinueAndEnd) {
  Road r = drive(kToTheFirstPlot + C + "z\n1500\n1600\n" + "s\n" + C + "\n" + "\n" + "\n");
  ASSERT_TRUE(r.run.screenError.empty()) << r.run.screenError;
  EXPECT_FALSE(r.run.timedOut);
  EXPECT_EQ(r.run.status, 0);
  EXPECT_EQ(r.run.windowsAppeared, 2);  // the first drawing and the zoomed one; the save opens none
  EXPECT_EQ(r.run.windowsDismissed, 2);
  const auto lines = splitLines(r.run.out);
  EXPECT_GE(findLine(lines, " Zoom in on the  1247  1983 period:"), 0) << r.run.out;
  EXPECT_TRUE(r.run.out.ends_with(" HASTA LA BYE BYE, BABY!\n\n"));
  const std::string ps = readFile(r.run.dir + "/ca533.rwl_DATA.PLTS");
  EXPECT_EQ(ps.rfind("%!PS-Adobe", 0), 0u);
  EXPECT_NE(ps.find("%%BoundingBox:"), std::string::npos);
  EXPECT_NE(ps.find("%%Page: 1"), std::string::npos);
  EXPECT_NE(ps.find("CAM031"), std::string::npos);  // the legend
  expectSameSeriesExcept(r.original, r.corrected, SIZE_MAX);
}

TEST(Road, DeletionWithAShortensTheSeriesInTheCorrectedFile) {
  Road r = drive(kToTheFirstPlot + C + "d\n1\n1600\nA\n" + C + "\n\n");
  ASSERT_TRUE(r.run.screenError.empty()) << r.run.screenError;
  EXPECT_EQ(r.run.windowsAppeared, 2);  // the plot, then the redraw after the deletion
  EXPECT_EQ(r.run.windowsDismissed, 2);
  const auto lines = splitLines(r.run.out);
  int again = findLine(lines, "          3  CAM031     1356   1982    627");
  EXPECT_GT(again, findLine(lines, " Shift series <<== [A]fter DELETE?          ==> A")) << r.run.out;
  expectSameSeriesExcept(r.original, r.corrected, 2);
  ASSERT_EQ(r.corrected.ids[2], "CAM031  ");
  EXPECT_EQ(r.corrected.first[2], 1356);
  EXPECT_EQ(r.corrected.last[2], 1982);
  std::vector<long> want = r.original.milli[2];
  want.erase(want.begin() + (1600 - 1356));
  EXPECT_EQ(r.corrected.milli[2], want);
}

TEST(Road, InsertionWithBAtTheFilesFirstYearGrowsTheAxisBack) {
  // Series 34, CAM211, begins at the file's first year 626.
  Road r = drive("ca533.rwl\n\nn\n34\n\n\n" + C + "i\n1\n700\nB\n" + C + "\n\n");
  ASSERT_TRUE(r.run.screenError.empty()) << r.run.screenError;
  EXPECT_EQ(r.run.status, 0);
  const auto lines = splitLines(r.run.out);
  EXPECT_GE(findLine(lines, "         34  CAM211      625   1968   1344"), 0) << r.run.out;
  expectSameSeriesExcept(r.original, r.corrected, 33);
  EXPECT_EQ(r.corrected.first[33], 625);
  EXPECT_EQ(r.corrected.spanFirst, 625);
  std::vector<long> want = r.original.milli[33];
  want.insert(want.begin() + (700 - 626), 0);  // the values before 700 move one year earlier
  EXPECT_EQ(r.corrected.milli[33], want);
}

TEST(Road, AMergeChangesNothingInTheCorrectedFile) {
  Road r = drive(kToTheFirstPlot + C + "m\n1\n1600\n1601\nA\n" + C + "\n\n");
  ASSERT_TRUE(r.run.screenError.empty()) << r.run.screenError;
  EXPECT_EQ(r.run.windowsAppeared, 2);
  const auto lines = splitLines(r.run.out);
  const int shift = findLine(lines, platform::padTo(" Shift series <<== [A]fter MERGE?", 44) + "==> A");
  ASSERT_GE(shift, 0) << r.run.out;
  EXPECT_GE(findLine(lines, "          3  CAM031     1356   1983    628", shift), 0);
  expectSameSeriesExcept(r.original, r.corrected, SIZE_MAX);
}

TEST(Road, WithoutAScreenTheRunGoesOnAndNothingIsLost) {
  const std::string dir = freshDir();
  copyReal("ca533.rwl", dir);
  Session s = runSession(kToTheFirstPlot + "s\n" + C + "d\n1\n1600\nA\n" + C + "\n\n", dir, {{"DISPLAY", ""}});
  EXPECT_EQ(s.status, 0) << s.out << s.err;
  EXPECT_EQ(countOf(s.out, "             *** No screen for the plot window (DISPLAY \"\")\n"), 2);
  EXPECT_EQ(readFile(dir + "/ca533.rwl_DATA.PLTS").rfind("%!PS-Adobe", 0), 0u);  // the save still works
  ReadBack corrected = readBack(dir + "/ca533.rwl_COR");
  ASSERT_EQ(corrected.ids.size(), 34u);
  EXPECT_EQ(corrected.last[2], 1982);
}

TEST(Road, QuitAfterACorrectionEndsWithoutTheCorrectedFile) {
  const std::string dir = freshDir();
  copyReal("ca533.rwl", dir);
  ScreenSession s = runSessionOnScreen(kToTheFirstPlot + C + "d\n1\n1600\nA\n" + C + "3\n\n\n" + C + "Q\n\n", dir, {}, 90);
  ASSERT_TRUE(s.screenError.empty()) << s.screenError;
  EXPECT_EQ(s.status, 0);
  EXPECT_TRUE(s.out.ends_with("==> Q\n Okay, so STOP already!\n\n")) << s.out;
  EXPECT_EQ(countOf(s.out, "HASTA LA BYE BYE"), 0);
  EXPECT_FALSE(std::ifstream(dir + "/ca533.rwl_COR").good());
}
