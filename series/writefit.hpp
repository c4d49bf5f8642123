#pragma once
#include <functional>
#include <string>

#include "series/blocks.hpp"
#include "series/field.hpp"

namespace ringex {

// Told of every number that a writer's layout cannot hold: the year it belongs
// to (for a year field, that year) and what it is, as "the value 1234.5".
using UnfitReport = std::function<void(int year, const std::string& what)>;

// The numbers of one series that TRRW's writer (CTYPE "MW", "IW" or "CR")
// would not write as themselves: too wide for their fields, or an index value
// that would read back as the end of the series. Laid out as the writer does.
void TRRW_unfit(const Field<8>& ID, int IFY, int N, const float* X, const int* NSAMP, const Field<2>& CTYPE,
                const UnfitReport& report);
// The same for the compact writer (an empty series included): the first year
// when its field cannot hold it, and values that are no finite number or that
// do not come back as themselves under the series' one power of ten.
void WRCDF_unfit(int IFY, int N, const float* X, const UnfitReport& report);

// The code that the corrected file is written under, for a table read under
// `DTYPE`: "MR" is written as "MW", "IR" as "IW"; "CR" and "CD" stay.
Field<2> writeCode(const Field<2>& DTYPE);

// The numbers of one series of the table that the corrected file's writer would
// not hold, under the table's type code `DTYPE` ("MR", "IR", "CR" or "CD").
void seriesUnfit(const Field<2>& DTYPE, const Field<8>& ID, int IFY, int N, const float* X,
                 const UnfitReport& report);

// A value as the console names it: the shortest text that reads back as it.
std::string shownValue(float v);

// The series of a table that the corrected file's check looks at: every one,
// or those marked. After a check of every series, only a series that has
// changed since needs another look.
class SeriesToCheck {
 public:
  static SeriesToCheck every() { return SeriesToCheck(true); }
  static SeriesToCheck marked() { return SeriesToCheck(false); }
  void mark(int j) { marks_(j) = true; }
  bool includes(int j) const { return every_ || marks_(j); }

 private:
  explicit SeriesToCheck(bool every) : every_(every) {}
  bool every_;
  Vec<bool, MAXSER> marks_;  // by column of the table
};

// Before the corrected file is created: the series of the table checked
// against the columns of their writer. Each number that does not fit is named
// with its series and year, and then the run ends without a corrected file.
void checkCorrectedFits(const SeriesTable& t, const SeriesToCheck& which = SeriesToCheck::every());

}  // namespace ringex
