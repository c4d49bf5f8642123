// The selection and plot blocks filled from picked series the way the
// examination dialogue fills them.
#include "plot_fixture.hpp"

#include <algorithm>

#include "plot/plot.hpp"
#include "series/blocks.hpp"

namespace testing_support {

using namespace ringex;

void fillPlotBlocks(const std::vector<PickedSeries>& series, int izf, int izl, const std::string& fname) {
  SelectionBlock& sel = selection();
  PlotBlock& p = plotBlock();
  sel.NSEL = static_cast<int>(series.size());
  sel.XSEL.fill(MISSING);
  // The bounds start out of range so the first series sets them. They end as the earliest first
  // year and the latest last year, and first is the row base of XSEL.
  int first = 9999, last = -9999;
  for (const auto& s : series) {
    first = std::min(first, s.first);
    last = std::max(last, s.first + static_cast<int>(s.values.size()) - 1);
  }
  for (int l = 1; l <= sel.NSEL; ++l) {
    const PickedSeries& s = series[static_cast<std::size_t>(l - 1)];
    sel.SERID(l).assign(s.id);
    sel.ISEL(l) = l;
    sel.IFIRST(l) = s.first;
    sel.ILAST(l) = s.first + static_cast<int>(s.values.size()) - 1;
    // The row of year y is y - first + 1, so a series starting two years after the earliest fills
    // from row 3. Cells of no series stay MISSING.
    for (std::size_t i = 0; i < s.values.size(); ++i) sel.XSEL(s.first - first + 1 + static_cast<int>(i), l) = s.values[i];
    p.LEGEND(l).assign(s.id);
  }
  sel.axisFirst() = first;
  sel.axisLast() = last;

  p.IZF = izf;
  p.IZL = izl;
  p.IYR0 = first;
  float lo = 9999.0f, hi = -9999.0f;
  int m = 0;
  for (int l = 1; l <= sel.NSEL; ++l) {
    // A series is left out only when its last year is not after izf and its first year is not
    // before izl. Clip entries are numbered by the kept series, not by the pick.
    if (!(sel.ILAST(l) > izf || sel.IFIRST(l) < izl)) continue;
    ++m;
    p.CLIPF(m) = std::max(sel.IFIRST(l), izf);
    p.CLIPL(m) = std::min(sel.ILAST(l), izl);
    for (int y = p.CLIPF(m); y <= p.CLIPL(m); ++y) {
      lo = std::min(lo, sel.XSEL(y - first + 1, l));
      hi = std::max(hi, sel.XSEL(y - first + 1, l));
    }
  }
  p.NCURVE = m;
  p.XMINP = static_cast<float>(izf);
  p.XMAXP = static_cast<float>(izl);
  // The lower bound never goes below zero. With no curve kept, YMINP stays 9999 and YMAXP stays
  // -9999.
  p.YMINP = lo > 0.0f ? lo : 0.0f;
  p.YMAXP = hi;
  p.XLABEL = "          YEARS";
  p.YLABEL = "MILLIMETERS";
  p.PTITLE.assign("         " + fname + " DATA FILE");
  p.PLTFILE.assign(fname + "_DATA.PLTS");
}

}  // namespace testing_support
