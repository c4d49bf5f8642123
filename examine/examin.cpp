#include <algorithm>
#include <cmath>
#include <limits>

#include "examine/examine.hpp"
#include "examine/rings.hpp"
#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/freeform.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "plot/plot.hpp"

namespace ringex {

using platform::con;
using platform::padTo;

namespace {

void buildLabels(PlotBlock& p, const FileName& FNAME, const Field<9>& TITSFX, const Field<5>& XTEXT,
                 const Field<20>& UNITS) {
  p.XLABEL = std::string(10, ' ') + XTEXT.trimmed();
  p.YLABEL = UNITS.view();
  p.PTITLE = std::string(9, ' ') + FNAME.trimmed() + " " + TITSFX.str();
  p.PLTFILE = plotFileName(FNAME);
}

// Widens lo..hi by the cells of series l from year `from` to `to`; false when
// there is none. A cell that is no finite number (an index of a series of
// zeros) has no place on a value axis and is passed over.
bool scan(const SelectionBlock& s, int l, int from, int to, float& lo, float& hi) {
  bool any = false;
  for (int y = from; y <= to; ++y) {
    const float v = s.XSEL(s.row(y), l);
    if (!std::isfinite(v)) continue;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
    any = true;
  }
  return any;
}

// Clip table, value range and labels for the current window, then the drawing.
// The selection's series 1 to `tried` are tried for the window; the clip table
// takes one entry for each that passes, and the next redraw tries as many
// series as the table has entries (the unzoomed plot tries them all again).
void redraw(int& tried, const FileName& FNAME, const Field<9>& TITSFX, const Field<5>& XTEXT,
            const Field<20>& UNITS) {
  const SelectionBlock& s = selection();
  PlotBlock& p = plotBlock();
  int m = 0;
  for (int l = 1; l <= tried; ++l) {
    if (!inWindow(s, p, l)) continue;
    ++m;
    p.CLIPF(m) = std::max(s.IFIRST(l), p.IZF);
    p.CLIPL(m) = std::min(s.ILAST(l), p.IZL);
  }
  p.XMINP = static_cast<float>(p.IZF);
  p.XMAXP = static_cast<float>(p.IZL);
  float smallest = std::numeric_limits<float>::infinity(), largest = -smallest;
  bool any = false;
  int e = 0;
  for (int l = 1; l <= tried; ++l) {
    if (!inWindow(s, p, l)) continue;
    ++e;
    any |= scan(s, l, p.CLIPF(e), p.CLIPL(e), smallest, largest);
  }
  if (!any) {
    // A window without a value is drawn as an empty frame over the values of
    // the whole selection (the years of each pick that have a row), or over
    // 0 to 1 when it holds none.
    const int rowOne = s.axisFirst();
    for (int l = 1; l <= s.NSEL; ++l)
      any |= scan(s, l, std::max(s.IFIRST(l), rowOne), std::min(s.ILAST(l), rowOne + MAXYR - 1), smallest, largest);
    if (!any) {
      smallest = 0.0f;
      largest = 1.0f;
    }
  }
  p.NCURVE = m;
  tried = m;
  p.YMINP = smallest > 0.0f ? smallest : 0.0f;
  p.YMAXP = largest;
  buildLabels(p, FNAME, TITSFX, XTEXT, UNITS);
  PLOTSR();
}

// Asks for the zoom window until both years lie within the selection's span;
// false, after a message, when the span holds no year.
bool zoom(int first, int last) {
  PlotBlock& p = plotBlock();
  if (first > last) {
    con().line();
    con().line(" *** No year to zoom in on: the selection runs from" + platform::fmtYear(first, 6) + " to" +
               platform::fmtYear(last, 6));
    return false;
  }
  for (;;) {
    con().line();
    con().line(" Zoom in on the" + platform::fmtYear(first, 6) + platform::fmtYear(last, 6) + " period:");
    platform::promptArrow("            First year");
    std::optional<int> a = platform::askInt();
    if (!a || *a < first || *a > last) continue;
    platform::promptArrow("             Last year");
    std::optional<int> b = platform::askInt();
    if (!b || *b < first || *b > last) continue;
    p.IZF = *a;
    p.IZL = *b;
    return true;
  }
}

char askOption() {
  con().line();
  con().line(" So, like enter your option already:");
  con().line(padTo("   [Z]oom in to problem interval", 39) + "Z");
  con().line(padTo("   [U]nzoom back to full series", 39) + "U");
  con().line(padTo("   [I]nsert a missing ring", 39) + "I");
  con().line(padTo("   [D]elete an extra ring", 39) + "D");
  platform::promptArrow(padTo("   [Q]uit this stuff, okay?", 39) + "Q");
  return firstChar(con().readLine());
}

}  // namespace

void EXAMIN(const FileName& FNAME, const Field<9>& TITSFX, const Field<5>& XTEXT, const Field<20>& UNITS) {
  SelectionBlock& s = selection();
  PlotBlock& p = plotBlock();
  int first = s.IFIRST(1), last = s.ILAST(1);
  for (int k = 1; k <= s.NSEL; ++k) {
    first = std::min(first, s.IFIRST(k));
    last = std::max(last, s.ILAST(k));
    p.LEGEND(k) = s.SERID(k);
  }
  int tried = s.NSEL;
  p.IYR0 = first;
  p.IZF = first;
  p.IZL = last;
  // A correction handed back is drawn, and then the main dialogue carries it.
  for (bool handedBack = false; ; ) {
    redraw(tried, FNAME, TITSFX, XTEXT, UNITS);
    if (handedBack) return;
    for (bool drawn = false; !drawn;) {
      const char option = askOption();
      // A zoom or correction that cannot be made asks for the option again.
      switch (option) {
        case 'Z': case 'z':
          if (!zoom(first, last)) continue;
          break;
        case 'U': case 'u':
          p.IZF = first;
          p.IZL = last;
          tried = s.NSEL;
          break;
        case 'Q': case 'q':
          if (correctionsCarried() > 0)
            con().line(" *** No corrected file was written: the corrections of this run are lost");
          con().line(" Okay, so STOP already!");
          throw platform::RunEnd{true, 0};
        case 'I': case 'i': case 'D': case 'd': case 'M': case 'm':
          switch (correctRing(option)) {
            case RingCorrection::HandedBack: handedBack = true; break;
            case RingCorrection::Kept: break;
            case RingCorrection::Impossible: continue;
            case RingCorrection::LeftAsItWas: return;
          }
          break;
        default:
          return;
      }
      drawn = true;
    }
  }
}

}  // namespace ringex
