#pragma once

namespace ringex {

// The years of a series after a ring edit.
struct SeriesYears {
  int first = 0;
  int last = 0;
};

// One ring edit on the values of a series, `values`[0] for year `first` and
// `last` its last year: `option` I (or i) inserts a ring of 0.0 at `year`, D
// (or d) deletes the ring of `year`. `shift` A (or a) moves the part after the
// change, B (or b) the part before it, one year; with any other shift the
// years stay: an insertion drops the old last value and a deletion leaves it
// in the last two years. `values` has room for one value more than the
// series holds; the year lies within the series (up to one year after it for
// an insertion). Returns the series' years after the edit.
SeriesYears editRing(float* values, int first, int last, int year, char option, char shift);

// The years from `first` to `last` that a series no longer holds after an
// edit that left it `now` lose their values: `drop`(year) for each of them.
template <class Drop>
void dropYearsGivenUp(int first, int last, SeriesYears now, Drop drop) {
  for (int y = first; y < now.first; ++y) drop(y);
  for (int y = now.last + 1; y <= last; ++y) drop(y);
}

}  // namespace ringex
