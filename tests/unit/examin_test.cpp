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

using namespace ringex;
using namespace testing_support;

namespace {

const std::string C = "c\n";  // continue at the plot options menu after a drawing

struct Outcome {
  std::string transcript;
  std::vector<std::string> calls;
  bool ended = false;  // the run ended inside the dialogue
  bool waited = false;
};

// Runs the dialogue on the picked series with the typed answers; `columns`
// are the table columns that the picks came from (1, 2, ... when empty).
Outcome examine(const std::vector<PickedSeries>& picks, const std::string& script,
                const std::vector<int>& columns = {}) {
  fillPlotBlocks(picks, 0, 0);
  for (std::size_t k = 0; k < columns.size(); ++k) selection().ISEL(static_cast<int>(k) + 1) = columns[k];
  correction().MADE = false;
  correctionsCarried() = 0;
  PlotRecorder rec;
  ScriptedConsole sc(script, true);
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
  Outcome o = examine(kTwo, C + "\n");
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

  for (const char* answer : {"X\n", "7\n"}) {
    Outcome x = examine(kTwo, C + answer);
    EXPECT_FALSE(x.ended);
    EXPECT_FALSE(correction().MADE);
    EXPECT_TRUE(x.transcript.ends_with(kOptionPrompt + answer)) << x.transcript;
  }
}

TEST(Examination, ZoomAsksUntilBothYearsLieInTheSpanThenUnzoomRestores) {
  Outcome o = examine(kTwo, C + "zoom\n1899\n1901\n1910\nabc\n1901\n1903\n" + C + "u\n" + C + "\n");
  EXPECT_EQ(countOf(o.transcript, " Zoom in on the  1900  1906 period:\n"), 4);
  EXPECT_NE(o.transcript.find(platform::padTo("            First year", 44) + "==> 1899\n"), std::string::npos);
  EXPECT_NE(o.transcript.find(platform::padTo("             Last year", 44) + "==> 1910\n"), std::string::npos);
  EXPECT_EQ(curveYears(o), (std::vector<std::string>{"1900-1904", "1902-1906", "1901-1903", "1902-1903",
                                                     "1900-1904", "1902-1906"}));
}

TEST(Examination, WindowsWithoutCellsAndOneYearWindows) {
  // The same year twice: a one-year series on that year is left out of the clip table.
  std::vector<PickedSeries> picks = {{"LONG", 1900, {1, 2, 3, 4, 5}}, {"ONE", 1902, {7}}};
  Outcome o = examine(picks, C + "z\n1902\n1902\n" + C + "\n");
  EXPECT_EQ(plotBlock().NCURVE, 1);
  EXPECT_EQ(curveYears(o).back(), "1902-1902");

  // Backwards: no cell in the window, so the frame takes the values of the whole
  // selection, and a series lying between the two years drops out until an unzoom.
  picks = {{"LONG", 1900, {1, 2, 3, 4, 5, 6}}, {"MID", 1902, {7, 8}}};
  o = examine(picks, C + "z\n1905\n1901\n" + C + "\n");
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
  o = examine(picks, C + "\n");
  EXPECT_FLOAT_EQ(plotBlock().YMINP, 0.0f);
  EXPECT_FLOAT_EQ(plotBlock().YMAXP, 1.0f);

  // An inserted ring or a missing value in the window starts the range at 0.
  picks = {{"LONG", 1900, {1, 2, M, 4}}};
  o = examine(picks, C + "\n");
  EXPECT_FLOAT_EQ(plotBlock().YMINP, 0.0f);
  EXPECT_FLOAT_EQ(plotBlock().YMAXP, 4.0f);
}

TEST(Examination, CellsThatAreNoNumbersTakeNoPartInTheValueRange) {
  // The spline leaves 0 / 0 in a series of zeros: its window has no value.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  Outcome o = examine({{"ZEROS", 1900, {nan, nan, nan, nan}}}, C + "\n");
  EXPECT_FLOAT_EQ(plotBlock().YMINP, 0.0f);
  EXPECT_FLOAT_EQ(plotBlock().YMAXP, 1.0f);
  o = examine({{"SOME", 1900, {nan, 1.5f, inf, 2.5f, -inf}}}, C + "\n");
  EXPECT_FLOAT_EQ(plotBlock().YMINP, 1.5f);
  EXPECT_FLOAT_EQ(plotBlock().YMAXP, 2.5f);
}

TEST(Examination, QuitSaysSoAndEndsTheRunAfterAWait) {
  Outcome o = examine(kTwo, C + "q\n");
  EXPECT_TRUE(o.ended);
  EXPECT_TRUE(o.waited);
  EXPECT_TRUE(o.transcript.ends_with(kOptionPrompt + "q\n Okay, so STOP already!\n"));
}

TEST(Examination, QuitAfterCorrectionsSaysThatNoCorrectedFileWasWritten) {
  fillPlotBlocks(kTwo, 0, 0);
  correction().MADE = false;
  correctionsCarried() = 1;  // one carried into the table by an earlier examination
  PlotRecorder rec;
  ScriptedConsole sc(C + "q\n", true);
  EXPECT_THROW(EXAMIN("data.rwl", "DATA FILE", "YEARS", "MILLIMETERS"), platform::RunEnd);
  EXPECT_TRUE(sc.transcript().ends_with(kOptionPrompt +
                                        "q\n *** No corrected file was written: the corrections of this run are lost\n"
                                        " Okay, so STOP already!\n"))
      << sc.transcript();
  correctionsCarried() = 0;
}

TEST(Examination, EndOfInputEndsTheRunAtOnce) {
  for (const std::string& script : {std::string(), C, C + "z\n", C + "z\n1901\n", C + "d\n", C + "d\n1\n",
                                    C + "d\n1\n1901\n", C + "m\n1\n1901\n"}) {
    Outcome o = examine(kTwo, script);
    EXPECT_TRUE(o.ended) << script;
    EXPECT_FALSE(o.waited) << script;
  }
}

TEST(RingCorrections, PromptsAndTheRecordOfADeletion) {
  Outcome o = examine(kTwo, C + "D\n0\n3\nx\n2\n1899\n1907\n1903\nA\n" + C, {7, 5});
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
    std::string script;
    int first, last;
    std::vector<float> col;  // rows 1..7 of AAA: years 1900..1906
  } cases[] = {
      {"i\n1\n1901\nA\n", 1900, 1905, {0.5f, 0, 0.6f, 0.7f, 0.8f, 0.9f, M}},
      {"i\n1\n1902\nb\n", 1899, 1904, {0.6f, 0, 0.7f, 0.8f, 0.9f, M, M}},
      {"i\n1\n1905\na\n", 1900, 1905, {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0, M}},
      {"d\n1\n1904\nA\n", 1900, 1903, {0.5f, 0.6f, 0.7f, 0.8f, M, M, M}},
      {"d\n1\n1904\nB\n", 1901, 1904, {M, 0.5f, 0.6f, 0.7f, 0.8f, M, M}},
  };
  for (const auto& c : cases) {
    Outcome o = examine(kTwo, C + c.script + C);
    EXPECT_FALSE(o.ended) << c.script;
    EXPECT_TRUE(correction().MADE);
    EXPECT_EQ(selection().IFIRST(1), c.first) << c.script;
    EXPECT_EQ(selection().ILAST(1), c.last) << c.script;
    EXPECT_EQ(cells(1, 1, 7), c.col) << c.script;
  }
}

TEST(RingCorrections, AnInsertionOrDeletionAnsweredWithNeitherAnorBChangesNothing) {
  for (const std::string script : {"i\n1\n1902\n\n", "I\n1\n1905\nx\n", "d\n1\n1902\nz\n", "D\n1\n1904\nyes\n"}) {
    SCOPED_TRACE(script);
    const std::string shift = script.substr(script.rfind('\n', script.size() - 2) + 1);
    Outcome o = examine(kTwo, C + script);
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
  Outcome o = examine(kTwo, C + "I\n1\n1900\nB\n" + C);
  EXPECT_NE(o.transcript.find("\n Shift series <<== [B]efore or\n Shift series ==>> [A]fter INSERT?          ==> B\n"),
            std::string::npos);
  EXPECT_EQ(selection().IFIRST(1), 1899);
  EXPECT_EQ(cells(1, 1, 6), (std::vector<float>{0.5f, 0.6f, 0.7f, 0.8f, 0.9f, M}));
  EXPECT_EQ(cells(2, 1, 7), (std::vector<float>{M, M, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f}));
  EXPECT_EQ(curveYears(o).back(), "1902-1906");
}

TEST(RingCorrections, MergesByShiftAnswer) {
  struct Case {
    std::string script;
    int record, first, last;
    std::vector<float> col;
  } cases[] = {
      {"m\n1\n1901\n1900\nA\n", 1900, 1900, 1903, {1.1f, 0.7f, 0.8f, 0.9f, M}},
      {"m\n1\n1900 1901\n1901\nA\n", 1901, 1900, 1903, {1.1f, 0.7f, 0.8f, 0.9f, M}},
      {"m\n1\n1902\n1903\nb\n", 1902, 1901, 1904, {M, 0.5f, 0.6f, 1.5f, 0.9f}},
  };
  for (const auto& c : cases) {
    Outcome o = examine(kTwo, C + c.script + C);
    EXPECT_TRUE(correction().MADE) << c.script;
    EXPECT_EQ(correction().IYRCOR, c.record) << c.script;
    EXPECT_EQ(selection().IFIRST(1), c.first) << c.script;
    EXPECT_EQ(selection().ILAST(1), c.last) << c.script;
    auto got = cells(1, 1, 5);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.col[i], 1e-6) << c.script << " row " << i + 1;
  }
}

TEST(RingCorrections, MergeYearsAtTheEndsOfTheIntegersAreAskedAgain) {
  // Their difference does not fit an integer; neither pair is adjacent.
  Outcome o = examine(kTwo, C + "m\n1\n2147483647\n-1\n-2147483648\n2147483647\n1900\n1901\nA\n" + C);
  EXPECT_EQ(countOf(o.transcript, " Enter the 2 years you want to MERGE:\n"), 3);
  EXPECT_TRUE(correction().MADE);
  EXPECT_EQ(correction().IYRCOR, 1901);
  EXPECT_EQ(selection().ILAST(1), 1903);
}

TEST(RingCorrections, AMergeAnsweredOtherwiseGoesOnAndALaterDeletionStartsFromIt) {
  Outcome o = examine(kTwo, C + "m\n1\n1900\n1902\nx\n1900\n1901\nn\n" + C + "d\n1\n1903\na\n" + C);
  EXPECT_EQ(countOf(o.transcript, " Enter the 2 years you want to MERGE:\n"), 3);
  EXPECT_EQ(countOf(o.transcript, platform::padTo(" Shift series <<== [A]fter MERGE?", 44) + "==> n\n"), 1);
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
  Outcome o = examine(picks, C + "d\n1\n1900\nA\n" + C);
  EXPECT_EQ(selection().ILAST(1), 1899);
  EXPECT_EQ(selection().XSEL(1, 1), M);
  EXPECT_EQ(curveYears(o).back(), "1900-1901");  // nothing of ONE is drawn
  // A series without rings: the correction cannot be made and the option is asked again.
  picks = {{"NONE", 1900, {}}, {"TWO", 1900, {1, 2}}};
  o = examine(picks, C + "d\n1\nm\n1\n\n");
  EXPECT_EQ(countOf(o.transcript, " *** Series NONE has no rings to delete\n"), 1);
  EXPECT_EQ(countOf(o.transcript, " *** Series NONE has no rings to merge\n"), 1);
  EXPECT_FALSE(correction().MADE);
  EXPECT_FALSE(o.ended);
}

TEST(Examination, AZoomOverASelectionWithoutYearsSaysSoAndTheDialogueGoesOn) {
  // A one-ring series whose ring was deleted with A: first year 1905, last 1904.
  std::vector<PickedSeries> picks = {{"EMPTY", 1905, {}}};
  Outcome o = examine(picks, C + "z\nZ\ni\n1\n1905\na\n" + C);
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
  Outcome o = examine(picks, C + "d\n1\n-9999\na\n" + C);
  EXPECT_FALSE(o.ended);
  EXPECT_TRUE(correction().MADE);
  EXPECT_EQ(correction().IYRCOR, -9999);
  EXPECT_EQ(countOf(o.transcript, kOptionPrompt), 1);  // returned after the redraw
  EXPECT_EQ(cells(1, 1, 4), (std::vector<float>{1, 2, 4, M}));
}
