// A long session on a real file, its input cut short at every point: after
// each line and in the middle of a line. Every cut must end the run at once,
// show what the whole session shows up to that point, and leave either no
// corrected file or the whole one. A cut before the dialogue's own end says so
// on standard error and ends with status 3.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/session.hpp"
#include "support/xscreen.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// File name, layout, spline, picks, a saved plot and the options editor, zoom,
// a deletion with its shift answer, and the end.
const std::vector<std::string> kTyped = {
    "ca533.rwl",  // file name
    "",           // Tucson measurements: yes
    "y",          // spline
    "3", "7", "", // picks, then the end of the selection
    "",           // HIT RETURN TO CONTINUE; the plot window opens
    "s",          // save the plot
    "8", "25",    // options editor: x axis major ticks
    "c",          // continue
    "z", "1600", "1700", "c",     // zoom and its plot
    "d", "1", "1650", "a", "c",   // delete a ring of series 3 and its plot
    "",           // empty selection: the corrected file is written
    "",           // Return after the farewell
};
constexpr std::size_t kWrittenAfter = 21;  // lines typed when the corrected file stands

std::string typed(std::size_t lines, std::size_t partial) {
  std::string s;
  for (std::size_t i = 0; i < lines; ++i) s += kTyped[i] + "\n";
  if (partial > 0) s += kTyped[lines].substr(0, partial);
  return s;
}

struct Cut {
  Session run;
  bool corrected = false;
  std::string correctedText;
};

Cut runCut(const XScreen& screen, const std::string& input) {
  const std::string dir = freshDir("ringex-cut");
  copyReal("ca533.rwl", dir);
  Cut c;
  c.run = runSession(input, dir, {{"DISPLAY", screen.display()}}, 60);
  const std::string cor = dir + "/ca533.rwl_COR";
  c.corrected = fs::exists(cor);
  if (c.corrected) c.correctedText = readFile(cor);
  fs::remove_all(dir);
  return c;
}

}  // namespace

TEST(SessionCut, EveryPrefixOfTheInputEndsTheRunCleanly) {
  ASSERT_EQ(kTyped[kWrittenAfter - 1], "");
  XScreen screen(900);
  ASSERT_TRUE(screen.ok()) << screen.error();

  const Cut whole = runCut(screen, typed(kTyped.size(), 0));
  ASSERT_FALSE(whole.run.timedOut);
  ASSERT_EQ(whole.run.status, 0) << whole.run.out << whole.run.err;
  ASSERT_TRUE(whole.corrected);
  // Three plots on the screen: the first drawing, the zoom and the deletion.
  EXPECT_EQ(screen.windowsAppeared(), 3);
  const auto lines = splitLines(whole.run.out);
  ASSERT_NE(findLine(lines, " HASTA LA BYE BYE, BABY!"), -1) << whole.run.out;
  // The deletion reached the corrected file: series 3 ends a year earlier.
  EXPECT_NE(findPrefix(lines, "          3  CAM031     1356   1982    627"), -1) << whole.run.out;
  const std::size_t last = whole.correctedText.find("CAM031  1980");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(whole.correctedText.substr(last, whole.correctedText.find("\r\n", last) - last).substr(30), " -9999");

  for (std::size_t k = 0; k <= kTyped.size(); ++k) {
    SCOPED_TRACE("cut after " + std::to_string(k) + " lines");
    const Cut cut = runCut(screen, typed(k, 0));
    EXPECT_FALSE(cut.run.timedOut);
    EXPECT_EQ(cut.run.status, k >= kWrittenAfter ? 0 : 3) << cut.run.err;
    EXPECT_EQ(cut.run.err.find("console input ended") != std::string::npos, k < kWrittenAfter) << cut.run.err;
    // Up to the cut the run shows what the whole session shows; the closed
    // console then ends the line of the prompt.
    const std::string& out = cut.run.out;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(whole.run.out.compare(0, out.size() - 1, out, 0, out.size() - 1), 0) << out;
    EXPECT_EQ(cut.corrected, k >= kWrittenAfter);
    if (cut.corrected) {
      EXPECT_EQ(cut.correctedText, whole.correctedText);
    }
    EXPECT_EQ(out.find("HASTA LA BYE BYE") != std::string::npos, k >= kWrittenAfter);

    // A line cut in its middle was never typed: the run ends as it does before it.
    if (k < kTyped.size() && kTyped[k].size() >= 2) {
      SCOPED_TRACE("and in the middle of line " + std::to_string(k + 1));
      const Cut mid = runCut(screen, typed(k, kTyped[k].size() / 2));
      EXPECT_FALSE(mid.run.timedOut);
      EXPECT_EQ(mid.run.status, cut.run.status);
      EXPECT_EQ(mid.run.out, out);
      EXPECT_EQ(mid.corrected, cut.corrected);
    }
  }
  screen.finish();
  EXPECT_FALSE(screen.timedOut());
  EXPECT_EQ(screen.windowsAppeared(), screen.windowsDismissed());
}
