#include <cerrno>
#include <cstring>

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
  // The name may lead to the data file itself: a hard link, or the file that a
  // typed symbolic link named.
  const platform::Same same = platform::unit(DATA_UNIT).sameFile(name);
  if (same == platform::Same::Yes)
    platform::fail(" *** The corrected file " + name + " is the data file itself: nothing is written");
  // Not known not to be: nothing is written either.
  if (same == platform::Same::Unknown)
    platform::fail(" *** Cannot create the corrected file " + name + ": " + std::strerror(errno));
  // Written to a temporary file and renamed onto the name only when whole: an
  // earlier file of that name stands until then, a link there is replaced.
  if (!out.createTemp(name)) platform::fail(" *** Cannot create the corrected file " + name + ": " + std::strerror(errno));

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
      // An empty series stops the reading of a Tucson or CRU file: only the
      // compact layout carries one.
      if (N == 0 && CTYPE.sameText("CD")) WRCDF_empty(t.IDS(j).view(), F, COR_UNIT, "   ");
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
    // A corrected file that could not be written whole is none.
    out.close();
    throw;
  }
  if (!out.commit()) platform::fail(" *** Cannot write the corrected file " + name + ": " + std::strerror(errno));
  t.DTYPE = CTYPE;
}

}  // namespace ringex
