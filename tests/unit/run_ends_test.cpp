// How a run ends when its dialogue does not reach its own end, on the built
// binary: console input that ends at any point (status 3), Ctrl-D or Ctrl-C
// typed on a terminal, or a standard output that cannot be written (status 4).
// Standard error says so on a line of its own; the data file stays as it was
// and the corrected file absent, the older one, or whole.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/fields.hpp"
#include "platform/textline.hpp"
#include "support/folder.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/steps.hpp"
#include "support/terminal.hpp"
#include "support/tucson_text.hpp"
#include "support/xscreen.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

// --- A long session, its input cut short at every point ---------------------
//
// A long session on a Tucson measurement file, its input cut short at every
// point: after each line and in the middle of a line. Every cut must end the
// run at once, show what the whole session shows up to that point, and leave
// either no corrected file or the whole one. A cut before the dialogue's own
// end says so on standard error and ends with status 3.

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
std::string typedUpTo(const Steps& all, std::size_t lines, std::size_t partial) {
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

  const Cut whole = runCut(screen, f, typedUpTo(all, all.size(), 0));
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
    const Cut cut = runCut(screen, f, typedUpTo(all, k, 0));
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
      const Cut mid = runCut(screen, f, typedUpTo(all, k, all[k].size() / 2));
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

RUN_FILE_TESTS(RunEnds, EveryPrefixOfTheInputEndsTheRunCleanly, everyPrefixEndsTheRunCleanly)

// --- Console input that ends early, and a standard output that cannot be written

namespace {

const std::string kInputEnded = "ringex: console input ended before the dialogue did; no corrected file was written\n";

// `failing` names a file of more years than the table holds, and holds it.
void consoleInputThatEndsEarly(const RunFile& f, const std::string& failing, const std::string& failingText) {
  struct Case {
    const char* what;
    std::string file, text, typed;
    int status;
    Cor cor;
  };
  const std::string& n = f.name;
  const Steps toQ = Steps{n,       // file name
                          "",      // Tucson measurements: yes
                          "n"} +   // no spline
                    pickAlone(3) +  // no screen: the plot's menu follows at once
                    Steps{"c",      // continue at the plot options menu
                          "q"};     // quit
  const Steps written = readAndWrite(n);
  const Steps failed = {failing,  // a file of more years than the table holds
                        ""};      // Tucson measurements: yes; the reading fails
  const Case cases[] = {
      {"at the layout prompt", n, f.text, typed(firstSteps(toQ, 1)), 3, Cor::Absent},
      {"in the middle of a line", n, f.text, typed(firstSteps(toQ, 3)) + "3", 3, Cor::Absent},
      {"at HIT RETURN TO CONTINUE", n, f.text, typed(firstSteps(toQ, 5)), 3, Cor::Absent},
      {"at the examination prompt", n, f.text, typed(firstSteps(toQ, 7)), 3, Cor::Absent},
      // The dialogue's own ends: the wait for Return keeps their status.
      {"after the farewell at the file-name prompt", n, f.text, typed({"/"}), 0, Cor::Absent},
      {"after the farewell with the corrected file", n, f.text, typed(firstSteps(written, 4)), 0, Cor::Whole},
      {"after Q", n, f.text, typed(firstSteps(toQ, 8)), 0, Cor::Absent},
      {"after a reading failure", failing, failingText, typed(failed), 1, Cor::Absent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = withData(f);
    writeFile(dir + "/" + c.file, c.text);
    const std::set<std::string> before = names(dir);
    const Session s = runSession(c.typed, dir, NO_SCREEN);
    EXPECT_EQ(s.status, c.status) << s.out;
    EXPECT_EQ(s.err.find(kInputEnded) != std::string::npos, c.status == 3) << s.err;
    expectSafe(dir, c.file, c.text, c.file + "_COR", c.cor, before);
    fs::remove_all(dir);
  }
}

void aStandardOutputThatCannotBeWritten(const RunFile& f) {
  // The dialogue goes on to its end and the corrected file is written; the
  // lost transcript is said on standard error and in the status.
  struct Case {
    const char* what;
    std::string redirect, typed, reason;
    int status;
    Cor cor;
  } cases[] = {
      {"a full disk", ">/dev/full", typed(readAndWrite(f.name)), "No space left on device", 4, Cor::Whole},
      {"closed", ">&-", typed(readAndWrite(f.name)), "Bad file descriptor", 4, Cor::Whole},
      {"a full disk, then input ends", ">/dev/full", typed({f.name}), "No space left on device", 3, Cor::Absent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = withData(f);
    const std::set<std::string> before = names(dir);
    const Session s = runSession(c.typed, dir, {}, 60, {{"sh", "-c", "exec \"$0\" " + c.redirect}, {}});
    EXPECT_EQ(s.status, c.status) << s.err;
    EXPECT_NE(s.err.find("ringex: standard output could not be written (" + c.reason +
                         "): the run's messages are lost\n"),
              std::string::npos)
        << s.err;
    EXPECT_EQ(s.err.find(kInputEnded) != std::string::npos, c.status == 3) << s.err;
    expectSafe(dir, f.name, f.text, f.name + "_COR", c.cor, before);
    fs::remove_all(dir);
  }
}

}  // namespace

RUN_FILE_TESTS(RunEnds, AStandardOutputThatCannotBeWrittenIsNoCleanEnd, aStandardOutputThatCannotBeWritten)

TEST(RunEnds, ConsoleInputThatEndsEarlyIsReportedWithStatusThree) {
  consoleInputThatEndsEarly(madeUpSite(), "ancient.rwl", readFile(fixturePath("tucson/ancient.rwl")));
}

TEST(RunEnds, ConsoleInputThatEndsEarlyIsReportedWithStatusThreeOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  consoleInputThatEndsEarly(publicSite(), "ca667.rwl", readFile(realPath("ca667.rwl")));
}

// --- A terminal of its own ---------------------------------------------------
//
// The built binary on a terminal of its own, typed at as a user would: what
// standard error says at the end of the console input and at Ctrl-C stands on
// a line of its own and tells whether a corrected file was written.

namespace {

const std::string kData = measSeries("TREE01", 1900, 40, 150) + measSeries("TREE02", 1900, 40, 120);
const std::string kArrow = "==> ";

}  // namespace

TEST(RunEnds, WhatStandardErrorSaysAtTheEndStandsOnALineOfItsOwn) {
  struct Case {
    const char* what;
    std::vector<Typed> typing;
    std::string shown;  // the end of what the terminal shows
    int status;  // -1: interrupted
    bool written;
  } cases[] = {
      {"Ctrl-D at the layout prompt",
       {{"TO EXIT)", "trees.rwl\n"}, {"<Y>/N", ""}, {kArrow, "\x04"}},
       "<Y>/N           ==> \r\nringex: console input ended before the dialogue did; no corrected file was written\r\n",
       3, false},
      {"Ctrl-C at the spline prompt",
       {{"TO EXIT)", "trees.rwl\n"}, {"<Y>/N", ""}, {kArrow, "\n"}, {"SPLINE", ""}, {kArrow, "\x03"}},
       "TO EXIT==> ^C\r\nringex: the run was interrupted (SIGINT); no corrected file was written\r\n", -1, false},
      {"Ctrl-C at the farewell, the corrected file written",
       {{"TO EXIT)", "trees.rwl\n"}, {"<Y>/N", ""}, {kArrow, "\n"}, {"SPLINE", ""}, {kArrow, "n\n"},
        {"DO WHATEVER)", ""}, {kArrow, "\n"}, {"BYE BYE, BABY!\r\n", "\x03"}},
       "BYE BYE, BABY!\r\n^C\r\nringex: the run was interrupted (SIGINT); the corrected file trees.rwl_COR was written\r\n",
       -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = freshDir();
    writeFile(dir + "/trees.rwl", kData);
    writeFile(dir + "/trees.rwl_COR", kOlder);
    const TerminalRun r = runOnTerminal(c.typing, dir, NO_SCREEN);
    EXPECT_FALSE(r.timedOut) << r.out;
    // An interruption ends the run with status 128 + SIGINT.
    EXPECT_EQ(r.status, c.status < 0 ? 128 + SIGINT : c.status) << r.out;
    EXPECT_TRUE(r.out.ends_with(c.shown)) << r.out;
    if (c.written) {
      const ReadBack back = readBack(dir + "/trees.rwl_COR");
      EXPECT_FALSE(back.end.has_value()) << back.transcript;
      EXPECT_EQ(back.ids.size(), 2u);
    } else {
      EXPECT_EQ(readFile(dir + "/trees.rwl_COR"), kOlder);
    }
    EXPECT_EQ(readFile(dir + "/trees.rwl"), kData);
    fs::remove_all(dir);
  }
}
