// The built binary on a terminal of its own, typed at as a user would: what
// standard error says at the end of the console input and at Ctrl-C stands on
// a line of its own and tells whether a corrected file was written.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/terminal.hpp"
#include "support/tucson_text.hpp"
#include "support/xscreen.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kData = measSeries("TREE01", 1900, 40, 150) + measSeries("TREE02", 1900, 40, 120);
const std::string kOlder = "an older corrected file\n";
const std::string kArrow = "==> ";

}  // namespace

TEST(Terminal, WhatStandardErrorSaysAtTheEndStandsOnALineOfItsOwn) {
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
