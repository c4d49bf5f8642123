// The child process that draws each plot, on the built binary and a virtual
// screen of the test's own: it reads nothing of the console, whatever the
// plotting library lacks; it keeps the run's signal settings; each way of
// dismissing its window is told apart; and each drawing is one child with one
// X connection.
#include <sys/resource.h>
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
#include "support/session.hpp"
#include "support/steps.hpp"
#include "support/tucson_text.hpp"
#include "support/xscreen.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kMenu = std::string(15, ' ') + "|************* plot options menu *************|";
const std::string kFailed = "             *** The drawing failed: ";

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
struct Drive {
  explicit Drive(OnScreen on, std::map<std::string, std::string> env = {}) {
    dir = freshDir();
    writeFile(dir + "/trees.rwl", kData);
    writeFile(dir + "/1905", kUsers);
    run = runSessionOnScreen(kScript, dir, std::move(env), 60, on);
    lines = splitLines(run.out);
  }
  ~Drive() { fs::remove_all(dir); }
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  // The failure lines, each followed by the menu.
  std::vector<std::string> failures() const {
    std::vector<std::string> found;
    for (int at = findPrefix(lines, kFailed); at >= 0; at = findPrefix(lines, kFailed, at + 1)) {
      found.push_back(lines[static_cast<std::size_t>(at)]);
      EXPECT_EQ(lines.at(static_cast<std::size_t>(at) + 3), kMenu);
    }
    return found;
  }

  void expectWorkKept() const {
    ASSERT_TRUE(screenUp(run));
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(run.out.ends_with(" HASTA LA BYE BYE, BABY!\n\n")) << run.out;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{".stdin", ".stdout", ".stderr", "trees.rwl", "trees.rwl_COR", "1905"}));
    EXPECT_EQ(readFile(dir + "/1905"), kUsers);
    const ReadBack back = readBack(dir + "/trees.rwl_COR");
    ASSERT_FALSE(back.end.has_value()) << back.transcript;
    ASSERT_EQ(back.ids.size(), 2u);
    EXPECT_EQ(back.last, (std::vector<int>{1938, 1939}));
  }

  static constexpr const char* kUsers = "a file of the user's\n";
  std::string dir;
  ScreenSession run;
  std::vector<std::string> lines;
};

// No core file in the run's folder from a child that a signal ends.
struct NoCores {
  NoCores() {
    getrlimit(RLIMIT_CORE, &old);
    rlimit none = old;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &none);
  }
  ~NoCores() { setrlimit(RLIMIT_CORE, &old); }
  rlimit old{};
};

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
    Drive r(OnScreen{{}, {c.under, {}}}, c.env);
    ASSERT_NO_FATAL_FAILURE(r.expectWorkKept());
    EXPECT_EQ(r.failures(), (std::vector<std::string>(2, kFailed + c.reason))) << r.run.out;
    EXPECT_EQ(r.run.windowsAppeared, 0);
  }
  fs::remove_all(noDrivers);
}

TEST(DrawingChild, TheChildKeepsTheRunsSignalSettings) {
  NoCores noCores;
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
    Drive r(OnScreen{{}, {under, {}}});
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
    Drive r(OnScreen{{{1, c.how}}, {}});
    ASSERT_NO_FATAL_FAILURE(r.expectWorkKept());
    EXPECT_EQ(r.failures(), c.failures) << r.run.out;
    EXPECT_EQ(r.run.windowsAppeared, 2);
    EXPECT_EQ(r.run.windowsDismissed, 2);
  }
}

TEST(DrawingChild, EachDrawingIsOneChildWithOneConnectionToTheScreen) {
  const std::string log = freshDir("ringex-trace") + "/trace";
  Drive r(OnScreen{{}, {underStrace({"-f", "-o", log, "-e", "trace=clone,clone3,fork,vfork,connect"}), {}}});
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
