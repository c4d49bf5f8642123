// A long session on a Tucson measurement file, its input cut short at every
// point: after each line and in the middle of a line. Every cut must end the
// run at once, show what the whole session shows up to that point, and leave
// either no corrected file or the whole one. A cut before the dialogue's own
// end says so on standard error and ends with status 3.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fields.hpp"
#include "platform/textline.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/steps.hpp"
#include "support/xscreen.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// File name, layout, spline, picks, a saved plot and the options editor, zoom,
// a deletion with its shift answer, and the end.
Steps typedLines(const std::string& name) {
  return {
    name,         // file name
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
}
constexpr std::size_t kWrittenAfter = 21;  // lines typed when the corrected file stands

// The first `lines` steps, then the first `partial` characters of the next.
std::string typed(const Steps& all, std::size_t lines, std::size_t partial) {
  const std::string s = typed(firstSteps(all, lines));
  return partial > 0 ? s + all[lines].substr(0, partial) : s;
}

struct Cut {
  Session run;
  bool corrected = false;
  std::string correctedText;
};

Cut runCut(const XScreen& screen, const RunFile& f, const std::string& input) {
  const std::string dir = freshDir("ringex-cut");
  place(f, dir);
  Cut c;
  c.run = runSession(input, dir, {{"DISPLAY", screen.display()}}, 60);
  const std::string cor = dir + "/" + f.name + "_COR";
  c.corrected = fs::exists(cor);
  if (c.corrected) c.correctedText = readFile(cor);
  fs::remove_all(dir);
  return c;
}

void everyPrefixEndsTheRunCleanly(const RunFile& f) {
  const Steps all = typedLines(f.name);
  ASSERT_EQ(all[kWrittenAfter - 1], "");
  XScreen screen(900);
  ASSERT_TRUE(screenUp(screen));

  const Cut whole = runCut(screen, f, typed(all, all.size(), 0));
  ASSERT_FALSE(whole.run.timedOut);
  ASSERT_EQ(whole.run.status, 0) << whole.run.out << whole.run.err;
  ASSERT_TRUE(whole.corrected);
  // Three plots on the screen: the first drawing, the zoom and the deletion.
  EXPECT_EQ(screen.windowsAppeared(), 3);
  const auto lines = splitLines(whole.run.out);
  ASSERT_NE(findLine(lines, " HASTA LA BYE BYE, BABY!"), -1) << whole.run.out;
  // The deletion reached the corrected file: series 3 ends a year earlier.
  const int end = f.three.last - 1, decade = end - end % 10;
  EXPECT_NE(findPrefix(lines, listedLine(3, {f.three.id, f.three.first, end})), -1) << whole.run.out;
  const std::size_t last = whole.correctedText.find(platform::padTo(f.three.id, 8) + platform::fmtInt(decade, 4));
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(whole.correctedText.substr(last, whole.correctedText.find("\r\n", last) - last).substr(12 + 6 * (end - decade + 1)),
            " -9999");

  for (std::size_t k = 0; k <= all.size(); ++k) {
    SCOPED_TRACE("cut after " + std::to_string(k) + " lines");
    const Cut cut = runCut(screen, f, typed(all, k, 0));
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
    if (k < all.size() && all[k].size() >= 2) {
      SCOPED_TRACE("and in the middle of line " + std::to_string(k + 1));
      const Cut mid = runCut(screen, f, typed(all, k, all[k].size() / 2));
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

}  // namespace

RUN_FILE_TESTS(SessionCut, EveryPrefixOfTheInputEndsTheRunCleanly, everyPrefixEndsTheRunCleanly)
