#include "series/writefit.hpp"

#include <charconv>

#include "platform/console.hpp"
#include "platform/runend.hpp"
#include "series/readnotes.hpp"

namespace ringex {

std::string shownValue(float v) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

void seriesUnfit(const Field<2>& DTYPE, const Field<8>& ID, int IFY, int N, const float* X,
                 const UnfitReport& report) {
  // A compact series may be empty; other layouts write no empty series.
  if (DTYPE.sameText("CD")) {
    if (N >= 0) WRCDF_unfit(IFY, N, X, report);
    return;
  }
  if (N < 1) return;
  Field<2> code = DTYPE;
  if (code.sameText("MR")) code = "MW";
  if (code.sameText("IR")) code = "IW";
  TRRW_unfit(ID, IFY, N, X, nullptr, code, report);
}

void checkCorrectedFits(const SeriesTable& t) {
  const int F0 = t.IYRS.first(t.NC + 1);
  int numbers = 0, identifiers = 0;
  for (int j = 1; j <= t.NC; ++j) {
    const int F = t.IYRS.first(j);
    const int N = t.IYRS.last(j) - F + 1;
    if (N < 0) continue;
    if (F - F0 < 0 || F - F0 + N > MAXYR) platform::boundsFault("table row", F - F0 + N, MAXYR);
    const float* X = t.XRAW.column(j) + (F - F0);
    seriesUnfit(t.DTYPE, t.IDS(j), F, N, X, [&](int year, const std::string& what) {
      platform::con().line(" *** Series " + t.IDS(j).trimmed() + ", year " + std::to_string(year) + ": " + what +
                           " does not fit the columns of the corrected file");
      ++(what.rfind("the identifier ", 0) == 0 ? identifiers : numbers);
    });
  }
  if (numbers + identifiers == 0) return;
  auto counted = [](int n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
  std::string unfit;
  if (numbers > 0) unfit = counted(numbers, "number");
  if (identifiers > 0) unfit += (unfit.empty() ? "" : " and ") + counted(identifiers, "identifier");
  platform::con().line(" *** No corrected file is written: " + unfit +
                       (numbers + identifiers == 1 ? " does" : " do") + " not fit its layout");
  endAfterMessage();
}

}  // namespace ringex
