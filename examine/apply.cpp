#include "examine/apply.hpp"

#include <algorithm>
#include <utility>

#include "examine/examine.hpp"
#include "examine/ringedit.hpp"
#include "platform/console.hpp"
#include "series/writefit.hpp"

namespace ringex {

namespace {
// Moves every column one row down and opens row 1: the common axis gains a year at its start.
void extendAxisBack(SeriesTable& t) {
  const int rows = t.axisLast() - t.axisFirst() + 1;
  for (int c = 1; c <= t.NC; ++c) {
    for (Grid* g : {&t.XALL, &t.XRAW}) {
      for (int r = rows; r >= 1; --r) (*g)(r + 1, c) = (*g)(r, c);
      (*g)(1, c) = MISSING;
    }
  }
  t.axisFirst() -= 1;
}

// Gives up the rows at the start of the common axis that no series holds any
// more (its earliest series lost its first rings), so that they are free at its end.
void trimAxisFront(SeriesTable& t) {
  const int F0 = t.axisFirst();
  int E = t.axisLast();
  for (int c = 1; c <= t.NC; ++c) E = std::min(E, t.IYRS.first(c));
  const int shift = E - F0, rows = t.axisLast() - F0 + 1;
  if (shift <= 0) return;
  for (int c = 1; c <= t.NC; ++c) {
    for (Grid* g : {&t.XALL, &t.XRAW}) {
      for (int r = 1; r + shift <= rows; ++r) (*g)(r, c) = (*g)(r + shift, c);
      for (int r = std::max(rows - shift + 1, 1); r <= rows; ++r) (*g)(r, c) = MISSING;
    }
  }
  t.axisFirst() = E;
}

// Gives up the years at the end of the common axis that no series reaches any more.
void trimAxisEnd(SeriesTable& t) {
  int latest = t.axisFirst();
  for (int c = 1; c <= t.NC; ++c) latest = std::max(latest, t.IYRS.last(c));
  t.axisLast() = std::min(t.axisLast(), latest);
}

// Why the corrected file could not hold series j with years F1 on and the N1
// values of X1, when it could hold the series as it stands (values `X`, NULL
// when it has none); empty when nothing stands in the way.
std::string newlyUnfit(const SeriesTable& t, int j, const float* X, int F1, int N1, const float* X1) {
  std::string why;
  const auto first = [&why](int year, const std::string& what) {
    if (why.empty()) why = "year " + std::to_string(year) + ": " + what + " would not fit the columns of the corrected file";
  };
  seriesUnfit(t.DTYPE, t.IDS(j), F1, N1, X1, first);
  if (why.empty() || X == nullptr) return why;
  const std::string after = why;
  why.clear();
  seriesUnfit(t.DTYPE, t.IDS(j), t.IYRS.first(j), t.length(j), X, first);
  return why.empty() ? after : std::string();
}

void refuse(const CorrectionRecord& c, const std::string& why) {
  platform::con().line(" *** Correction of " + c.CORID.trimmed() + " not carried into the series: " + why);
}
}  // namespace

Applied applyCorrection(SeriesTable& t, const CorrectionRecord& c, float* work, float* serbuf) {
  if (!c.MADE) return Applied::NoRingEdit;
  const int j = c.ICOL;
  if (j < 1 || j > t.NC) {
    refuse(c, "column " + std::to_string(j) + " is no series of the table");
    return Applied::Refused;
  }

  const bool del = c.OPTC == 'D' || c.OPTC == 'd';
  const bool ins = c.OPTC == 'I' || c.OPTC == 'i';
  if (!del && !ins) return Applied::NoRingEdit;  // a merge stays in the examination

  const int F = t.IYRS.first(j), L = t.IYRS.last(j), N = L - F + 1, Y = c.IYRCOR;
  const bool after = isLetter(c.SHIFTC, 'A'), before = isLetter(c.SHIFTC, 'B');

  if (Y < F || Y > (ins ? L + 1 : L)) {
    refuse(c, "year " + std::to_string(Y) + " lies outside the series");
    return Applied::Refused;
  }
  // An insertion that needs a row past an end of the table first frees the
  // rows that deletions left unused.
  if (ins && after && L + 1 - t.axisFirst() + 1 > MAXYR) trimAxisFront(t);
  if (ins && before && F - 1 < t.axisFirst()) trimAxisEnd(t);
  int F0 = t.axisFirst();
  const int L0 = t.axisLast();
  const int D = F - F0;
  if (ins && after && D + N + 1 > MAXYR) {
    refuse(c, "the series would end beyond the table's " + std::to_string(MAXYR) + " years");
    return Applied::Refused;
  }
  if (ins && before && F - 1 < F0 && L0 - F0 + 2 > MAXYR) {
    refuse(c, "the common years would exceed the table's " + std::to_string(MAXYR) + " years");
    return Applied::Refused;
  }

  for (int i = 1; i <= N; ++i) {
    work[i - 1] = t.XALL(D + i, j);
    serbuf[i - 1] = t.XRAW(D + i, j);
  }
  const SeriesYears now = editRing(work, F, L, Y, c.OPTC, c.SHIFTC);
  editRing(serbuf, F, L, Y, c.OPTC, c.SHIFTC);
  const int F1 = now.first, L1 = now.last;  // the series' years after the correction
  // A correction that would leave the series unwritable (a year past what the
  // corrected file's columns hold) would cost every correction of the run.
  const std::string unfit = newlyUnfit(t, j, N > 0 ? &t.XRAW(D + 1, j) : nullptr, F1, L1 - F1 + 1, serbuf);
  if (!unfit.empty()) {
    refuse(c, unfit);
    return Applied::Refused;
  }

  dropYearsGivenUp(F, L, now, [&](int y) { t.XALL(D + y - F + 1, j) = t.XRAW(D + y - F + 1, j) = MISSING; });
  if (ins && L1 > L0) t.axisLast() = L1;
  if (ins && F1 < F0) {
    extendAxisBack(t);
    F0 -= 1;
  }
  t.IYRS.first(j) = F1;
  t.IYRS.last(j) = L1;
  const int N1 = L1 - F1 + 1, D1 = F1 - F0;
  for (int i = 1; i <= N1; ++i) {
    t.XALL(D1 + i, j) = work[i - 1];
    t.XRAW(D1 + i, j) = serbuf[i - 1];
  }
  return Applied::Carried;
}

Applied carryCorrection(SeriesTable& t, float* work, float* serbuf, SeriesToCheck* changed) {
  const CorrectionRecord c = std::exchange(correction(), CorrectionRecord{});
  const Applied a = applyCorrection(t, c, work, serbuf);
  if (a == Applied::Carried && changed != nullptr) changed->mark(c.ICOL);
  return a;
}

}  // namespace ringex
