/*
 * Deletes or inserts one ring by shifting the series' values in place, then reports the series'
 * new first and last years: the shift letter decides whether the start or the end moves.
 */
#include "examine/ringedit.hpp"

#include "examine/examine.hpp"

namespace ringex {

SeriesYears editRing(float* values, int first, int last, int year, char option, char shift) {
  const int N = last - first + 1;
  const int P = year - first;  // place of the year among the values
  const bool after = isLetter(shift, 'A'), before = isLetter(shift, 'B');
  SeriesYears y{first, last};
  if (isLetter(option, 'D')) {
    for (int i = P + 1; i < N; ++i) values[i - 1] = values[i];
    if (before) y.first = first + 1;
    else if (after) y.last = last - 1;
  } else if (isLetter(option, 'I')) {
    // Copies from the end down so each value is moved before it is overwritten, and writes
    // values[N], the spare slot. For example, with first 1990, last 1995 and year 1992, P is 2 and
    // values[3..6] take values[2..5].
    for (int i = N; i > P; --i) values[i] = values[i - 1];
    values[P] = 0.0f;
    if (after) y.last = last + 1;
    else if (before) y.first = first - 1;
  }
  return y;
}

}  // namespace ringex
