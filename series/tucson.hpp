#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/textunit.hpp"
#include "series/field.hpp"
#include "series/layouts.hpp"

namespace ringex {

// Values on the first line of a Tucson series that starts in `year`: the years
// up to, not including, the next multiple of ten.
inline int decadeCount(int year) {
  const int r = year % 10;  // keeps the sign of the year
  if (year >= 0) return 10 - r;
  return r == 0 ? 10 : -r;
}

// One data line taken apart in the layout of its type.
struct DataLine {
  Field<8> id;  // the identifier's columns (fewer before a long year), blank-padded
  int year = 0;
  std::array<int, layout::FIELDS + 1> value{};   // 1-based: value(k) of field or pair k
  std::array<bool, layout::FIELDS + 1> blank{};  // field k (the value of pair k) holds nothing
  // Where a "-" widened the year: the identifier and year that the usual
  // columns give, when they read too.
  std::optional<std::pair<Field<8>, int>> usual;
};

// A line as the reader takes it: its type into CTYPE (from the type of the line
// before), then its identifier, year and values; empty for a text line.
std::optional<DataLine> tucsonDataLine(const Field<80>& line, Field<2>& CTYPE);

// Whether two data lines carry one identifier. A line of a year below -999
// gives the identifier fewer columns, and the blanks at their end may be the
// year's: there the shorter one, without its blanks, begins the longer one.
bool sameId(const DataLine& a, const DataLine& b);

// Whether a series can begin on `line`, the line read last from `u`: a line
// marked "#" in column 80, or a data line that holds its end marker or that the
// next line follows as its next decade. Looks at the next line and returns to
// where the unit stood.
bool beginsSeries(platform::TextUnit& u, const Field<80>& line, const Field<2>& CTYPE);

// Where a data line after a series' first line stands.
enum class Placement {
  AtDue,      // at the year the series' next line was due
  OwnYears,   // at the years it gives
  NewSeries,  // it begins the next series (index lines only)
};

// What the placement of a line looks at: the line, and the series so far.
struct LineFacts {
  int year = 0;   // the year the line gives
  int due = 0;    // the year after the latest one the series holds
  int first = 0;  // the series' first year
  int values = 0;            // fields up to its last value (up to its end marker)
  bool sameSeries = true;    // it carries the series' identifier
  bool index = false;        // a line of the index layout, whose values stand in the pairs of their years
  bool endsSeries = false;   // the series ends on it
  bool holdsAny = false;     // some of the years of its values hold values already
  bool laterGoesOn = false;  // a later line of the series begins where the line's decade ends
  bool nextGoesOn = false;   // the next line of the series does
  bool nextAtDue = false;    // the next line of the series begins at `due`
};

// A line at its due year stands there. Otherwise: a line that goes back stands
// at its own years where they hold nothing yet (it fills a gap, or the series
// begins earlier), unless it stands apart before the series with nothing to go
// on from it, where it is a mistyped year of the due decade; a line that jumps
// ahead stands at its own years, the years between missing, where a later line
// goes on from it or it ends the series; any other line is read at the due year.
// An index series ends at a line of another identifier, and at a line over its
// own years that the next line goes on from.
Placement placeLine(const LineFacts& f);

}  // namespace ringex
