/*
 * Edits one plot drawing setting on the console, chosen by IOPT, or puts back the screen defaults
 * when IOPT is 99. PLOPTS dispatches each option to helpers that print a colour table or the
 * current value and then prompt. Each prompt repeats until its answer reads, so a chosen case
 * always ends with its setting written. An IOPT outside 1 to 17 and 99 changes nothing. Answers
 * are read in three ways: a free-form whole number, a free-form real within single precision, or
 * an integer taken from the first four columns.
 */
#include <cfloat>
#include <cmath>
#include <string>

#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/freeform.hpp"
#include "platform/textline.hpp"
#include "plot/plot.hpp"

namespace ringex {

using platform::con;

namespace {

// Every line of the editor but an empty one starts in column 14.
const std::string INDENT(13, ' ');

// Both output and prompts carry the 13-blank indent; an empty line from con().line() gets none,
// which keeps it truly empty.
void say(const std::string& text) { con().line(INDENT + text); }
void ask(const std::string& text) { con().prompt(INDENT + text); }

void colourTable() {
  con().line();
  say("color table " + std::string(46, '_'));
  say("white(0) red(1)  yellow(2)  green(3)  aquamarine(4) pink(5) ");
  say("wheat(6)  grey(7)  browm(8)  blue(9)  blueviolet(10)");
  say("cyan(11)  turquoise(12)  magenta(13)  salmon(14)  black(15)");
  say(std::string(59, '_'));
  con().line();
}

void backgroundTable() {
  con().line();
  say("color table (background only) " + std::string(28, '_'));
  say("black(0) white(1)  user defined (2)");
  say(std::string(59, '_'));
  con().line();
}

// The three ways of reading an answer. An answer that does not read as the
// number asked for brings the prompt again.

// A free-form whole number.
int askWhole(const std::string& prompt) {
  // The loop ends only on an answer that askInt reads; any other brings the same prompt again, so
  // callers never see a failed read.
  for (;;) {
    ask(prompt);
    if (auto v = platform::askInt()) return *v;
  }
}

// A free-form number; one that single precision cannot hold (1e39) reads as none.
float askNumber(const std::string& prompt) {
  for (;;) {
    ask(prompt);
    // askReal yields a double that may lie past float range. The FLT_MAX test refuses 1e39 and
    // infinity, and also a NaN, since the comparison fails for it. This keeps an infinite float
    // out of the tick and axis settings.
    if (auto v = platform::askReal(); v && std::fabs(*v) <= FLT_MAX) return static_cast<float>(*v);
  }
}

// An integer in the first four columns of the answer; an empty answer gives 0.
int askField(const std::string& prompt) {
  for (;;) {
    ask(prompt);
    // Only columns 1 to 4 count, so an answer of 12345 reads as 1234, and anything past column 4
    // is ignored.
    if (auto v = platform::readInt(platform::cols(con().readLine(), 1, 4))) return *v;
  }
}

// Shows the current value after the option's text, then asks for the new one.
void showCurrent(const std::string& text, const std::string& value) {
  con().line();
  say(text + value);
}
float changeTick(const std::string& text, float value) {
  showCurrent(text, platform::fmtFixed(value, 6, 0));
  return askNumber("to > ");
}
float changeEnd(const std::string& text, float value) {
  showCurrent(text, platform::fmtFixed(value, 8, 3));
  return askNumber("to > ");
}
int changeCount(const std::string& text, int value, bool field) {
  showCurrent(text, platform::fmtInt(value, 4));
  return field ? askField("to > ") : askWhole("to > ");
}

void background(int& BGR, int& BGG, int& BGB) {
  backgroundTable();
  con().line();
  // Answers 0 and 1 set all three channels to 0 or to 254. Answer 2 takes each channel as typed.
  // Any other answer keeps the current background.
  switch (askWhole("select new background color [0/1/2] : ")) {
    case 0:
      BGR = BGG = BGB = 0;
      break;
    case 1:
      BGR = BGG = BGB = 254;
      break;
    case 2:
      BGR = askWhole("enter red value [0-255] > ");
      BGG = askWhole("enter green value [0-255] > ");
      BGB = askWhole("enter blue value [0-255] > ");
      break;
    default:
      break;
  }
}

}  // namespace

void PLOPTS(Field<8>& DEV, int& IOPT, int& BGR, int& BGG, int& BGB, Vec<int, 2>& LSTY, Vec<int, 2>& LCOL,
            int& ITXCOL, int& IFRCOL, int& NXSUB, int& NYSUB, int& NZSUB, float& XTICK, float& YTICK,
            float& ZTICK, float& XMAX, float& XMIN, float& YMAX, float& YMIN) {
  switch (IOPT) {
    case 1:
      background(BGR, BGG, BGB);
      break;
    case 2:
      colourTable();
      IFRCOL = askWhole("select new frame color [0-15] : ");
      break;
    case 3:
      colourTable();
      con().line();
      ITXCOL = askWhole("select new text color: [0-15] : ");
      break;
    case 4:
      colourTable();
      // Line and curve colours and styles are read from columns 1 to 4, while frame and text
      // colours are read in free form.
      LCOL(1) = askField("select new line color: [0-15] : ");
      break;
    case 5:
      colourTable();
      LCOL(2) = askField("select new curve color: [0-15] : ");
      break;
    case 6:
      con().line();
      LSTY(1) = askField("select new line style: [0-8] : ");
      break;
    case 7:
      con().line();
      LSTY(2) = askField("select new curve width: [0-8]  : ");
      break;
    case 8:
      XTICK = changeTick("change x axis major tics from: ", XTICK);
      break;
    case 9:
      // Only the x axis count is read in free form; the y and z counts in cases 11 and 13 come
      // from columns 1 to 4.
      NXSUB = changeCount("change x axis minor tics from: ", NXSUB, false);
      break;
    case 10:
      YTICK = changeTick("change y axis major tics from: ", YTICK);
      break;
    case 11:
      NYSUB = changeCount("change y axis minor tics from: ", NYSUB, true);
      break;
    case 12:
      ZTICK = changeTick("change z axis major tics from: ", ZTICK);
      break;
    case 13:
      NZSUB = changeCount("change z axis minor tics from: ", NZSUB, true);
      break;
    case 14:
      XMAX = changeEnd("change x axis max value from: ", XMAX);
      break;
    case 15:
      XMIN = changeEnd("change x axis min value from: ", XMIN);
      break;
    case 16:
      YMAX = changeEnd("change y axis max value from: ", YMAX);
      break;
    case 17:
      YMIN = changeEnd("change y axis min value from: ", YMIN);
      break;
    // Restores the screen device and its colours and styles. Ticks, subdivisions and the axis
    // window keep their current values.
    case 99:
      DEV = "win3";
      BGR = BGG = BGB = 254;
      ITXCOL = IFRCOL = 15;
      LSTY(1) = 1;
      LSTY(2) = 2;
      LCOL(1) = 15;
      LCOL(2) = 1;
      break;
    default:
      break;
  }
}

}  // namespace ringex
