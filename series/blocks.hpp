#pragma once
#include <climits>

#include "series/field.hpp"
#include "series/table.hpp"

namespace ringex {

// A file name as typed, as long as the system takes one: PATH_MAX counts the
// closing NUL, so a name that fills the whole field names no file.
using FileName = Field<PATH_MAX>;

// The series table and what belongs with it; owned by the main dialogue.
struct SeriesTable {
  Grid XALL;                      // values on the common year axis (indices after the spline)
  Grid XRAW;                      // values as read, with corrections applied
  Vec<Field<8>, MAXSER> IDS;      // identifiers in file order
  YearTable IYRS;                 // first and last years; entry NC+1 holds the file's span
  int NC = 0;                     // number of series
  Field<2> DTYPE;                 // "MR", "IR", "CR" or "CD"
  Field<20> UNITS;                // "INDICES" or "MILLIMETERS"

  // The common year axis: the earliest first year (row 1) and the latest last year.
  int& axisFirst() { return IYRS.first(NC + 1); }
  int& axisLast() { return IYRS.last(NC + 1); }
  int axisFirst() const { return IYRS.first(NC + 1); }
  int axisLast() const { return IYRS.last(NC + 1); }
  // Series j: its number of years, and the rows of the axis before its first year.
  int length(int j) const { return IYRS.last(j) - IYRS.first(j) + 1; }
  int offset(int j) const { return IYRS.first(j) - axisFirst(); }
  // Its values in XRAW, from its first year.
  const float* raw(int j) const { return XRAW.column(j) + offset(j); }
};

// The picked series on their own year axis; written by the main dialogue
// before each examination, changed by the corrections, read by the plot.
struct SelectionBlock {
  int NSEL = 0;
  Vec<Field<8>, MAXSER> SERID;
  Vec<int, MAXSER + 1> IFIRST;    // entry NSEL+1: the selection's first year
  Vec<int, MAXSER + 1> ILAST;     // entry NSEL+1: the selection's last year
  Vec<int, MAXSER> ISEL;          // column of the series table that each pick came from
  LazyGrid XSEL;                  // pick k in column k, year y in row(y); made at the first selection

  // The selection's year axis: its earliest first year (row 1) and latest last year.
  int& axisFirst() { return IFIRST(NSEL + 1); }
  int& axisLast() { return ILAST(NSEL + 1); }
  int axisFirst() const { return IFIRST(NSEL + 1); }
  int axisLast() const { return ILAST(NSEL + 1); }
  // Pick k: its number of years.
  int length(int k) const { return ILAST(k) - IFIRST(k) + 1; }
  // The row of XSEL that holds `year`: row 1 is the selection's first year.
  int row(int year) const { return year - axisFirst() + 1; }
};

// Fixed storage for the whole run.
SeriesTable& table();
SelectionBlock& selection();
// The one-series work vector (one value of room beyond MAXYR for an insertion).
Vec<float, MAXYR + 1>& WORK();

}  // namespace ringex
