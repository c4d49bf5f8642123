#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "series/field.hpp"

namespace ringex {

// Values on the first line of a Tucson series that starts in `year`: the years
// up to, not including, the next multiple of ten.
inline int decadeCount(int year) {
  const int r = year % 10;  // keeps the sign of the year
  if (year >= 0) return 10 - r;
  return r == 0 ? 10 : -r;
}

// Tucson line geometry shared by the reader and the writer.
constexpr int TUCSON_FIELDS = 10;      // values (or value and count pairs) per line
constexpr int MEAS_FIRST_COL = 13;     // measurement value k: columns 13+6(k-1) .. 18+6(k-1)
constexpr int MEAS_WIDTH = 6;
constexpr int INDEX_FIRST_COL = 11;    // index pair k: value 11+7(k-1) .. 14+7(k-1), count 3 more
constexpr int INDEX_VALUE_WIDTH = 4;
constexpr int INDEX_COUNT_WIDTH = 3;
constexpr int INDEX_FILLER = 9990;     // a pair without a value; 9990 or more ends an index series
constexpr int END_HUNDREDTHS = 999;    // end marker of a series in 0.01 mm
constexpr int END_THOUSANDTHS = -9999; // end marker of a series in 0.001 mm
constexpr int MAX_TEXT_LINES = 25;     // text lines one call accepts

// One data line taken apart in the layout of its type.
struct DataLine {
  std::string_view id;  // within the line taken apart
  int year = 0;
  std::array<int, TUCSON_FIELDS + 1> value{};  // 1-based: value(k) of field or pair k
};

// A line as the reader takes it: its type into CTYPE (from the type of the line
// before), then its identifier, year and values; empty for a text line.
std::optional<DataLine> tucsonDataLine(const Field<80>& line, Field<2>& CTYPE);

}  // namespace ringex
