#pragma once
#include <array>
#include <functional>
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

  int valueAt(int k) const { return value[static_cast<std::size_t>(k)]; }
  bool blankAt(int k) const { return blank[static_cast<std::size_t>(k)]; }
  // The usual columns in place of the widened year.
  void takeUsualColumns();
  // Whether the line holds a value that is no marker: a line of markers alone
  // carries nothing of a series on.
  bool holdsValues(bool index) const;
  // Whether a series ends on the line, as a look ahead sees it: a marker on a
  // measurement line, a filler on an index line.
  bool holdsEnd(bool index) const;
};

// A line as the reader takes it: its type into CTYPE (from the type of the line
// before), then its identifier, year and values; empty for a text line.
std::optional<DataLine> tucsonDataLine(const Field<80>& line, Field<2>& CTYPE);

// Whether two data lines carry one identifier. A line of a year below -999
// gives the identifier fewer columns, and the blanks at their end may be the
// year's: there the shorter one, without its blanks, begins the longer one.
bool sameId(const DataLine& a, const DataLine& b);

// A later line of the file as the reader would take it.
struct Peek {
  std::optional<DataLine> line;  // empty for a text line
  bool index = false;
};

// Visits the non-blank lines after the one read last from `u`, each as the
// reader takes it (from the line type `type` on), until `visit` says stop or
// the file ends; then the unit stands where it stood, able to step back over
// its last line as before. The one way the reader looks ahead.
void lookAhead(platform::TextUnit& u, Field<2> type, const std::function<bool(const Peek&)>& visit);
// The next non-blank line; empty at the end of the file.
std::optional<Peek> nextLineAhead(platform::TextUnit& u, const Field<2>& type);

// What the later lines of a series tell about a line of it.
struct Later {
  bool goesOn = false;          // one begins in the year asked about
  std::optional<int> nextYear;  // the year of the next one
};
// The lines after the one read last that belong to the series of `of`, text
// lines among them passed over, up to a line of another identifier, the line
// that ends the series or the end of the file.
Later laterLines(platform::TextUnit& u, const Field<2>& type, const DataLine& of, int year);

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
