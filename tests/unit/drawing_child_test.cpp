// The child process that draws each plot, on the built binary and a virtual
// screen of the test's own: it reads nothing of the console, whatever the
// plotting library lacks; it keeps the run's signal settings; each way of
// dismissing its window is told apart; each drawing is one child with one X
// connection; and a drawing that fails, its connection lost, its ticks refused
// by the library or never to end, ends alone while the run goes on with every
// correction kept.
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/readback.hpp"
#include "support/screen_run.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/steps.hpp"
#include "support/tucson_text.hpp"
#include "support/xscreen.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kTicks = kFailed + "pldtik: magnitude of specified tick spacing is much too small";

// Two series of 40 years from 1900: TREE01 of 150, TREE02 of 120 (0.01 mm).
const std::string kData = measSeries("TREE01", 1900, 40, 150) + measSeries("TREE02", 1900, 40, 120);

// The first series drawn, the ring of 1905 deleted and drawn again, then the
// end with the corrected file. A child that read the console would take these
// answers from the dialogue.
const std::string kScript = typed(Steps{"trees.rwl",  // file name
                                        "",           // Tucson measurements: yes
                                        "n"} +        // no spline
                                  pickAlone(1) + correction("d", 1, 1905, "A") + WRITE_AND_LEAVE);

// A run in a fresh folder that holds the data file and a file of the user's
// that bears the name of a typed answer (the year); the folder afterwards
// holds just those and the corrected file, which carries the deletion.
struct TreesRun : Drive {
  explicit TreesRun(const OnScreen& on, std::map<std::string, std::string> env = {})
      : Drive("trees.rwl", kScript, kData, "MR", on, std::move(env), 60, {{"1905", kUsers}}) {}

  // The failure lines, each followed by the menu.
  std::vector<std::string> failures() const { return failureLines(lines, kFailed); }

  void expectWorkKept() const {
    ASSERT_TRUE(screenUp(run));
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(run.out.ends_with(" HASTA LA BYE BYE, BABY!\n\n")) << run.out;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(run.dir)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{".stdin", ".stdout", ".stderr", "trees.rwl", "trees.rwl_COR", "1905"}));
    EXPECT_EQ(readFile(run.dir + "/1905"), kUsers);
    const ReadBack back = readBack(run.dir + "/trees.rwl_COR");
    ASSERT_FALSE(back.end.has_value()) << back.transcript;
    ASSERT_EQ(back.ids.size(), 2u);
    EXPECT_EQ(back.last, (std::vector<int>{1938, 1939}));
  }

  static constexpr const char* kUsers = "a file of the user's\n";
};

// After every failure line the plot options menu follows, as after a dismissed window.
int failuresBeforeTheMenu(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(failureLines(lines, prefix).size());
}

void aLostXConnection(const RunFile& f) {
  // Window 2, the redraw after the deletion, loses its connection.
  Drive r(f.name, typed(toTheFirstPlot(f) + deleting1600InSeriesThree()), f.text, "MR",
          OnScreen{{{2, Dismiss::Kill}}, {}});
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

TEST(DrawingChild, WhatTheLibraryLacksFailsTheDrawingAndEveryAnswerReachesTheDialogue) {
  const std::string noDrivers = freshDir("ringex-nodrivers");
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::vector<std::string> under;
    std::string reason;
  } cases[] = {
      {"a driver folder without drivers", {{"PLPLOT_DRV_DIR", noDrivers}}, {},
       "No device drivers found - please check the environment variable PLPLOT_DRV_DIR"},
      {"six open files at most", {}, {"sh", "-c", "ulimit -n 6 && exec \"$0\""},
       "the plotting library has no device \"xwin\" (its driver is missing or cannot be loaded)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TreesRun r(OnScreen{{}, {c.under, {}}}, c.env);
    ASSERT_NO_FATAL_FAILURE(r.expectWorkKept());
    EXPECT_EQ(r.failures(), (std::vector<std::string>(2, kFailed + c.reason))) << r.run.out;
    EXPECT_EQ(r.run.windowsAppeared, 0);
  }
  fs::remove_all(noDrivers);
}

TEST(DrawingChild, TheChildKeepsTheRunsSignalSettings) {
  const NoCoreFiles noCores;  // no core file in the run's folder from a child that a signal ends
  struct Case {
    const char* what;
    std::string ignored;  // at the start of the run
    const char* sent;     // to the child as it connects to the screen
    std::vector<std::string> failures;
  } cases[] = {
      // Under nohup: the hang-up passes the drawing by.
      {"SIGHUP ignored", "HUP", "SIGHUP", {}},
      // An ignored SIGCHLD would leave no end of the child to be told.
      {"SIGCHLD ignored", "CHLD", "SIGSEGV",
       std::vector<std::string>(2, kFailed + "ended by signal " + std::to_string(SIGSEGV) + " (" + strsignal(SIGSEGV) + ")")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // strace follows the drawing child.
    std::vector<std::string> under = underStrace(
        {"-f", "-o", "/dev/null", "-e", "trace=connect", "-e", std::string("inject=connect:signal=") + c.sent});
    for (const std::string& arg : {std::string("sh"), std::string("-c"), "trap '' " + c.ignored + " && exec \"$0\""})
      under.push_back(arg);
    TreesRun r(OnScreen{{}, {under, {}}});
    ASSERT_NO_FATAL_FAILURE(r.expectWorkKept());
    EXPECT_EQ(r.failures(), c.failures) << r.run.out;
    EXPECT_EQ(r.run.windowsAppeared, c.failures.empty() ? 2 : 0);
  }
}

TEST(DrawingChild, EachWayOfDismissingTheWindowIsToldApart) {
  struct Case {
    const char* what;
    Dismiss how;
    std::vector<std::string> failures;
  } cases[] = {
      {"Return", Dismiss::Return, {}},
      {"the close button", Dismiss::CloseButton, {}},
      {"Q", Dismiss::ShiftQ, {kFailed + "Q in the plot window closed it"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TreesRun r(OnScreen{{{1, c.how}}, {}});
    ASSERT_NO_FATAL_FAILURE(r.expectWorkKept());
    EXPECT_EQ(r.failures(), c.failures) << r.run.out;
    EXPECT_EQ(r.run.windowsAppeared, 2);
    EXPECT_EQ(r.run.windowsDismissed, 2);
  }
}

TEST(DrawingChild, EachDrawingIsOneChildWithOneConnectionToTheScreen) {
  const std::string log = freshDir("ringex-trace") + "/trace";
  TreesRun r(OnScreen{{}, {underStrace({"-f", "-o", log, "-e", "trace=clone,clone3,fork,vfork,connect"}), {}}});
  ASSERT_NO_FATAL_FAILURE(r.expectWorkKept());
  EXPECT_EQ(r.run.windowsAppeared, 2);
  int children = 0, connections = 0;
  for (const std::string& line : splitLines(readFile(log))) {
    const bool creates = line.find(" clone(") != std::string::npos || line.find(" clone3(") != std::string::npos ||
                         line.find(" fork(") != std::string::npos || line.find(" vfork(") != std::string::npos;
    if (creates && line.find("CLONE_THREAD") == std::string::npos && line.find("= -1") == std::string::npos)
      ++children;
    if (line.find(" connect(") != std::string::npos && line.find(".X11-unix") != std::string::npos &&
        line.ends_with("= 0"))
      ++connections;
  }
  EXPECT_EQ(children, 2);
  EXPECT_EQ(connections, 2);
  fs::remove_all(fs::path(log).parent_path());
}

RUN_FILE_TESTS(DrawingChild, ALostXConnectionEndsOnlyItsDrawing, aLostXConnection)

TEST(DrawingChild, TickSpacingsThatThePlottingLibraryRefuses) {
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
            typed(Steps{"huge.cdf"} + COMPACT_GUESS + Steps{"n"} +  // file name, layout, no spline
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

TEST(DrawingChild, TickSpacingsThatThePlottingLibraryRefusesOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  tickSpacingsOfATypedTop(publicSite());
}

RUN_FILE_TESTS(DrawingChild, DrawingsThatWouldNeverEndAreRefusedAndTheRunGoesOn, drawingsThatWouldNeverEnd)
