#include "examine/examine.hpp"
#include "platform/console.hpp"

namespace ringex {

namespace {
// Moves every column one row down and opens row 1: the common axis gains a year at its start.
void extendAxisBack(SeriesTable& t) {
  const int rows = t.IYRS.last(t.NC + 1) - t.IYRS.first(t.NC + 1) + 1;
  for (int c = 1; c <= t.NC; ++c) {
    for (Grid* g : {&t.XALL, &t.XRAW}) {
      for (int r = rows; r >= 1; --r) (*g)(r + 1, c) = (*g)(r, c);
      (*g)(1, c) = MISSING;
    }
  }
  t.IYRS.first(t.NC + 1) -= 1;
}

void refuse(const CorrectionRecord& c, const std::string& why) {
  platform::con().line(" *** Correction of " + c.CORID.trimmed() + " not carried into the series: " + why);
}
}  // namespace

bool applyCorrection(SeriesTable& t, const CorrectionRecord& c, float* work, float* serbuf) {
  if (!c.MADE) return false;
  const int j = c.ICOL;
  if (j < 1 || j > t.NC) {
    refuse(c, "column " + std::to_string(j) + " is no series of the table");
    return false;
  }

  const bool del = c.OPTC == 'D' || c.OPTC == 'd';
  const bool ins = c.OPTC == 'I' || c.OPTC == 'i';
  if (!del && !ins) return false;  // a merge stays in the examination

  int F0 = t.IYRS.first(t.NC + 1);
  const int L0 = t.IYRS.last(t.NC + 1);
  const int F = t.IYRS.first(j), L = t.IYRS.last(j), N = L - F + 1, D = F - F0, Y = c.IYRCOR;
  const bool after = isLetter(c.SHIFTC, 'A'), before = isLetter(c.SHIFTC, 'B');

  if (Y < F || Y > (ins ? L + 1 : L)) {
    refuse(c, "year " + std::to_string(Y) + " lies outside the series");
    return false;
  }
  if (ins && after && D + N + 1 > MAXYR) {
    refuse(c, "the series would end beyond the table's " + std::to_string(MAXYR) + " years");
    return false;
  }
  if (ins && before && F - 1 < F0 && L0 - F0 + 2 > MAXYR) {
    refuse(c, "the common years would exceed the table's " + std::to_string(MAXYR) + " years");
    return false;
  }

  for (int i = 1; i <= N; ++i) {
    work[i - 1] = t.XALL(D + i, j);
    serbuf[i - 1] = t.XRAW(D + i, j);
  }
  const int P = Y - F + 1;  // place of year Y in the copy
  if (del) {
    for (float* v : {work, serbuf})
      for (int i = P + 1; i <= N; ++i) v[i - 2] = v[i - 1];
    if (before) {
      t.XALL(D + 1, j) = t.XRAW(D + 1, j) = MISSING;
      t.IYRS.first(j) = F + 1;
    } else if (after) {
      t.XALL(D + N, j) = t.XRAW(D + N, j) = MISSING;
      t.IYRS.last(j) = L - 1;
    }
  } else {
    // The copy holds at most MAXYR values; a value pushed past the last year
    // (no part moves) is dropped unless the series grows by one year.
    const int keep = (after || before) ? N : N - 1;
    for (float* v : {work, serbuf}) {
      for (int i = keep; i >= P; --i) v[i] = v[i - 1];
      v[P - 1] = 0.0f;
    }
    if (after) {
      t.IYRS.last(j) = L + 1;
      if (L + 1 > L0) t.IYRS.last(t.NC + 1) = L + 1;
    } else if (before) {
      t.IYRS.first(j) = F - 1;
      if (F - 1 < F0) {
        extendAxisBack(t);
        F0 -= 1;
      }
    }
  }
  const int F1 = t.IYRS.first(j), N1 = t.IYRS.last(j) - F1 + 1, D1 = F1 - F0;
  for (int i = 1; i <= N1; ++i) {
    t.XALL(D1 + i, j) = work[i - 1];
    t.XRAW(D1 + i, j) = serbuf[i - 1];
  }
  return true;
}

}  // namespace ringex
