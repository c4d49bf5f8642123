#include <cerrno>
#include <cstring>

#include "examine/examine.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "platform/wholefile.hpp"
#include "series/readers.hpp"
#include "series/writefit.hpp"

namespace ringex {

std::string correctedName(const FileName& FNAME) { return FNAME.trimmed() + "_COR"; }

std::string plotFileName(const FileName& FNAME) { return FNAME.trimmed() + "_DATA.PLTS"; }

namespace {

// Ends the run when the corrected file cannot take its name. The name may lead
// to the data file itself: a hard link, or the file that a typed symbolic link
// named.
void refuseName(const std::string& name, const platform::Refusal& r) {
  if (r.kind == platform::Refusal::Kind::DataFile)
    platform::fail(" *** The corrected file " + name + " is the data file itself: nothing is written");
  if (r.kind == platform::Refusal::Kind::Standing)
    platform::fail(" *** Cannot write the corrected file " + name + ": " + r.why);
  if (r.refused()) platform::fail(" *** Cannot create the corrected file " + name + ": " + r.why);
}

}  // namespace

void checkCorrectedFile(const SeriesTable& t, const std::string& name) {
  checkCorrectedFits(t);
  refuseName(name, platform::replaceRefusal(name));
}

void writeCorrectedFile(SeriesTable& t, const std::string& name) {
  checkCorrectedFile(t, name);
  platform::TextUnit& out = platform::unit(COR_UNIT);
  // Written to a temporary file and renamed onto the name only when whole: an
  // earlier file of that name stands until then, a link there is replaced.
  if (!out.createTemp(name)) {
    refuseName(name, out.refusal());
    platform::fail(" *** Cannot create the corrected file " + name + ": " + std::strerror(errno));
  }

  Field<2> CTYPE = writeCode(t.DTYPE);
  try {
    out.writeLine("CORRECTED RING-WIDTH DATA: " + platform::padOut(name, 40));
    static Vec<int, MAXYR> counts;  // written only by the compact writer
    const int NSAMP[1] = {0};
    Field<80> TITLE;
    const Field<3> CEND;
    int NREAD = 0;
    for (int j = 1; j <= t.NC; ++j) {
      int F = t.IYRS.first(j);
      int N = t.length(j);
      // An empty series stops the reading of a Tucson or CRU file: only the
      // compact layout carries one.
      if (N == 0 && CTYPE.sameText("CD")) WRCDF_empty(t.IDS(j).view(), F, COR_UNIT, "   ");
      if (N < 1) continue;
      float* X = &t.XRAW(t.offset(j) + 1, j);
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
  if (!out.commit("the corrected file " + name + " was written"))
    platform::fail(" *** Cannot write the corrected file " + name + ": " + std::strerror(errno));
}

}  // namespace ringex
