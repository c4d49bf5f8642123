// The examination dialogue and the ring corrections, in-process on a recorded plot.
#include <gtest/gtest.h>

#include <limits>

#include "examine/examine.hpp"
#include "examine/rings.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "plot/plot.hpp"
#include "series/blocks.hpp"
#include "support/plot_fixture.hpp"
#include "support/plot_recorder.hpp"
#include "support/scripted.hpp"
#include "support/session.hpp"
#include "support/steps.hpp"

using namespace ringex;
using namespace testing_support;

namespace {

const Steps C = {"c"};      // continue at the plot options menu after a drawing
const Steps BACK = {""};    // no option at the examination prompt: back to the caller

struct Outcome {
  std::string transcript;
  std::vector<std::string> calls;
  bool ended = false;  // the run ended inside the dialogue
  bool waited = false;
};

// Runs the dialogue on the picked series with the steps typed; `columns` are
// the table columns that the picks came from (1, 2, ... when empty).
Outcome examine(const std::vector<PickedSeries>& picks, const Steps& steps, const std::vector<int>& columns = {}) {
  fillPlotBlocks(picks, 0, 0);
  for (std::size_t k = 0; k < columns.size(); ++k) selection().ISEL(static_cast<int>(k) + 1) = columns[k];
  correction().MADE = false;
  correctionsCarried() = 0;
  PlotRecorder rec;
  ScriptedConsole sc(typed(steps), true);
  Outcome o;
  try {
    EXAMIN("data.rwl", "DATA FILE", "YEARS", "MILLIMETERS");
  } catch (const platform::RunEnd& end) {
    o.ended = true;
    o.waited = end.waitForReturn;
  }
  o.transcript = sc.transcript();
  o.calls = rec.calls;
  return o;
}

// The x range of every curve of every drawing, "first-last" per plline call.
std::vector<std::string> curveYears(const Outcome& o) {
  std::vector<std::string> out;
  for (const auto& call : o.calls) {
    if (call.rfind("plline", 0) != 0) continue;
    std::vector<std::string> words;
    std::string w;
    for (char ch : call) {
      if (ch == ' ') {
        if (!w.empty()) words.push_back(w);
        w.clear();
      } else {
        w.push_back(ch);
      }
    }
    if (!w.empty()) words.push_back(w);
    if (words.size() < 3) {
      out.push_back("none");
      continue;
    }
    out.push_back(words[2].substr(0, words[2].find(',')) + "-" + words.back().substr(0, words.back().find(',')));
  }
  return out;
}

std::vector<float> cells(int col, int from, int to) {
  std::vector<float> v;
  for (int r = from; r <= to; ++r) v.push_back(selection().XSEL(r, col));
  return v;
}


const std::vector<PickedSeries> kTwo = {{"AAA", 1900, {0.5f, 0.6f, 0.7f, 0.8f, 0.9f}},
                                        {"BBB", 1902, {1.5f, 1.6f, 1.7f, 1.8f, 1.9f}}};
constexpr float M = MISSING;
const std::string kOptionPrompt = "   [Q]uit this stuff, okay?            Q    ==> ";
}  // namespace

TEST(Examination, EntryFillsThePlotBlockAndAnUnknownAnswerReturns) {
  Outcome o = examine(kTwo, C + BACK);
  EXPECT_FALSE(o.ended);
  const PlotBlock& p = plotBlock();
  EXPECT_EQ(p.IZF, 1900);
  EXPECT_EQ(p.IZL, 1906);
  EXPECT_EQ(p.IYR0, 1900);
  EXPECT_EQ(p.NCURVE, 2);
  EXPECT_EQ(p.CLIPF(2), 1902);
  EXPECT_EQ(p.CLIPL(1), 1904);
  EXPECT_FLOAT_EQ(p.YMINP, 0.5f);  // every value above 0: the axis starts at the smallest
  EXPECT_FLOAT_EQ(p.YMAXP, 1.9f);
  EXPECT_EQ(p.XLABEL.trimmed(), "YEARS");
  EXPECT_EQ(p.PTITLE.trimmed(), "data.rwl DATA FILE");  // left-justified by the drawing
  EXPECT_EQ(p.PLTFILE.trimmed(), "data.rwl_DATA.PLTS");
  EXPECT_EQ(p.YLABEL.trimmed(), "MILLIMETERS");
  EXPECT_EQ(p.LEGEND(2).trimmed(), "BBB");
  EXPECT_FALSE(correction().MADE);
  // The empty answer is taken as the option and leaves at once: nothing is drawn after it.
  EXPECT_TRUE(o.transcript.ends_with(kOptionPrompt + "\n")) << o.transcript;
  EXPECT_EQ(curveYears(o).size(), 2u);
  EXPECT_NE(o.transcript.find("\n\n So, like enter your option already:\n"
                              "   [Z]oom in to problem interval       Z\n"
                              "   [U]nzoom back to full series        U\n"
                              "   [I]nsert a missing ring             I\n"
                              "   [D]elete an extra ring              D\n" +
                              kOptionPrompt + "\n"),
            std::string::npos)
      << o.transcript;

  for (const char* answer : {"X", "7"}) {  // no option either
    Outcome x = examine(kTwo, C + Steps{answer});
    EXPECT_FALSE(x.ended);
    EXPECT_FALSE(correction().MADE);
    EXPECT_TRUE(x.transcript.ends_with(kOptionPrompt + answer + "\n")) << x.transcript;
  }
}

TEST(Examination, ZoomAsksUntilBothYearsLieInTheSpanThenUnzoomRestores) {
  Outcome o = examine(kTwo, C + Steps{"zoom",     // zoom: the first letter counts
                                      "1899",     // a first year before the span: asked again
                                      "1901",     // first year
                                      "1910",     // a last year after the span: asked again
                                      "abc",      // no year: asked again
                                      "1901",     // first year
                                      "1903"} +   // last year
                                C + Steps{"u"} +  // unzoom
                                C + BACK);
  EXPECT_EQ(countOf(o.transcript, " Zoom in on the  1900  1906 period:\n"), 4);
  EXPECT_NE(o.transcript.find("            First year                      ==> 1899\n"), std::string::npos);
  EXPECT_NE(o.transcript.find("             Last year                      ==> 1910\n"), std::string::npos);
  EXPECT_EQ(curveYears(o), (std::vector<std::string>{"1900-1904", "1902-1906", "1901-1903", "1902-1903",
                                                     "1900-1904", "1902-1906"}));
}

TEST(Examination, WindowsWithoutCellsAndOneYearWindows) {
  // The same year twice: a one-year series on that year is left out of the clip table.
  std::vector<PickedSeries> picks = {{"LONG", 1900, {1, 2, 3, 4, 5}}, {"ONE", 1902, {7}}};
  Outcome o = examine(picks, C + Steps{"z",       // zoom
                                       "1902",    // from 1902
                                       "1902"} +  // to 1902
                                 C + BACK);
  EXPECT_EQ(plotBlock().NCURVE, 1);
  EXPECT_EQ(curveYears(o).back(), "1902-1902");

  // Backwards: no cell in the window, so the frame takes the values of the whole
  // selection, and a series lying between the two years drops out until an unzoom.
  picks = {{"LONG", 1900, {1, 2, 3, 4, 5, 6}}, {"MID", 1902, {7, 8}}};
  o = examine(picks, C + Steps{"z",       // zoom
                               "1905",    // from 1905
                               "1901"} +  // back to 1901
                         C + BACK);
  EXPECT_EQ(plotBlock().NCURVE, 1);
  EXPECT_FLOAT_EQ(plotBlock().YMINP, 1.0f);
  EXPECT_FLOAT_EQ(plotBlock().YMAXP, 8.0f);
  const auto axes = [&o] {
    std::vector<std::string> w;
    for (const auto& call : o.calls)
      if (call.rfind("plwind", 0) == 0) w.push_back(call);
    return w;
  }();
  EXPECT_EQ(axes.back(), "plwind 1905 1901 1 8.5");

  // A selection without a single value: a frame of 0 to 1.
  picks = {{"NONE", 1905, {}}};
  o = examine(picks, C + BACK);
  EXPECT_FLOAT_EQ(plotBlock().YMINP, 0.0f);
  EXPECT_FLOAT_EQ(plotBlock().YMAXP, 1.0f);

  // An inserted ring or a missing value in the window starts the range at 0.
  picks = {{"LONG", 1900, {1, 2, M, 4}}};
  o = examine(picks, C + BACK);
  EXPECT_FLOAT_EQ(plotBlock().YMINP, 0.0f);
  EXPECT_FLOAT_EQ(plotBlock().YMAXP, 4.0f);
}

TEST(Examination, CellsThatAreNoNumbersTakeNoPartInTheValueRange) {
  // The spline leaves 0 / 0 in a series of zeros: its window has no value.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  Outcome o = examine({{"ZEROS", 1900, {nan, nan, nan, nan}}}, C + BACK);
  EXPECT_FLOAT_EQ(plotBlock().YMINP, 0.0f);
  EXPECT_FLOAT_EQ(plotBlock().YMAXP, 1.0f);
  o = examine({{"SOME", 1900, {nan, 1.5f, inf, 2.5f, -inf}}}, C + BACK);
  EXPECT_FLOAT_EQ(plotBlock().YMINP, 1.5f);
  EXPECT_FLOAT_EQ(plotBlock().YMAXP, 2.5f);
}

TEST(Examination, QuitSaysSoAndEndsTheRunAfterAWait) {
  Outcome o = examine(kTwo, C + Steps{"q"});  // quit
  EXPECT_TRUE(o.ended);
  EXPECT_TRUE(o.waited);
  EXPECT_TRUE(o.transcript.ends_with(kOptionPrompt + "q\n Okay, so STOP already!\n"));
}

TEST(Examination, QuitAfterCorrectionsSaysThatNoCorrectedFileWasWritten) {
  fillPlotBlocks(kTwo, 0, 0);
  correction().MADE = false;
  correctionsCarried() = 1;  // one carried into the table by an earlier examination
  PlotRecorder rec;
  ScriptedConsole sc(typed(C + Steps{"q"}), true);  // quit
  EXPECT_THROW(EXAMIN("data.rwl", "DATA FILE", "YEARS", "MILLIMETERS"), platform::RunEnd);
  EXPECT_TRUE(sc.transcript().ends_with(kOptionPrompt +
                                        "q\n *** No corrected file was written: the corrections of this run are lost\n"
                                        " Okay, so STOP already!\n"))
      << sc.transcript();
  correctionsCarried() = 0;
}

TEST(Examination, EndOfInputEndsTheRunAtOnce) {
  // The input ends at the plot options menu, at the option prompt, inside a
  // zoom, a deletion and a merge.
  for (const Steps& steps : {Steps{}, C, C + Steps{"z"}, C + Steps{"z", "1901"}, C + Steps{"d"}, C + Steps{"d", "1"},
                             C + Steps{"d", "1", "1901"}, C + Steps{"m", "1", "1901"}}) {
    Outcome o = examine(kTwo, steps);
    EXPECT_TRUE(o.ended) << typed(steps);
    EXPECT_FALSE(o.waited) << typed(steps);
  }
}

TEST(RingCorrections, PromptsAndTheRecordOfADeletion) {
  Outcome o = examine(kTwo,
                      C + Steps{"D",     // delete a ring
                                "0",     // no pick of that number: asked again
                                "3",     // nor of that one: asked again
                                "x",     // no number: asked again
                                "2",     // in pick 2
                                "1899",  // a year before the series: asked again
                                "1907",  // one after it: asked again
                                "1903",  // in 1903
                                "A"} +   // the years after it move
                          C,             // continue at the redrawn plot's menu
                      {7, 5});
  EXPECT_NE(o.transcript.find("\n\n Enter the series sequence number to adjust:\n\n"
                              "       1  AAA     \n"
                              "       2  BBB     \n\n"
                              " Okay, so enter the number already!         ==> 0\n\n"
                              " Okay, so enter the number already!         ==> 3\n\n"),
            std::string::npos)
      << o.transcript;
  EXPECT_EQ(countOf(o.transcript, " Enter the year you want to DELETE          ==> "), 3);
  EXPECT_NE(o.transcript.find("\n Shift series ==>> [B]efore or\n Shift series <<== [A]fter DELETE?          ==> A\n"),
            std::string::npos);
  EXPECT_FALSE(o.ended);
  const CorrectionRecord& c = correction();
  EXPECT_TRUE(c.MADE);
  EXPECT_EQ(c.ICOL, 5);  // the table column of pick 2
  EXPECT_EQ(c.CORID.trimmed(), "BBB");
  EXPECT_EQ(c.IYRCOR, 1903);
  EXPECT_EQ(c.SHIFTC, 'A');
  EXPECT_EQ(c.OPTC, 'D');
  EXPECT_EQ(selection().ILAST(2), 1905);
  EXPECT_EQ(cells(2, 3, 7), (std::vector<float>{1.5f, 1.7f, 1.8f, 1.9f, M}));
  EXPECT_EQ(curveYears(o).back(), "1902-1905");  // redrawn after the correction, then back to the caller
}

TEST(RingCorrections, InsertionsAndDeletionsByShiftAnswer) {
  struct Case {
    Steps steps;
    int first, last;
    std::vector<float> col;  // rows 1..7 of AAA: years 1900..1906
  } cases[] = {
      // In pick 1: insert or delete, the year, which years move.
      {testing_support::correction("i", 1, 1901, "A"), 1900, 1905, {0.5f, 0, 0.6f, 0.7f, 0.8f, 0.9f, M}},
      {testing_support::correction("i", 1, 1902, "b"), 1899, 1904, {0.6f, 0, 0.7f, 0.8f, 0.9f, M, M}},
      {testing_support::correction("i", 1, 1905, "a"), 1900, 1905, {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0, M}},
      {testing_support::correction("d", 1, 1904, "A"), 1900, 1903, {0.5f, 0.6f, 0.7f, 0.8f, M, M, M}},
      {testing_support::correction("d", 1, 1904, "B"), 1901, 1904, {M, 0.5f, 0.6f, 0.7f, 0.8f, M, M}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(typed(c.steps));
    Outcome o = examine(kTwo, c.steps);
    EXPECT_FALSE(o.ended);
    EXPECT_TRUE(correction().MADE);
    EXPECT_EQ(selection().IFIRST(1), c.first);
    EXPECT_EQ(selection().ILAST(1), c.last);
    EXPECT_EQ(cells(1, 1, 7), c.col);
  }
}

TEST(RingCorrections, AnInsertionOrDeletionAnsweredWithNeitherAnorBChangesNothing) {
  // In pick 1: insert or delete, the year, and an answer that is neither A nor B.
  for (const Steps& steps : {Steps{"i", "1", "1902", ""}, Steps{"I", "1", "1905", "x"}, Steps{"d", "1", "1902", "z"},
                             Steps{"D", "1", "1904", "yes"}}) {
    SCOPED_TRACE(typed(steps));
    const std::string shift = steps.back() + "\n";
    Outcome o = examine(kTwo, C + steps);
    EXPECT_FALSE(o.ended);
    EXPECT_FALSE(correction().MADE);
    EXPECT_EQ(selection().IFIRST(1), 1900);
    EXPECT_EQ(selection().ILAST(1), 1904);
    EXPECT_EQ(cells(1, 1, 7), (std::vector<float>{0.5f, 0.6f, 0.7f, 0.8f, 0.9f, M, M}));
    // Said after the answer; back to the caller at once, as after an answer
    // that names no option: no new drawing.
    EXPECT_TRUE(o.transcript.ends_with("==> " + shift + " *** Neither A nor B: the series is left as it was\n"))
        << o.transcript;
    EXPECT_EQ(curveYears(o).size(), 2u);
  }
}

TEST(RingCorrections, InsertionPromptAndABeforeShiftAtTheSelectionsFirstYear) {
  // B at the first year of a series that starts the selection: the new first
  // year has no row, so its value is not stored, and nothing lands elsewhere.
  Outcome o = examine(kTwo, testing_support::correction("I", 1, 1900, "B"));
  EXPECT_NE(o.transcript.find("\n Shift series <<== [B]efore or\n Shift series ==>> [A]fter INSERT?          ==> B\n"),
            std::string::npos);
  EXPECT_EQ(selection().IFIRST(1), 1899);
  EXPECT_EQ(cells(1, 1, 6), (std::vector<float>{0.5f, 0.6f, 0.7f, 0.8f, 0.9f, M}));
  EXPECT_EQ(cells(2, 1, 7), (std::vector<float>{M, M, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f}));
  EXPECT_EQ(curveYears(o).back(), "1902-1906");
}

TEST(RingCorrections, MergesByShiftAnswer) {
  struct Case {
    Steps steps;
    int record, first, last;
    std::vector<float> col;
  } cases[] = {
      // Merge in pick 1: the two years, which years move.
      {{"m", "1", "1901", "1900", "A"}, 1900, 1900, 1903, {1.1f, 0.7f, 0.8f, 0.9f, M}},
      {{"m", "1", "1900 1901", "1901", "A"}, 1901, 1900, 1903, {1.1f, 0.7f, 0.8f, 0.9f, M}},  // 1900, the rest unread
      {{"m", "1", "1902", "1903", "b"}, 1902, 1901, 1904, {M, 0.5f, 0.6f, 1.5f, 0.9f}},
  };
  for (const auto& c : cases) {
    const std::string script = typed(c.steps);
    Outcome o = examine(kTwo, C + c.steps + C);  // C at last: continue at the redrawn plot's menu
    EXPECT_TRUE(correction().MADE) << script;
    EXPECT_EQ(correction().IYRCOR, c.record) << script;
    EXPECT_EQ(selection().IFIRST(1), c.first) << script;
    EXPECT_EQ(selection().ILAST(1), c.last) << script;
    auto got = cells(1, 1, 5);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.col[i], 1e-6) << script << " row " << i + 1;
  }
}

TEST(RingCorrections, MergeYearsAtTheEndsOfTheIntegersAreAskedAgain) {
  // Their difference does not fit an integer; neither pair is adjacent.
  Outcome o = examine(kTwo, C + Steps{"m",            // merge
                                      "1",            // in pick 1
                                      "2147483647",   // the largest integer
                                      "-1",           // and -1: asked again
                                      "-2147483648",  // the smallest integer
                                      "2147483647",   // and the largest: asked again
                                      "1900",         // 1900
                                      "1901",         // and 1901
                                      "A"} +          // the years after them move
                                C);                   // continue at the redrawn plot's menu
  EXPECT_EQ(countOf(o.transcript, " Enter the 2 years you want to MERGE:\n"), 3);
  EXPECT_TRUE(correction().MADE);
  EXPECT_EQ(correction().IYRCOR, 1901);
  EXPECT_EQ(selection().ILAST(1), 1903);
}

TEST(RingCorrections, AMergeAnsweredOtherwiseGoesOnAndALaterDeletionStartsFromIt) {
  Outcome o = examine(kTwo, C + Steps{"m",     // merge
                                      "1",     // in pick 1
                                      "1900",  // 1900
                                      "1902",  // and 1902, not next to it: asked again
                                      "x",     // no year: asked again
                                      "1900",  // 1900
                                      "1901",  // and 1901
                                      "n"} +   // neither A nor B: the dialogue goes on
                                testing_support::correction("d", 1, 1903, "a"));
  EXPECT_EQ(countOf(o.transcript, " Enter the 2 years you want to MERGE:\n"), 3);
  EXPECT_EQ(countOf(o.transcript, " Shift series <<== [A]fter MERGE?           ==> n\n"), 1);
  EXPECT_EQ(countOf(o.transcript, kOptionPrompt), 2);  // the dialogue went on after the merge
  EXPECT_EQ(correction().OPTC, 'd');
  EXPECT_EQ(correction().IYRCOR, 1903);
  // Merged: 1.1 0.7 0.8 0.9 0.9; then 1903 deleted with A.
  auto got = cells(1, 1, 5);
  std::vector<float> want = {1.1f, 0.7f, 0.8f, 0.9f, M};
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
  EXPECT_EQ(selection().ILAST(1), 1903);
}

TEST(RingCorrections, AOneRingSeriesDeletedAndThenNothingLeftToDelete) {
  std::vector<PickedSeries> picks = {{"ONE", 1900, {3}}, {"TWO", 1900, {1, 2}}};
  Outcome o = examine(picks, testing_support::correction("d", 1, 1900, "A"));
  EXPECT_EQ(selection().ILAST(1), 1899);
  EXPECT_EQ(selection().XSEL(1, 1), M);
  EXPECT_EQ(curveYears(o).back(), "1900-1901");  // nothing of ONE is drawn
  // A series without rings: the correction cannot be made and the option is asked again.
  picks = {{"NONE", 1900, {}}, {"TWO", 1900, {1, 2}}};
  o = examine(picks, C + Steps{"d",    // delete a ring
                               "1",    // in pick 1: none to delete
                               "m",    // merge
                               "1"} +  // in pick 1: none to merge
                         BACK);
  EXPECT_EQ(countOf(o.transcript, " *** Series NONE has no rings to delete\n"), 1);
  EXPECT_EQ(countOf(o.transcript, " *** Series NONE has no rings to merge\n"), 1);
  EXPECT_FALSE(correction().MADE);
  EXPECT_FALSE(o.ended);
}

TEST(Examination, AZoomOverASelectionWithoutYearsSaysSoAndTheDialogueGoesOn) {
  // A one-ring series whose ring was deleted with A: first year 1905, last 1904.
  std::vector<PickedSeries> picks = {{"EMPTY", 1905, {}}};
  Outcome o = examine(picks, C + Steps{"z",     // zoom: no year to zoom in on
                                       "Z",     // again
                                       "i",     // insert a ring
                                       "1",     // in pick 1
                                       "1905",  // in 1905
                                       "a"} +   // the years after it move
                                 C);            // continue at the redrawn plot's menu
  EXPECT_FALSE(o.ended);
  EXPECT_EQ(countOf(o.transcript, "\n\n *** No year to zoom in on: the selection runs from  1905 to  1904\n"
                                  "\n So, like enter your option already:\n"),
            2)
      << o.transcript;
  EXPECT_EQ(countOf(o.transcript, "Zoom in on the"), 0);
  // The option prompt leads on: here to an insertion into the empty series.
  EXPECT_TRUE(correction().MADE);
  EXPECT_EQ(correction().IYRCOR, 1905);
  EXPECT_EQ(selection().ILAST(1), 1905);
}

TEST(RingCorrections, ACorrectionAtTheYearMinus9999IsHandedBack) {
  std::vector<PickedSeries> picks = {{"NEG", -10001, {1, 2, 3, 4}}};
  Outcome o = examine(picks, testing_support::correction("d", 1, -9999, "a"));
  EXPECT_FALSE(o.ended);
  EXPECT_TRUE(correction().MADE);
  EXPECT_EQ(correction().IYRCOR, -9999);
  EXPECT_EQ(countOf(o.transcript, kOptionPrompt), 1);  // returned after the redraw
  EXPECT_EQ(cells(1, 1, 4), (std::vector<float>{1, 2, 4, M}));
}
