// PLOPTS, the editor of the plot options: the defaults of a reset, the prompts
// that show the current value, and answers stored as typed, asked again or
// ending the run.
#include <gtest/gtest.h>

#include <string>

#include "platform/runend.hpp"
#include "plot/plot.hpp"
#include "support/scripted.hpp"
#include "support/session.hpp"

using ringex::PlotSettings;
using testing_support::ScriptedConsole;
using testing_support::splitLines;

namespace {

// Thirteen blanks: the left margin that the expected transcripts show before each prompt and table
// line.
const std::string IN(13, ' ');

// Settings after a reset with the ticks and ranges of a plot of 1900 to 1990
// whose largest value is 2.3.
PlotSettings defaults() {
  PlotSettings s;
  // Option 99 is the reset. It reads no answer, and it sets colours, styles and sub-tick counts
  // but leaves tick spacings and ranges.
  s.IOPT = 99;
  // The members are passed in the order PLOPTS takes them, XMAX before XMIN and YMAX before YMIN.
  ringex::PLOPTS(s.DEV, s.IOPT, s.BGR, s.BGG, s.BGB, s.LSTY, s.LCOL, s.ITXCOL, s.IFRCOL, s.NXSUB, s.NYSUB,
                 s.NZSUB, s.XTICK, s.YTICK, s.ZTICK, s.XMAX, s.XMIN, s.YMAX, s.YMIN);
  s.XMIN = 1900;
  s.XMAX = 1990;
  s.YMIN = 0;
  s.YMAX = 2.3f;
  // AXTICS both picks the tick spacing and widens the range to whole ticks. With y from 0 to 2.3
  // the expected dump shows a y tick of 0.5 with 4 subdivisions and YMAX raised to 2.5. The x
  // range from 1900 to 1990 gets ticks of 20 with 5 subdivisions.
  ringex::AXTICS(s.XMIN, s.XMAX, s.YMIN, s.YMAX, s.ZMIN, s.ZMAX, s.NXSUB, s.NYSUB, s.NZSUB, s.XTICK, s.YTICK,
                 s.ZTICK);
  return s;
}

// Runs one option of the editor on `s` with the typed lines; returns what it showed.
std::string edit(PlotSettings& s, int option, const std::string& typed) {
  // The console lives only inside this call, so each edit has its own script and its own
  // transcript.
  ScriptedConsole console(typed);
  s.IOPT = option;
  ringex::PLOPTS(s.DEV, s.IOPT, s.BGR, s.BGG, s.BGB, s.LSTY, s.LCOL, s.ITXCOL, s.IFRCOL, s.NXSUB, s.NYSUB,
                 s.NZSUB, s.XTICK, s.YTICK, s.ZTICK, s.XMAX, s.XMIN, s.YMAX, s.YMIN);
  return console.transcript();
}

// Every value of the settings in one comparable text.
std::string dump(const PlotSettings& s) {
  char b[400];
  // The groups are parted by | so that a test can look for one group with find. DEV shows as
  // stored, padded to 8 columns in the expected texts ("win3    "). LCOL and LSTY are indexed from
  // 1.
  std::snprintf(b, sizeof b, "%s|%d %d %d|fr %d tx %d|col %d %d|sty %d %d|x %g %d|y %g %d|z %g %d|%g %g %g %g",
                s.DEV.str().c_str(), s.BGR, s.BGG, s.BGB, s.IFRCOL, s.ITXCOL, s.LCOL(1), s.LCOL(2), s.LSTY(1),
                s.LSTY(2), s.XTICK, s.NXSUB, s.YTICK, s.NYSUB, s.ZTICK, s.NZSUB, s.XMIN, s.XMAX, s.YMIN, s.YMAX);
  return b;
}

// The table is compared byte for byte, the blank after "pink(5)" included, so any change in the
// editor's wording must be made here as well.
const std::string COLOUR_TABLE = "\n" + IN + "color table " + std::string(46, '_') + "\n" + IN +
                                 "white(0) red(1)  yellow(2)  green(3)  aquamarine(4) pink(5) \n" + IN +
                                 "wheat(6)  grey(7)  browm(8)  blue(9)  blueviolet(10)\n" + IN +
                                 "cyan(11)  turquoise(12)  magenta(13)  salmon(14)  black(15)\n" + IN +
                                 std::string(59, '_') + "\n\n";

}  // namespace

TEST(PlotEditor, ResetGivesTheDefaultsAndLeavesTicksAndRanges) {
  PlotSettings s = defaults();
  EXPECT_EQ(dump(s), "win3    |254 254 254|fr 15 tx 15|col 15 1|sty 1 2|x 20 5|y 0.5 4|z 0.5 4|1900 1990 0 2.5");
  s.DEV = "psc";
  s.BGR = 3, s.IFRCOL = 4, s.ITXCOL = 5, s.LCOL(1) = 6, s.LCOL(2) = 7, s.LSTY(1) = 8, s.LSTY(2) = 9;
  s.XTICK = 1, s.NXSUB = 2, s.XMAX = 1950, s.YMIN = -1;
  // The reset reads nothing, so the scripted line is left unread and the transcript is empty. In
  // the dump after it, the tick, subdivision and range edits survive (x 1 2, 1950, -1), while
  // every colour, style and the device go back to their defaults.
  EXPECT_EQ(edit(s, 99, "not read\n"), "");
  EXPECT_EQ(dump(s), "win3    |254 254 254|fr 15 tx 15|col 15 1|sty 1 2|x 1 2|y 0.5 4|z 0.5 4|1900 1950 -1 2.5");
}

TEST(PlotEditor, ColourPromptsShowTheColourTable) {
  PlotSettings s = defaults();
  EXPECT_EQ(edit(s, 2, "9\n"), COLOUR_TABLE + IN + "select new frame color [0-15] : ");
  // The text colour prompt alone has an extra empty line before it, and options 6 and 7 show no
  // table at all.
  EXPECT_EQ(edit(s, 3, "11\n"), COLOUR_TABLE + "\n" + IN + "select new text color: [0-15] : ");
  EXPECT_EQ(edit(s, 4, "3\n"), COLOUR_TABLE + IN + "select new line color: [0-15] : ");
  EXPECT_EQ(edit(s, 5, "13\n"), COLOUR_TABLE + IN + "select new curve color: [0-15] : ");
  EXPECT_EQ(edit(s, 6, "4\n"), "\n" + IN + "select new line style: [0-8] : ");
  EXPECT_EQ(edit(s, 7, "5\n"), "\n" + IN + "select new curve width: [0-8]  : ");
  // Each option changed only its own member: frame 9, text 11, LCOL(1) 3, LCOL(2) 13, LSTY(1) 4,
  // LSTY(2) 5.
  EXPECT_EQ(dump(s), "win3    |254 254 254|fr 9 tx 11|col 3 13|sty 4 5|x 20 5|y 0.5 4|z 0.5 4|1900 1990 0 2.5");
}

TEST(PlotEditor, BackgroundChoices) {
  const std::string table = "\n" + IN + "color table (background only) " + std::string(28, '_') + "\n" + IN +
                            "black(0) white(1)  user defined (2)\n" + IN + std::string(59, '_') + "\n\n\n" + IN +
                            "select new background color [0/1/2] : ";
  struct Case {
    int r0, g0, b0;
    const char* typed;
    std::string shown;
    int r, g, b;
  } cases[] = {
      {254, 254, 254, "0\n", table, 0, 0, 0},
      {0, 0, 0, "1\n", table, 254, 254, 254},
      {1, 2, 3, "3\n", table, 1, 2, 3},
      {1, 2, 3, "-1\n", table, 1, 2, 3},
      {1, 2, 3, "2\n300\n0\n0\n",
       table + IN + "enter red value [0-255] > " + IN + "enter green value [0-255] > " + IN +
           "enter blue value [0-255] > ",
       300, 0, 0},
  };
  for (const auto& c : cases) {
    PlotSettings s = defaults();
    s.BGR = c.r0, s.BGG = c.g0, s.BGB = c.b0;
    EXPECT_EQ(edit(s, 1, c.typed), c.shown) << c.typed;
    EXPECT_EQ(s.BGR, c.r) << c.typed;
    EXPECT_EQ(s.BGG, c.g) << c.typed;
    EXPECT_EQ(s.BGB, c.b) << c.typed;
  }
}

TEST(PlotEditor, CurrentValueThenTheNewOne) {
  struct Case {
    int option;
    std::string shown;  // the line with the current value
  } cases[] = {
      {8, "change x axis major tics from:    20."},  {9, "change x axis minor tics from:    5"},
      {10, "change y axis major tics from:     0."}, {11, "change y axis minor tics from:    4"},
      {12, "change z axis major tics from:     0."}, {13, "change z axis minor tics from:    4"},
      {14, "change x axis max value from: 1990.000"}, {15, "change x axis min value from: 1900.000"},
      {16, "change y axis max value from:    2.500"}, {17, "change y axis min value from:    0.000"},
  };
  for (const auto& c : cases) {
    PlotSettings s = defaults();
    EXPECT_EQ(edit(s, c.option, "1\n"), "\n" + IN + c.shown + "\n" + IN + "to > ") << c.option;
  }
  PlotSettings s = defaults();
  s.XMAX = -1234.5f;
  // -1234.5 with three decimals needs 9 columns, so the 8-column field shows asterisks.
  EXPECT_EQ(splitLines(edit(s, 14, "1\n"))[1], IN + "change x axis max value from: ********");
}

TEST(PlotEditor, AnswersAreStoredAsTyped) {
  struct Case {
    int option;
    const char* typed;
    const char* settings;
  } cases[] = {
      {4, "\n", "col 0 1|sty 1 2"},         {5, "12345\n", "col 15 1234|sty 1 2"},
      {5, " 1 2 \n", "col 15 12|sty 1 2"},  {6, "0\n", "col 15 1|sty 0 2"},
      {7, "-3\n", "col 15 1|sty 1 -3"},     {8, "25 30\n", "x 25 5"},
      {9, "\n\n7\n", "x 20 7"},             {10, "0.25\n", "y 0.25 4"},
      {11, "\n", "y 0.5 0"},                {12, "3e1\n", "z 30 4"},
      {13, "12345\n", "z 0.5 1234"},        {14, "1900.5\n", "1900 1900.5 0 2.5"},
      {15, "  -50, 1\n", "-50 1990 0 2.5"}, {16, "\n4\n", "1900 1990 0 4"},
      {17, "2000\n", "1900 1990 2000 2.5"}, {2, "-4\n", "fr -4 tx 15"},
      {3, "16\n", "fr 15 tx 16"},
  };
  for (const auto& c : cases) {
    PlotSettings s = defaults();
    edit(s, c.option, c.typed);
    EXPECT_NE(dump(s).find(c.settings), std::string::npos) << c.option << " " << c.typed << " -> " << dump(s);
  }
}

TEST(PlotEditor, UnreadableAnswerAsksAgain) {
  struct Case {
    int option;
    const char* typed;
    const char* prompt;
    int prompts;
    const char* settings;
  } cases[] = {
      {2, "abc\n2.5\n7\n", "select new frame color [0-15] : ", 3, "fr 7 tx 15"},
      {4, "x\n5\n", "select new line color: [0-15] : ", 2, "col 5 1"},
      {6, "1a\n3\n", "select new line style: [0-8] : ", 2, "sty 3 2"},
      {8, "ten\n\n30\n", "to > ", 2, "x 30 5"},
      {11, "--\n6\n", "to > ", 2, "y 0.5 6"},
      {16, "high\n5\n", "to > ", 2, "1900 1990 0 5"},
      // Past single precision: an infinite axis end keeps the library drawing for ever.
      {14, "1e39\n-1e999\n3e38\n", "to > ", 3, "1900 3e+38 0 2.5"},
      {10, "1e400\n2\n", "to > ", 2, "y 2 4"},
      {1, "white\n0\n", "select new background color [0/1/2] : ", 2, "|0 0 0|"},
      {1, "2\n10\ngreen\n20\n30\n", "enter green value [0-255] > ", 2, "|10 20 30|"},
  };
  for (const auto& c : cases) {
    PlotSettings s = defaults();
    const std::string shown = edit(s, c.option, c.typed);
    int prompts = 0;
    for (std::size_t at = shown.find(IN + c.prompt); at != std::string::npos; at = shown.find(IN + c.prompt, at + 1))
      ++prompts;
    EXPECT_EQ(prompts, c.prompts) << c.option << " " << c.typed;
    EXPECT_NE(dump(s).find(c.settings), std::string::npos) << c.option << " " << c.typed << " -> " << dump(s);
  }
}

TEST(PlotEditor, EndOfInputEndsTheRun) {
  struct Case {
    int option;
    const char* typed;
  } cases[] = {{1, "\n\n"}, {1, "2\n5\n"}, {2, ""}, {4, ""}, {8, "\n"}, {9, "x\n"}, {11, "z\n"}};
  for (const auto& c : cases) {
    PlotSettings s = defaults();
    try {
      edit(s, c.option, c.typed);
      ADD_FAILURE() << c.option << " returned";
    } catch (const platform::RunEnd& end) {
      EXPECT_EQ(end.status, platform::INPUT_ENDED);
      // The end carries INPUT_ENDED and asks for no final Return.
      EXPECT_FALSE(end.waitForReturn);
    }
  }
}
