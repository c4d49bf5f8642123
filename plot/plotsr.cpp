#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/textline.hpp"
#include "platform/wholefile.hpp"
#include "plot/plot.hpp"
#include "plot/plotlib.hpp"
#include "series/blocks.hpp"

namespace ringex {

using platform::con;

PlotBlock& plotBlock() {
  static PlotBlock p;
  return p;
}
PlotSettings& plotSettings() {
  static PlotSettings s;
  return s;
}

void LJUST(std::span<char> STR) {
  if (STR.empty() || STR.front() != ' ') return;
  auto text = std::find_if(STR.begin(), STR.end(), [](char c) { return c != ' '; });
  if (text == STR.end()) return;
  auto rest = std::copy(text, STR.end(), STR.begin());
  std::fill(rest, STR.end(), ' ');
}

namespace {

const char* const MENU[] = {
    "|************* plot options menu *************|",
    "| replot            [0]  minor ticks  y  [11] |",
    "| background color  [1]  major ticks  z  [12] |",
    "| frame color       [2]  minor ticks  z  [13] |",
    "| text color        [3]  max. x          [14] |",
    "| line color        [4]  min. x          [15] |",
    "| curve  color      [5]  max. y          [16] |",
    "| curve style       [6]  min. y          [17] |",
    "| curve width       [7]                  [  ] |",
    "| major ticks  x    [8]                  [  ] |",
    "| minor ticks  x    [9]                  [  ] |",
    "| major ticks  y   [10]                  [  ] |",
    "|                                             |",
    "|           reset plot options  [99]          |",
    "|---------------------------------------------|",
    "|          [s]ave plot   <[c]ontinue>         |",
    "|_____________________________________________|",
};

void edit(PlotSettings& s) {
  PLOPTS(s.DEV, s.IOPT, s.BGR, s.BGG, s.BGB, s.LSTY, s.LCOL, s.ITXCOL, s.IFRCOL, s.NXSUB, s.NYSUB, s.NZSUB,
         s.XTICK, s.YTICK, s.ZTICK, s.XMAX, s.XMIN, s.YMAX, s.YMIN);
}

// Every start of a plot from the plot block: default settings, the block's
// ranges with ticks chosen for them, labels moved to the left.
void restart(PlotSettings& s, PlotBlock& p) {
  s.DEV = "win3";
  s.IOPT = 99;
  edit(s);
  s.XMIN = p.XMINP;
  s.XMAX = p.XMAXP;
  s.YMIN = p.YMINP;
  s.YMAX = p.YMAXP;
  AXTICS(s.XMIN, s.XMAX, s.YMIN, s.YMAX, s.ZMIN, s.ZMAX, s.NXSUB, s.NYSUB, s.NZSUB, s.XTICK, s.YTICK, s.ZTICK);
  LJUST(p.XLABEL);
  LJUST(p.YLABEL);
  LJUST(p.PTITLE);
}

// The series of the window, one polyline each, from their clip entries.
void curves(const PlotSettings& s, const PlotBlock& p, const SelectionBlock& sel) {
  static Vec<double, MAXYR> XP, YP;
  PlotLib& pl = plotLib();
  int k = 0;
  for (int L = 1; L <= p.NCURVE; ++L) {
    if (!inWindow(sel, p, L)) continue;
    ++k;
    const int F = p.CLIPF(k), T = p.CLIPL(k);
    const int NP = T - F + 1;
    for (int c = 1; c <= NP; ++c) {
      XP(c) = static_cast<float>(F + c - 1);
      YP(c) = sel.XSEL(sel.row(F + c - 1), L);
    }
    if (L == 1) {
      pl.lsty(s.LSTY(1));
      pl.col0(s.LCOL(2));
      pl.width(s.LSTY(2));
    } else {
      pl.col0(s.LCOL(1));
      pl.lsty(1);
      pl.width(1);
    }
    if (!emptyEntry(p, k)) pl.line(NP, XP.data(), YP.data());
  }
}

// Identifiers six to a row below the plot, the first in the first series' colour.
void legend(const PlotSettings& s, const PlotBlock& p) {
  PlotLib& pl = plotLib();
  float DISP = 8.0f, POS = 0.0f;
  pl.schr(0.0, 0.7);
  pl.col0(s.LCOL(2));
  pl.mtex("b", DISP, POS, 0.0, p.LEGEND(1).trimmed());
  pl.col0(s.LCOL(1));
  for (int I = 2; I <= p.NCURVE; ++I) {
    POS = static_cast<float>(POS + 0.175);
    if ((I - 1) % 6 == 0) {
      DISP = static_cast<float>(DISP + 1.5);
      POS = 0.0f;
    }
    pl.mtex("b", DISP, POS, 0.0, p.LEGEND(I).trimmed());
  }
}

// One plotting stream from device choice to end; on the screen the end waits
// until the page is dismissed. A drawing that fails says why; the run goes on.
void drawing(const PlotSettings& s, const PlotBlock& p, const SelectionBlock& sel) {
  PlotLib& pl = plotLib();
  if (s.DEV.sameText("win3") && !pl.screenNamed()) {
    const char* display = std::getenv("DISPLAY");
    con().line();
    con().line(std::string("             *** No screen for the plot window (DISPLAY ") +
               (display != nullptr ? "\"" + std::string(display) + "\"" : "not set") + ")");
    return;
  }
  pl.sdev(s.DEV.trimmed());
  pl.scol0(0, 255, 255, 255);
  pl.scol0(15, 0, 0, 0);
  pl.scolbg(s.BGR, s.BGG, s.BGB);
  pl.init();
  pl.fontld(1);
  pl.font(1);
  pl.ssub(1, 1);
  pl.adv(0);
  pl.vpor(0.12, 0.95, 0.25, 0.90);
  pl.wind(s.XMIN, s.XMAX, s.YMIN, s.YMAX);
  pl.col0(s.IFRCOL);
  pl.axes(s.XMIN, s.YMIN, "abinst", s.XTICK, s.NXSUB, "abinstv", s.YTICK, s.NYSUB);
  pl.col0(s.ITXCOL);
  pl.lab(p.XLABEL.trimmed(), p.YLABEL.trimmed(), p.PTITLE.trimmed());
  curves(s, p, sel);
  legend(s, p);
  const std::string failed = pl.end();
  if (!failed.empty()) {
    con().line();
    con().line("             *** The drawing failed: " + failed);
  }
}

void showMenu() {
  const std::string margin(15, ' ');
  con().line();
  con().line();
  for (const char* text : MENU) con().line(margin + text);
  con().line();
  con().prompt(margin + " enter option number > ");
}

// The menu's number: the two characters as a whole number, blanks ignored.
std::optional<int> menuNumber(const std::string& answer) {
  if (answer.find_first_of("0123456789") == std::string::npos) return std::nullopt;
  return platform::readInt(answer);
}

// A save is refused, with the file and the reason, before the library is
// asked to draw: the page could not take the place of what stands there.
bool plotFileReplaceable(const std::string& name) {
  const platform::Refusal r = platform::replaceRefusal(name);
  if (!r.refused()) return true;
  con().line();
  con().line("             *** Cannot create the plot file " + name + ": " + r.why);
  return false;
}

}  // namespace

void PLOTSR() {
  PlotSettings& s = plotSettings();
  PlotBlock& p = plotBlock();
  const SelectionBlock& sel = selection();
  restart(s, p);
  drawing(s, p, sel);
  for (;;) {
    s.DEV = "win3";
    showMenu();
    const std::string answer = platform::padTo(con().readLine(), 2);
    if (answer == "S " || answer == "s ") {
      s.DEV = "psc";
      const std::string name = p.PLTFILE.trimmed();
      if (!plotFileReplaceable(name)) continue;
      plotLib().sfnam(name);
      drawing(s, p, sel);
      continue;
    }
    if (answer == "C " || answer == "c " || answer == "  " || answer == "Y " || answer == "y ") return;
    const std::optional<int> n = menuNumber(answer);
    if (n && *n >= 1 && *n <= 17) {
      s.IOPT = *n;
      edit(s);
    } else if (n && *n == 0) {
      drawing(s, p, sel);
    } else if (n && *n == 99) {
      restart(s, p);
      drawing(s, p, sel);
    } else {
      con().line();
      con().line("             Unknown option " + answer + " re-enter a valid request");
    }
  }
}

}  // namespace ringex
