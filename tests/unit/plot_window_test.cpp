// Drawings on PLplot's real X window device, on a virtual screen of the test's own.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "plot/plot.hpp"
#include "plot/plotlib.hpp"
#include "support/plot_fixture.hpp"
#include "support/scripted.hpp"
#include "support/session.hpp"
#include "support/steps.hpp"
#include "support/xscreen.hpp"

using namespace testing_support;

namespace {

// The first line of the file that starts with `prefix`, or "".
std::string fileLine(const std::string& text, const std::string& prefix) {
  for (const auto& line : splitLines(text))
    if (line.rfind(prefix, 0) == 0) return line;
  return {};
}

}  // namespace

TEST(PlotWindow, ScreenPagesAreDismissedAndTheSaveWritesPostScript) {
  XScreen screen;
  ASSERT_TRUE(screenUp(screen));
  screen.useInThisProcess();
  ringex::SETPLIB();

  const std::string dir = freshDir("ringex-plot");
  // The two series give the drawing data. The file name they are written under also fixes the name
  // of the save.
  fillPlotBlocks({{"ABC01", 1950, {1.0f, 1.5f, 2.3f, 0.5f, 1.2f, 1.1f}}, {"ABC02", 1952, {0.8f, 1.1f, -9.99f, 0.9f, 1.4f}}},
                 1950, 1956, dir + "/data.rwl");
  const std::string file = dir + "/data.rwl_DATA.PLTS";
  // The old content lets the test see that the save replaced it, since the file must then start as
  // PostScript.
  writeFile(file, "an older file of that name\n");

  std::string shown;
  {
    // Scoping the console takes the transcript before screen.finish counts the windows.
    ScriptedConsole console("s\n0\nc\n", true);
    ringex::PLOTSR();
    shown = console.transcript();
  }
  screen.finish();
  EXPECT_FALSE(screen.timedOut());
  EXPECT_EQ(screen.windowsAppeared(), 2);  // the first drawing and the replot; the save opens none
  EXPECT_EQ(screen.windowsDismissed(), 2);
  ASSERT_EQ(screen.windowSizes().size(), 2u);
  // Every window opened, the replot's included, has the same 720 by 540 size.
  for (const auto& [w, h] : screen.windowSizes()) {
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 540);
  }

  const auto lines = splitLines(shown);
  const std::string prompt = std::string(15, ' ') + " enter option number > ";
  // Each search starts after the previous hit, so the answers must appear in the order s, 0, c.
  int at = findLine(lines, prompt + "s");
  ASSERT_GE(at, 0) << shown;
  at = findLine(lines, prompt + "0", at + 1);
  ASSERT_GE(at, 0) << shown;
  EXPECT_GE(findLine(lines, prompt + "c", at + 1), 0) << shown;
  EXPECT_EQ(shown.find("Unknown"), std::string::npos);

  const std::string ps = readFile(file);
  EXPECT_EQ(ps.rfind("%!PS-Adobe", 0), 0u);
  EXPECT_NE(fileLine(ps, "%%BoundingBox: "), "");
  // One page with a matching trailer count: the save wrote a single whole page.
  EXPECT_EQ(fileLine(ps, "%%Page: "), "%%Page: 1 1");
  EXPECT_NE(ps.find("%%Trailer\n%%Pages: 1\n"), std::string::npos);
  EXPECT_NE(ps.find("%%EOF"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(PlotWindow, BinaryRunsOnTheScreen) {
  ScreenSession s = runSessionOnScreen(typed({"/",   // the end
                                              ""}));  // Return after the farewell
  ASSERT_TRUE(screenUp(s));
  EXPECT_FALSE(s.timedOut);
  EXPECT_EQ(s.status, 0);
  EXPECT_NE(s.out.find(" HASTA LA BYE BYE, BABY!"), std::string::npos) << s.out;
  EXPECT_EQ(s.windowsAppeared, 0);
}

TEST(PlotLibrary, AFatalEndInsideTheLibraryEndsOnlyThatDrawing) {
  // Without a screen only the saves draw. Each typed setting makes the library
  // give up on the tick spacing; the reset that follows saves a whole page.
  const ProcessDisplay noScreen("");
  ringex::SETPLIB();
  const std::string dir = freshDir("ringex-plot");
  fillPlotBlocks({{"ABC01", 1950, {1.0f, 1.5f, 2.3f, 0.5f, 1.2f, 1.1f}}}, 1950, 1955, dir + "/data.rwl");
  const std::string file = dir + "/data.rwl_DATA.PLTS";
  // Each pair sets one value that makes pldtik give up: y max 100000, x or y tick 0.00001, or y
  // min -1e5. Then the script saves, resets with 99, saves again and quits.
  for (const char* typed : {"16\n100000\n", "8\n0.00001\n", "10\n0.00001\n", "17\n-1e5\n"}) {
    SCOPED_TRACE(typed);
    // Removing the file makes the PostScript checked below come from this round's second save.
    std::filesystem::remove(file);
    ScriptedConsole console(std::string(typed) + "s\n99\ns\nc\n", true);
    ringex::PLOTSR();
    const std::string shown = console.transcript();
    // The failure is reported once, directly after the first save's prompt, and the menu comes
    // back after it.
    EXPECT_EQ(countOf(shown, " enter option number > s\n\n"
                             "             *** The drawing failed: pldtik: magnitude of specified tick spacing is much "
                             "too small\n\n\n" +
                                 std::string(15, ' ') + "|*"),
              1)
        << shown;
    EXPECT_EQ(countOf(shown, "*** The drawing failed"), 1);
    const std::string ps = readFile(file);
    EXPECT_EQ(ps.rfind("%!PS-Adobe", 0), 0u);
    EXPECT_NE(ps.find("%%EOF"), std::string::npos);
  }
  std::filesystem::remove_all(dir);
}

TEST(PlotLibrary, WhateverEndsTheLibrarysProcessIsReportedAndTheNextStreamDraws) {
  ringex::SETPLIB();
  ringex::PlotLib& pl = ringex::plotLib();
  const std::string dir = freshDir("ringex-plot");
  const std::string file = dir + "/page.ps";
  // A page in PostScript; what the end of its stream reports.
  auto page = [&] {
    pl.sfnam(file);
    pl.sdev("psc");
    pl.init();
    pl.adv(0);
    pl.vpor(0.12, 0.95, 0.25, 0.90);
    pl.wind(1900, 2000, 0, 2.5);
    pl.axes(1900, 0, "abinst", 10, 10, "abinstv", 0.5, 4);
    return pl.end();
  };

  // A display that refuses the library after the screen check has passed.
  std::string refused;
  {
    // A display name whose use this test expects to be refused by connection; the end of the
    // stream reports that refusal as text.
    const ProcessDisplay nobody(":65000");
    pl.sdev("win3");
    pl.init();
    refused = pl.end();
  }
  EXPECT_EQ(refused, "Can't open display");

  // A signal: the page is larger than the file size limit (and leaves no core).
  rlimit oldSize{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldSize), 0);
  rlimit small = oldSize;
  // With the file size limit at 1000 bytes, the page's writes raise SIGXFSZ, whose default action
  // ends the process. NoCoreFiles keeps that end from leaving a core file.
  small.rlim_cur = 1000;
  std::string signalled;
  {
    const NoCoreFiles noCores;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    signalled = page();
    // The limit is restored at once, so later writes in this test are not cut.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &oldSize), 0);
  }
  EXPECT_EQ(signalled, "ended by signal " + std::to_string(SIGXFSZ) + " (" + strsignal(SIGXFSZ) + ")");

  // Without the signal the writes fail (as on a full disk), which the library does not look at.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string cut = page();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &oldSize), 0);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(cut, std::string("the plot file was not written whole: ") + std::strerror(EFBIG));

  // With the limit and handler back, the same page draws whole, so a failed stream does not spoil
  // the next one.
  EXPECT_EQ(page(), "");
  EXPECT_NE(readFile(file).find("%%EOF"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(PlotLibrary, ArgumentsThatWouldKeepTheLibraryDrawingForEverAreRefused) {
  ringex::SETPLIB();
  ringex::PlotLib& pl = ringex::plotLib();
  const std::string dir = freshDir("ringex-plot");
  const std::string file = dir + "/page.ps";
  const double inf = std::numeric_limits<double>::infinity();
  auto page = [&](double xmax, int nxsub) {
    std::filesystem::remove(file);
    pl.sfnam(file);
    pl.sdev("psc");
    pl.init();
    pl.adv(0);
    pl.wind(1900, xmax, 0, 2.5);
    pl.axes(1900, 0, "abinst", 10, nxsub, "abinstv", 0.5, 4);
    return pl.end();
  };
  // An infinite axis end is refused with the range in the message.
  EXPECT_EQ(page(inf, 10), "an axis end is no finite number (x 1900 to inf, y 0 to 2.5)");
  EXPECT_EQ(page(2000, 100000000), "the x axis would carry more than 10000000 tick marks");
  // No file exists after the refusal, so the check comes before the stream writes anything.
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(page(2000, -100000000), "the x axis would carry more than 10000000 tick marks");
  EXPECT_EQ(page(2000, 100000), "");  // 1.1 million ticks: drawn
  EXPECT_NE(readFile(file).find("%%EOF"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(PlotLibrary, ADrawingThatRunsOnIsEndedButTheWaitForTheUserIsNot) {
  const auto start = std::chrono::steady_clock::now();
  // The first drawing never ends and is stopped after its 1 second. The 10-second bound shows the
  // test did not wait on it.
  EXPECT_EQ(ringex::drawApart([] { for (;;) pause(); }, [] {}, 1), "it did not end within 1 seconds");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // A wait of 2 seconds in the second function, past the 1-second limit, is no failure.
  EXPECT_EQ(ringex::drawApart([] {}, [] { sleep(2); }, 1), "");
  // The test survives std::exit(3), so the functions run outside the test's own process, and the
  // exit status is reported.
  EXPECT_EQ(ringex::drawApart([] {}, [] { std::exit(3); }, 1), "the plotting library ended its process with status 3");
}

TEST(PlotLibrary, TimeTheRunStandsStoppedDoesNotCountAgainstTheDrawing) {
  // The drawing stops the run for two seconds, as Ctrl-Z stops it, and then
  // draws for a fraction of one: it keeps within its second.
  const pid_t run = getpid();
  const auto drawing = [run] {
    kill(run, SIGSTOP);
    usleep(2000000);
    kill(run, SIGCONT);
    usleep(300000);
  };
  // The drawing took about 2.3 seconds of wall time against a 1-second limit, yet it passes, so
  // only the time the run was not stopped counts.
  EXPECT_EQ(ringex::drawApart(drawing, [] {}, 1), "");
}

TEST(PlotLibrary, AScreenThatDoesNotAnswerFailsTheDrawingInTime) {
  // A display whose socket takes the connection and never answers it.
  const std::string number = "64998", path = "/tmp/.X11-unix/X" + number;
  std::filesystem::create_directories("/tmp/.X11-unix");
  std::filesystem::remove(path);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // addr was zeroed, and copying at most one less than the buffer keeps a terminating NUL.
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
  // The kernel completes connections into the listen backlog of 4 even though accept is never
  // called, so the client connects and then waits for an answer that never comes.
  ASSERT_EQ(listen(fd, 4), 0);
  const ProcessDisplay silent(":" + number);
  const auto start = std::chrono::steady_clock::now();
  ringex::PlotLib& pl = ringex::plotLib();
  pl.sdev("win3");
  pl.init();
  // The window open is given up after 5 seconds, and the 30-second bound checks that the whole
  // call returns soon after.
  EXPECT_EQ(pl.end(), "the plot window did not open within 5 seconds");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  close(fd);
  std::filesystem::remove(path);
}

TEST(PlotLibrary, FontDirectoryReplacesTheUsersSetting) {
  // The third argument to setenv overwrites any value, so this stands for a user's own setting
  // that SETPLIB must replace.
  setenv("PLPLOT_LIB", "/somewhere/else", 1);
  ringex::SETPLIB();
  ASSERT_NE(std::getenv("PLPLOT_LIB"), nullptr);
  EXPECT_STREQ(std::getenv("PLPLOT_LIB"), RINGEX_PLPLOT_FONT_DIR);
  // The font file checked is one the library looks for in that directory.
  EXPECT_TRUE(std::filesystem::exists(std::string(RINGEX_PLPLOT_FONT_DIR) + "/plxtnd5.fnt"));
}
