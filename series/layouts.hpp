#pragma once
#include <string>
#include <string_view>

#include "platform/textline.hpp"

// The columns of every layout that the system reads and writes. The readers,
// the writers, the format guess and the corrected file's check all take them
// from here. Columns count from 1.
namespace ringex::layout {

// A field of `width` columns from column `from`.
struct Cols {
  int from = 1;
  int width = 0;
  constexpr int to() const { return from + width - 1; }
};

// The columns of a line, blank-padded where the line is short.
inline std::string in(std::string_view line, const Cols& c) { return platform::cols(line, c.from, c.to()); }

// Every line is looked at as this many columns.
inline constexpr int LINE = 80;

// The Tucson layouts: identifier, year, then ten value fields (in the index
// layout ten pairs of value and sample count) side by side. A year below -999
// takes columns from the identifier: a "-" in column `signCol` widens the year
// by one column, a "-" in the column before it by two.
struct Tucson {
  Cols id;          // a line whose year is above -1000
  Cols year;
  int firstValue;   // first column of value 1
  int valueWidth;
  int countWidth;   // 0 in the measurement layout, which has no counts
  int signCol;

  constexpr int step() const { return valueWidth + countWidth; }
  constexpr Cols value(int k) const { return {firstValue + step() * (k - 1), valueWidth}; }
  constexpr Cols count(int k) const { return {value(k).to() + 1, countWidth}; }
  // Fields a to b side by side (none when b is below a).
  constexpr Cols fields(int a, int b) const { return {value(a).from, step() * (b >= a ? b - a + 1 : 0)}; }
};

inline constexpr int FIELDS = 10;  // values (or pairs) per line
inline constexpr Tucson MEASUREMENT{{1, 8}, {9, 4}, 13, 6, 0, 8};
inline constexpr Tucson INDEX{{1, 6}, {7, 4}, 11, 4, 3, 6};

// What tells the two Tucson layouts apart, line by line: the first columns of
// the ten measurement fields and the column after them (blank on a measurement
// line unless a value needs all six columns), and the columns after the
// measurement fields (blank on a measurement line, the last pair on an index line).
constexpr int typeTestCol(int k) { return MEASUREMENT.value(k).from; }  // k = 1 to FIELDS + 1
inline constexpr Cols AFTER_MEASUREMENTS{MEASUREMENT.value(FIELDS).to() + 1, LINE - MEASUREMENT.value(FIELDS).to()};

inline constexpr int END_HUNDREDTHS = 999;     // end marker of a series in 0.01 mm
inline constexpr int END_THOUSANDTHS = -9999;  // end marker of a series in 0.001 mm
inline constexpr int INDEX_FILLER = 9990;      // a pair without a value; 9990 or more ends an index series
inline constexpr int TUCSON_TEXT_LINES = 25;   // text lines one series may bring

// The CRU layout: a header line with identifier and both years, then lines
// of ten value and count pairs in the columns of the index layout's pairs
// (columns 1-10 carry the identifier and the year of the line, not read).
struct Cru {
  Cols id{1, 6};
  Cols first{7, 4};
  Cols last{11, 4};
  Cols firstWide{7, 5};  // both years, when one is below -999
  Cols lastWide{12, 5};
  int valueDecimals = 2;  // implied decimal places of a value field
};
inline constexpr Cru CRU{};
inline constexpr int CRU_TEXT_LINES = 5;

// The compact layout's header line; its values follow under the layout text.
struct Compact {
  Cols countWritten{1, 8};  // the writer's field; the reader takes columns 2-8
  Cols count{2, 7};
  Cols countMark{9, 2};     // "=N"
  Cols first{11, 8};
  Cols firstMark{19, 3};    // "=I "
  Cols id{22, 8};           // the first 8 characters of the name
  Cols name{22, 47};
  Cols exponent{69, 3};
  Cols layoutText{72, 8};
  int mark = 80;            // "~"
  Cols tag{82, 3};
  int nameLength = 40;      // characters of a name that the header holds
};
inline constexpr Compact COMPACT{};
// The writer lays the header's fields side by side.
static_assert(COMPACT.countMark.from == COMPACT.countWritten.to() + 1 && COMPACT.first.from == COMPACT.countMark.to() + 1 &&
              COMPACT.firstMark.from == COMPACT.first.to() + 1 && COMPACT.name.from == COMPACT.firstMark.to() + 1 &&
              COMPACT.exponent.from == COMPACT.name.to() + 1 && COMPACT.layoutText.from == COMPACT.exponent.to() + 1 &&
              COMPACT.mark == COMPACT.layoutText.to() + 1 && COMPACT.count.to() == COMPACT.countWritten.to());
inline constexpr int COMPACT_TEXT_LINES = 3;

// The header line of a series described by its own header inside a Tucson
// file; the series is announced by "#" in column `mark` of a line before it.
struct Described {
  Cols count{3, 8};
  Cols first{13, 8};
  Cols layoutText{23, 8};
  int mark = 80;
};
inline constexpr Described DESCRIBED{};

}  // namespace ringex::layout
