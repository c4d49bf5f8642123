#include <cerrno>
#include <cstring>

#include "examine/examine.hpp"
#include "platform/console.hpp"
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

// Why the corrected file cannot take the name, as the console says it; empty
// when nothing stands in the way. The name may lead to the data file itself:
// a hard link, or the file that a typed symbolic link named.
std::string refusalLine(const std::string& name, const platform::Refusal& r) {
  switch (r.kind) {
    case platform::Refusal::Kind::Clear: return {};
    case platform::Refusal::Kind::DataFile:
      return " *** The corrected file " + name + " is the data file itself: nothing is written";
    case platform::Refusal::Kind::Standing: return " *** Cannot write the corrected file " + name + ": " + r.why;
    case platform::Refusal::Kind::Uncreatable: break;
  }
  return " *** Cannot create the corrected file " + name + ": " + r.why;
}

}  // namespace

void checkCorrectedFile(const SeriesTable& t, const std::string& name) {
  checkCorrectedFits(t);
  const std::string refused = refusalLine(name, platform::replaceRefusal(name));
  if (!refused.empty()) platform::fail(refused);
}

void checkPlotFile(const std::string& name) {
  // A page that stands in the way now may be gone by the time of a save; a
  // name that no page can take never is.
  const platform::Refusal r = platform::replaceRefusal(name);
  if (r.kind == platform::Refusal::Kind::Uncreatable)
    platform::fail(" *** Cannot create the plot file " + name + ": " + r.why);
}

bool writeCorrectedFile(SeriesTable& t, const std::string& name, const SeriesToCheck& which) {
  checkCorrectedFits(t, which);
  platform::TextUnit& out = platform::unit(COR_UNIT);
  // Written to a temporary file and renamed onto the name only when whole: an
  // earlier file of that name stands until then, a link there is replaced.
  if (!out.createTemp(name)) {
    const std::string refused = refusalLine(name, out.refusal());
    platform::con().line(!refused.empty() ? refused
                                          : " *** Cannot create the corrected file " + name + ": " + std::strerror(errno));
    return false;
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
    // A corrected file that could not be written whole is none. A line that
    // could not be written has been named; another name may take the file.
    const bool lineFailed = out.writeFailed();
    out.close();
    if (lineFailed) return false;
    throw;
  }
  if (!out.commit("the corrected file " + name + " was written")) {
    platform::con().line(" *** Cannot write the corrected file " + name + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace ringex
