/*
 * Checks, before a corrected file is written, whether every number of a table's series fits the
 * layout its writer would use. checkCorrectedFits walks the table's columns and hands each chosen
 * series to seriesUnfit. seriesUnfit sends "CD" series to the compact check and every other code
 * to the TRRW check under the code from writeCode. Each report is shown on the console and
 * counted, and any count ends the run.
 */
#include "series/writefit.hpp"

#include <charconv>

#include "platform/console.hpp"
#include "platform/runend.hpp"
#include "series/readnotes.hpp"

namespace ringex {

// to_chars with no format and no precision writes the shortest text that reads back as v.
std::string shownValue(float v) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

Field<2> writeCode(const Field<2>& DTYPE) {
  if (DTYPE.sameText("MR")) return "MW";
  if (DTYPE.sameText("IR")) return "IW";
  return DTYPE;
}

void seriesUnfit(const Field<2>& DTYPE, const Field<8>& ID, int IFY, int N, const float* X,
                 const UnfitReport& report) {
  // A compact series may be empty; other layouts write no empty series.
  if (DTYPE.sameText("CD")) {
    if (N >= 0) WRCDF_unfit(IFY, N, X, report);
    return;
  }
  // Codes other than "CD" skip a series of length zero or less, and TRRW_unfit gets no sample
  // counts.
  if (N < 1) return;
  TRRW_unfit(ID, IFY, N, X, nullptr, writeCode(DTYPE), report);
}

void checkCorrectedFits(const SeriesTable& t, const SeriesToCheck& which) {
  int numbers = 0, identifiers = 0;
  for (int j = 1; j <= t.NC; ++j) {
    const int N = t.length(j);
    if (N < 0 || !which.includes(j)) continue;
    // A row that would run past MAXYR stops the run before its values are read.
    if (t.offset(j) < 0 || t.offset(j) + N > MAXYR) platform::boundsFault("table row", t.offset(j) + N, MAXYR);
    seriesUnfit(t.DTYPE, t.IDS(j), t.IYRS.first(j), N, t.raw(j), [&](int year, const std::string& what) {
      platform::con().line(" *** Series " + t.IDS(j).trimmed() + ", year " + std::to_string(year) + ": " + what +
                           " does not fit the columns of the corrected file");
      // A report whose text begins with "the identifier " counts as an identifier, and any other
      // report counts as a number.
      ++(what.rfind("the identifier ", 0) == 0 ? identifiers : numbers);
    });
  }
  if (numbers + identifiers == 0) return;
  // For example, 1 number and 2 identifiers gives "1 number and 2 identifiers do not fit its
  // layout".
  auto counted = [](int n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
  std::string unfit;
  if (numbers > 0) unfit = counted(numbers, "number");
  if (identifiers > 0) unfit += (unfit.empty() ? "" : " and ") + counted(identifiers, "identifier");
  platform::con().line(" *** No corrected file is written: " + unfit +
                       (numbers + identifiers == 1 ? " does" : " do") + " not fit its layout");
  endAfterMessage();
}

}  // namespace ringex
