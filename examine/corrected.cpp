#include <cstdio>

#include "examine/examine.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "series/writefit.hpp"

namespace ringex {

std::string correctedName(const Field<40>& FNAME) { return FNAME.trimmed() + "_COR"; }

void writeCorrectedFile(SeriesTable& t, const std::string& name) {
  checkCorrectedFits(t);
  platform::TextUnit& out = platform::unit(COR_UNIT);
  // Create, delete and create again: any earlier file of that name is replaced.
  if (!out.createReplace(name)) platform::fail(" *** Cannot create the corrected file " + name);
  out.closeDelete();
  if (!out.createReplace(name)) platform::fail(" *** Cannot create the corrected file " + name);

  Field<2> CTYPE = t.DTYPE;
  if (CTYPE.sameText("MR")) CTYPE = "MW";
  if (CTYPE.sameText("IR")) CTYPE = "IW";
  try {
    out.writeLine("CORRECTED RING-WIDTH DATA: " + (name.size() <= 40 ? platform::padTo(name, 40) : name));
    const int F0 = t.IYRS.first(t.NC + 1);
    static Vec<int, MAXYR> counts;  // written only by the compact writer
    const int NSAMP[1] = {0};
    Field<80> TITLE;
    const Field<3> CEND;
    int NREAD = 0;
    for (int j = 1; j <= t.NC; ++j) {
      int F = t.IYRS.first(j);
      int N = t.IYRS.last(j) - F + 1;
      if (N < 1) continue;
      float* X = &t.XRAW(F - F0 + 1, j);
      if (CTYPE.sameText("CD")) {
        WRCDF(t.IDS(j).view(), X, counts.data(), N, F, COR_UNIT, "   ");
      } else {
        Field<8> ID = t.IDS(j);
        TRRW(ID, F, N, X, NSAMP, NREAD, COR_UNIT, CTYPE, TITLE, CEND, MAXYR);
      }
    }
  } catch (const platform::RunEnd&) {
    // A corrected file that could not be written whole is none: it goes.
    out.closeDelete();
    throw;
  }
  if (!out.close()) {
    std::remove(name.c_str());
    platform::fail(" *** Write error on the corrected file " + name);
  }
  t.DTYPE = CTYPE;
}

}  // namespace ringex
