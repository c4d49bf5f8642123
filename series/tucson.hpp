#pragma once
#include <array>
#include <optional>
#include <string_view>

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
  std::string_view id;  // within the line taken apart
  int year = 0;
  std::array<int, layout::FIELDS + 1> value{};  // 1-based: value(k) of field or pair k
};

// A line as the reader takes it: its type into CTYPE (from the type of the line
// before), then its identifier, year and values; empty for a text line.
std::optional<DataLine> tucsonDataLine(const Field<80>& line, Field<2>& CTYPE);

// Whether a series can begin on `line`, the line read last from `u`: a line
// marked "#" in column 80, or a data line that holds its end marker or that the
// next line follows as its next decade. Looks at the next line and returns to
// where the unit stood.
bool beginsSeries(platform::TextUnit& u, const Field<80>& line, const Field<2>& CTYPE);

}  // namespace ringex
