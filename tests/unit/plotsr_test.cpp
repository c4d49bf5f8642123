// PLOTSR: the library calls of a drawing (curves cut to the window, clip
// entries, the legend) and the plot options menu around it (continue, option
// numbers, replot and reset, save, the end of input); and LJUST.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "examine/examine.hpp"
#include "platform/runend.hpp"
#include "platform/textunit.hpp"
#include "plot/plot.hpp"
#include "series/blocks.hpp"
#include "support/plot_fixture.hpp"
#include "support/plot_recorder.hpp"
#include "support/scripted.hpp"
#include "support/session.hpp"

using testing_support::fillPlotBlocks;
using testing_support::PickedSeries;
using testing_support::PlotRecorder;
using testing_support::ScriptedConsole;
using Calls = std::vector<std::string>;

namespace {

// Thirteen blanks: the indent that PLOTSR's prompts and messages carry in the transcript, so
// expected texts are built from it rather than typed out.
const std::string IN(13, ' ');

// Two series that overlap from 1952 to 1954; the second holds -9.99 at 1954, and the drawing table
// shows plline receiving that value unchanged.
const std::vector<PickedSeries> TWO = {
    {"ABC01", 1950, {1.0f, 1.5f, 2.3f, 0.5f, 1.2f}},
    {"ABC02", 1952, {0.8f, 1.1f, -9.99f, 0.9f, 1.4f}},
};

// Runs PLOTSR on the blocks as they stand with the typed lines; returns the transcript.
std::string plot(const std::string& typed) {
  // PLOTSR reads its answers through this console, and the transcript holds everything it showed,
  // prompts included.
  ScriptedConsole console(typed);
  ringex::PLOTSR();
  return console.transcript();
}

// The message for an unrecognised answer echoes only its first two characters, padded with a blank
// when one was typed: "continue" echoes "co", and "x" echoes "x ".
std::string unknown(const std::string& two) { return "\n" + IN + "Unknown option " + two + " re-enter a valid request\n"; }

// Builds n series named S01, S02 … S10 …, each starting in 1950 with two values, so the legend
// tests can vary only the count.
std::vector<PickedSeries> manySeries(int n) {
  std::vector<PickedSeries> s;
  for (int i = 1; i <= n; ++i) s.push_back({"S" + std::string(i < 10 ? "0" : "") + std::to_string(i), 1950, {1, 2}});
  return s;
}

}  // namespace

// A single "c" at the menu gives exactly one drawing: the screen device and colours, the viewport
// and the window over the span, the axes and labels, then the style, colour, width and line for
// each curve, then the legend and plend.
TEST(PlotDrawing, CallsFollowTheDrawingTable) {
  fillPlotBlocks(TWO, 1950, 1956);
  PlotRecorder rec;
  const std::string shown = plot("c\n");
  const Calls expected = {
      "plsdev \"win3\"",
      "plscol0 0 255 255 255",
      "plscol0 15 0 0 0",
      "plscolbg 254 254 254",
      "plinit",
      "plfontld 1",
      "plfont 1",
      "plssub 1 1",
      "pladv 0",
      "plvpor 0.12 0.95 0.25 0.9",
      "plwind 1950 1956 0 2.5",
      "plcol0 15",
      "plaxes 1950 0 \"abinst\" 10 10 \"abinstv\" 0.5 4",
      "plcol0 15",
      "pllab \"YEARS\" \"MILLIMETERS\" \"data.rwl DATA FILE\"",
      "pllsty 1",
      "plcol0 1",
      "plwidth 2",
      "plline 5 1950,1 1951,1.5 1952,2.3 1953,0.5 1954,1.2",
      "plcol0 15",
      "pllsty 1",
      "plwidth 1",
      "plline 5 1952,0.8 1953,1.1 1954,-9.99 1955,0.9 1956,1.4",
      "plschr 0 0.7",
      "plcol0 1",
      "plmtex \"b\" 8 0 0 \"ABC01\"",
      "plcol0 15",
      "plmtex \"b\" 8 0.175 0 \"ABC02\"",
      "plend",
  };
  // The first series is drawn in colour 1 at width 2, and every other series in colour 15 at width
  // 1; its legend entry repeats that colour.
  EXPECT_EQ(rec.calls, expected);

  // After the drawing, the menu is shown once with its prompt; "c" ends the call without writing
  // anything more.
  const std::string m(15, ' ');
  const std::string menu = "\n\n" + m + "|************* plot options menu *************|\n" + m +
                           "| replot            [0]  minor ticks  y  [11] |\n" + m +
                           "| background color  [1]  major ticks  z  [12] |\n" + m +
                           "| frame color       [2]  minor ticks  z  [13] |\n" + m +
                           "| text color        [3]  max. x          [14] |\n" + m +
                           "| line color        [4]  min. x          [15] |\n" + m +
                           "| curve  color      [5]  max. y          [16] |\n" + m +
                           "| curve style       [6]  min. y          [17] |\n" + m +
                           "| curve width       [7]                  [  ] |\n" + m +
                           "| major ticks  x    [8]                  [  ] |\n" + m +
                           "| minor ticks  x    [9]                  [  ] |\n" + m +
                           "| major ticks  y   [10]                  [  ] |\n" + m +
                           "|                                             |\n" + m +
                           "|           reset plot options  [99]          |\n" + m +
                           "|---------------------------------------------|\n" + m +
                           "|          [s]ave plot   <[c]ontinue>         |\n" + m +
                           "|_____________________________________________|\n\n" + m + " enter option number > ";
  EXPECT_EQ(shown, menu);

  // The labels and title stay in the plot block after the call, padded to their field widths, and
  // the save name is the data file name followed by "_DATA.PLTS".
  const ringex::PlotBlock& p = ringex::plotBlock();
  EXPECT_EQ(p.XLABEL.str(), ringex::Field<60>("YEARS").str());
  EXPECT_EQ(p.YLABEL.str(), ringex::Field<60>("MILLIMETERS").str());
  EXPECT_EQ(p.PTITLE.str(), ringex::Field<80>("data.rwl DATA FILE").str());
  EXPECT_EQ(p.PLTFILE.trimmed(), "data.rwl_DATA.PLTS");
}

// Legend entries go six to a row at offsets 0 to 0.875 in steps of 0.175, and each new row sits
// 1.5 lower, so the 7th entry starts row 9.5 and the 13th starts row 11.
TEST(PlotDrawing, LegendStandsSixToARow) {
  struct Case {
    int n;
    Calls texts;
  } cases[] = {
      {1, {"plmtex \"b\" 8 0 0 \"S01\""}},
      {7,
       {"plmtex \"b\" 8 0 0 \"S01\"", "plmtex \"b\" 8 0.175 0 \"S02\"", "plmtex \"b\" 8 0.35 0 \"S03\"",
        "plmtex \"b\" 8 0.525 0 \"S04\"", "plmtex \"b\" 8 0.7 0 \"S05\"", "plmtex \"b\" 8 0.875 0 \"S06\"",
        "plmtex \"b\" 9.5 0 0 \"S07\""}},
      {13,
       {"plmtex \"b\" 8 0 0 \"S01\"", "plmtex \"b\" 8 0.175 0 \"S02\"", "plmtex \"b\" 8 0.35 0 \"S03\"",
        "plmtex \"b\" 8 0.525 0 \"S04\"", "plmtex \"b\" 8 0.7 0 \"S05\"", "plmtex \"b\" 8 0.875 0 \"S06\"",
        "plmtex \"b\" 9.5 0 0 \"S07\"", "plmtex \"b\" 9.5 0.175 0 \"S08\"", "plmtex \"b\" 9.5 0.35 0 \"S09\"",
        "plmtex \"b\" 9.5 0.525 0 \"S10\"", "plmtex \"b\" 9.5 0.7 0 \"S11\"", "plmtex \"b\" 9.5 0.875 0 \"S12\"",
        "plmtex \"b\" 11 0 0 \"S13\""}},
  };
  for (const auto& c : cases) {
    fillPlotBlocks(manySeries(c.n), 1950, 1951);
    PlotRecorder rec;
    plot("c\n");
    EXPECT_EQ(rec.only("plmtex"), c.texts) << c.n;
    // Both values of every series fall inside 1950..1951, so each series draws exactly one line.
    EXPECT_EQ(rec.only("plline").size(), static_cast<std::size_t>(c.n));
    // The first identifier in the first series' colour, the rest in the others'.
    const Calls& k = rec.calls;
    // The call just before the first identifier sets colour 1 and the call just after sets 15, so
    // only that entry takes the first series' colour.
    const auto first = std::find(k.begin(), k.end(), c.texts[0]);
    ASSERT_NE(first, k.end());
    EXPECT_EQ(*(first - 1), "plcol0 1");
    EXPECT_EQ(*(first + 1), "plcol0 15");
  }
}

// With NCURVE set to 0 after filling, no curve is drawn, yet the legend still writes the first
// identifier.
TEST(PlotDrawing, LegendIsWrittenWithoutCurves) {
  fillPlotBlocks(TWO, 1950, 1956);
  ringex::plotBlock().NCURVE = 0;
  PlotRecorder rec;
  plot("c\n");
  EXPECT_TRUE(rec.only("plline").empty());
  EXPECT_EQ(rec.only("plmtex"), Calls{"plmtex \"b\" 8 0 0 \"ABC01\""});
}

TEST(PlotDrawing, WindowCutsCurvesAndEmptyEntriesDrawNothing) {
  // The second series lies wholly before the window: it keeps its style calls
  // and its identifier, but no line.
  fillPlotBlocks({{"A", 1950, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {"C", 1900, {1, 1, 1}}, {"B", 1953, {11, 12, 13, 14, 15, 16, 17, 18}}},
                 1955, 1957);
  // In the 1955..1957 window, A, which starts in 1950, shows its values 6 to 8, and B, which
  // starts in 1953, shows 13 to 15; the y range of the window is 6 to 15.
  PlotRecorder rec;
  plot("c\n");
  EXPECT_EQ(rec.only("plline"), (Calls{"plline 3 1955,6 1956,7 1957,8", "plline 3 1955,13 1956,14 1957,15"}));
  // All three series still issue their style and width calls, including C, which draws no line.
  EXPECT_EQ(rec.only("pllsty"), (Calls{"pllsty 1", "pllsty 1", "pllsty 1"}));
  EXPECT_EQ(rec.only("plwidth"), (Calls{"plwidth 2", "plwidth 1", "plwidth 1"}));
  EXPECT_EQ(rec.only("plmtex").size(), 3u);
  EXPECT_EQ(rec.only("plwind"), Calls{"plwind 1955 1957 6 15"});
}

TEST(PlotDrawing, SeriesThatFailTheWindowTestTakeNoClipEntry) {
  // One-year window on the one-year series' own year: it fails the test, so
  // the series after it takes the entry that follows.
  fillPlotBlocks({{"A", 1950, {1, 2, 3, 4, 5, 6, 7}}, {"X", 1955, {99}}, {"B", 1954, {31, 32, 33}}, {"C", 1954, {41, 42}}},
                 1955, 1955);
  // Only three of the four series count as curves, so C is never drawn.
  ASSERT_EQ(ringex::plotBlock().NCURVE, 3);
  PlotRecorder rec;
  plot("c\n");
  // X fails the window test and takes no clip entry, so B draws its 1955 value from the entry that
  // follows A's.
  EXPECT_EQ(rec.only("plline"), (Calls{"plline 1 1955,6", "plline 1 1955,32"}));
  EXPECT_EQ(rec.only("plmtex"),
            (Calls{"plmtex \"b\" 8 0 0 \"A\"", "plmtex \"b\" 8 0.175 0 \"X\"", "plmtex \"b\" 8 0.35 0 \"B\""}));
}

// A blank line, spaces, or a first character of c, C, y or Y, followed by a blank or by nothing,
// each end the menu after one drawing without throwing.
TEST(PlotMenu, ContinueAnswersReturnAndOthersAreUnknown) {
  fillPlotBlocks(TWO, 1950, 1956);
  for (const char* answer : {"c", "C", "y", "Y", "", "   ", "c and more"}) {
    PlotRecorder rec;
    EXPECT_NO_THROW(plot(std::string(answer) + "\n")) << '"' << answer << '"';
    EXPECT_EQ(rec.drawings(), 1);
  }
  // Only the first two characters are read, so "continue" becomes "co" and a leading blank makes "
  // c" unknown.
  struct Case {
    const char* typed;
    const char* echoed;
  } cases[] = {{"continue", "co"}, {" c", " c"}, {"18", "18"}, {"-1", "-1"}, {"98", "98"},
               {"x", "x "},        {"+", "+ "},  {"sa", "sa"}, {"1.", "1."}, {"yes", "ye"}};
  for (const auto& c : cases) {
    PlotRecorder rec;
    const std::string shown = plot(std::string(c.typed) + "\nc\n");
    // After the unknown message the menu is shown again, and a later "c" ends the call.
    EXPECT_NE(shown.find(" enter option number > " + unknown(c.echoed) + "\n\n"), std::string::npos) << c.typed;
    // An unknown answer triggers no redraw.
    EXPECT_EQ(rec.drawings(), 1) << c.typed;
  }
}

// "123" is read as option 12, the z major ticks, whose prompt shows the current 0.; "7" sets it; "
// 0" and "+0" both read as option 0 and replot, giving three drawings in total.
TEST(PlotMenu, TwoCharactersMakeTheOptionNumber) {
  fillPlotBlocks(TWO, 1950, 1956);
  PlotRecorder rec;
  const std::string shown = plot("123\n7\n 0\n+0\nc\n");
  EXPECT_NE(shown.find(IN + "change z axis major tics from:     0.\n" + IN + "to > "), std::string::npos);
  EXPECT_EQ(rec.drawings(), 3);
  EXPECT_EQ(ringex::plotSettings().ZTICK, 7.0f);
}

// Frame colour 4, curve colour 3 and background 0 take effect only at the replot (the second
// drawing); option 99 redraws with the defaults, so the third drawing matches the first.
TEST(PlotMenu, ChangesShowAtReplotAndResetUndoesThem) {
  fillPlotBlocks(TWO, 1950, 1956);
  PlotRecorder rec;
  plot("2\n4\n5\n3\n1\n0\n0\n99\nc\n");
  ASSERT_EQ(rec.drawings(), 3);
  const Calls before = rec.drawing(1), changed = rec.drawing(2);
  // The changed drawing keeps the same number of calls, so comparing index by index lines up each
  // call with its counterpart.
  ASSERT_EQ(changed.size(), before.size());
  std::vector<std::pair<std::string, std::string>> diff;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != changed[i]) diff.emplace_back(before[i], changed[i]);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"plscolbg 254 254 254", "plscolbg 0 0 0"},
      {"plcol0 15", "plcol0 4"},  // frame
      {"plcol0 1", "plcol0 3"},   // first series
      {"plcol0 1", "plcol0 3"},   // its identifier
  };
  EXPECT_EQ(diff, expected);
  EXPECT_EQ(rec.drawing(3), before);
}

// Option 15 sets min. x to 1700 and option 16 sets max. y to 10; the replot uses the new window
// but keeps the ticks and origin-free axis call set at the last reset, and 99 restores the
// original window.
TEST(PlotMenu, ChangedRangeKeepsTheTicksOfTheLastReset) {
  fillPlotBlocks(TWO, 1950, 1956);
  PlotRecorder rec;
  plot("15\n1700\n16\n10\n0\n99\nc\n");
  ASSERT_EQ(rec.drawings(), 3);
  EXPECT_EQ(rec.only("plwind"), (Calls{"plwind 1950 1956 0 2.5", "plwind 1700 1956 0 10", "plwind 1950 1956 0 2.5"}));
  EXPECT_EQ(rec.only("plaxes"), (Calls{"plaxes 1950 0 \"abinst\" 10 10 \"abinstv\" 0.5 4",
                                       "plaxes 1700 0 \"abinst\" 10 10 \"abinstv\" 0.5 4",
                                       "plaxes 1950 0 \"abinst\" 10 10 \"abinstv\" 0.5 4"}));
}

// The first call changes options but never replots; the second call's replot matches the first
// drawing, so settings do not carry from one call to the next.
TEST(PlotMenu, EveryCallStartsFromTheDefaults) {
  fillPlotBlocks(TWO, 1950, 1956);
  PlotRecorder rec;
  plot("2\n9\n17\n1\nc\n");
  plot("0\nc\n");
  ASSERT_EQ(rec.drawings(), 3);
  EXPECT_EQ(rec.drawing(3), rec.drawing(1));
}

// The data file sits in a fresh directory, so the plot file is created beside it.
TEST(PlotMenu, SaveDrawsIntoTheNamedFileAndComesBack) {
  const std::string dir = testing_support::freshDir("ringex-plot");
  fillPlotBlocks(TWO, 1950, 1956, dir + "/data.rwl");
  const std::string file = dir + "/data.rwl_DATA.PLTS";
  PlotRecorder rec;
  // "s" and "S" each save by drawing again to the PostScript device with the file name set; "0"
  // then replots to the screen device.
  const std::string shown = plot("s\nS\n0\nc\n");
  Calls devices;
  for (const auto& c : rec.calls)
    if (c.rfind("plsdev", 0) == 0 || c.rfind("plsfnam", 0) == 0) devices.push_back(c);
  EXPECT_EQ(devices, (Calls{"plsdev \"win3\"", "plsfnam \"" + file + "\"", "plsdev \"psc\"",
                            "plsfnam \"" + file + "\"", "plsdev \"psc\"", "plsdev \"win3\""}));
  Calls screen = rec.drawing(1), saved = rec.drawing(2);
  // The saved drawing differs from the screen drawing only in its first call.
  saved[0] = screen[0];
  EXPECT_EQ(saved, screen);
  EXPECT_EQ(rec.drawing(4), rec.drawing(1));
  EXPECT_EQ(shown.find("Unknown"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// The directory in front of the data file does not exist, so the save file cannot be made.
TEST(PlotMenu, SaveToAFileThatCannotBeCreatedIsRefused) {
  const std::string dir = testing_support::freshDir("ringex-plot");
  fillPlotBlocks(TWO, 1950, 1956, dir + "/no/such/dir/data.rwl");
  PlotRecorder rec;
  const std::string shown = plot("s\nc\n");
  EXPECT_EQ(rec.drawings(), 1);
  EXPECT_TRUE(rec.only("plsfnam").empty());
  // The refusal names the file and the system's reason, sets no file name and draws nothing more
  // before the menu returns.
  EXPECT_NE(shown.find(" enter option number > \n" + IN + "*** Cannot create the plot file " + dir +
                       "/no/such/dir/data.rwl_DATA.PLTS: No such file or directory\n\n\n"),
            std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(PlotMenu, ASaveGoesOnlyToARegularFileAndNeverToTheDataFile) {
  // The library would write through a link onto the data file and wait for
  // ever on a FIFO; a device would swallow the page. Such a name is replaced
  // by a file of its own; the data file itself, by another name, is refused.
  const std::string dir = testing_support::freshDir("ringex-plot");
  const std::string data = dir + "/data.rwl", file = data + "_DATA.PLTS";
  testing_support::writeFile(data, "the only copy\n");
  // The data file is held open on DATA_UNIT during the cases and closed before its content is
  // checked.
  ASSERT_TRUE(platform::unit(ringex::DATA_UNIT).openExisting(data));
  fillPlotBlocks(TWO, 1950, 1956, data);
  const struct {
    const char* what;
    std::function<int()> make;  // 0 when the name was made
    const char* why;            // empty: the page is saved
  } cases[] = {
      {"symbolic link", [&] { return symlink("data.rwl", file.c_str()); }, ""},
      {"hard link", [&] { return link(data.c_str(), file.c_str()); }, "it is the data file itself"},
      {"FIFO", [&] { return mkfifo(file.c_str(), 0600); }, ""},
      {"device", [&] { return symlink("/dev/full", file.c_str()); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case's name is removed so that each make() creates it afresh and must succeed.
    std::filesystem::remove(file);
    ASSERT_EQ(c.make(), 0);
    // The type before the run is kept so the case can check that the save left it as it was.
    const auto before = std::filesystem::symlink_status(file).type();
    PlotRecorder rec;
    const std::string shown = plot("s\nc\n");
    if (*c.why == '\0') {
      EXPECT_EQ(rec.only("plsfnam"), (Calls{"plsfnam \"" + file + "\""}));
      EXPECT_EQ(rec.drawings(), 2);
      // Only a page drawn whole takes the name: this one went to no library.
      EXPECT_EQ(std::filesystem::symlink_status(file).type(), before);
    } else {
      EXPECT_TRUE(rec.only("plsfnam").empty());
      EXPECT_EQ(rec.drawings(), 1);
      // A hard link is refused because it names the data file; the message ends with that reason.
      EXPECT_NE(shown.find("\n" + IN + "*** Cannot create the plot file " + file + ": " + c.why + "\n"),
                std::string::npos)
          << shown;
    }
  }
  platform::unit(ringex::DATA_UNIT).close();
  // No case changed the data file's text.
  EXPECT_EQ(testing_support::readFile(data), "the only copy\n");
  std::filesystem::remove_all(dir);
}

// Input runs out at the menu, after an unknown answer, at the value prompt of option 8, or after
// an empty value for option 1; each ends the run with RunEnd.
TEST(PlotMenu, EndOfInputEndsTheRun) {
  fillPlotBlocks(TWO, 1950, 1956);
  for (const char* typed : {"", "x\n", "8\n", "1\n\n"}) {
    PlotRecorder rec;
    EXPECT_THROW(plot(typed), platform::RunEnd) << typed;
  }
}

// Leading blanks move to the end and the length stays the same; a tab counts as text, and
// all-blank or empty input is left unchanged.
TEST(LeftJustify, TextMovesToTheFront) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"   ab c ", "ab c    "}, {"abc  ", "abc  "}, {"     ", "     "}, {"", ""},
      {" \tx", "\tx "},         {"  x", "x  "},     {" a", "a "},
  };
  for (auto c : cases) {
    std::string s = c.in;
    // The span covers the string's own storage, so LJUST edits s in place.
    ringex::LJUST(std::span<char>(s.data(), s.size()));
    EXPECT_EQ(s, c.out) << '"' << c.in << '"';
  }
}
