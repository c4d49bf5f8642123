#pragma once
#include <algorithm>
#include <string_view>

#include "platform/textline.hpp"

// The columns of every layout that the system reads and writes. Each layout is
// one table: its fields named in their order on the line, each with its width,
// side by side from column 1, so that the columns follow from the widths. The
// readers, the writers, the format guess and the corrected file's check take
// every column from here, and take a field from a line with in(line, field).
namespace ringex::layout {

using platform::Cols;
using platform::in;

// Lays fields side by side: each call gives the next `width` columns.
class SideBySide {
 public:
  constexpr explicit SideBySide(int from = 1) : next_(from) {}
  constexpr Cols operator()(int width) {
    const Cols c{next_, width};
    next_ += width;
    return c;
  }

 private:
  int next_;
};

// Every line is looked at as this many columns.
inline constexpr int LINE = 80;
// Characters of an identifier.
inline constexpr int ID_LENGTH = 8;

// ---------------------------------------------------------------------------
// The Tucson layouts. A line of a series: identifier, year, ten value fields
// (in the index layout ten pairs of value and sample count); a full line goes
// on with a gap and the end text.

inline constexpr int FIELDS = 10;  // values (or pairs) per line

// The widths of a Tucson layout's fields, in their order on the line: the
// year is followed by FIELDS groups of a value field and its count field.
struct TucsonWidths {
  int id, year, value, count, gap, endText;
};

struct Tucson {
  Cols id;  // a line whose year is above -1000
  Cols year;
  int valueWidth = 0;
  int countWidth = 0;  // 0 in the measurement layout, which has no counts
  Cols gap;            // blank
  Cols endText;

  constexpr explicit Tucson(const TucsonWidths& w)
      : id{1, w.id}, year{id.to() + 1, w.year}, valueWidth(w.value), countWidth(w.count),
        gap{count(FIELDS).to() + 1, w.gap}, endText{gap.to() + 1, w.endText} {}

  // Value field k (k = 1 to FIELDS) and its count field.
  constexpr Cols value(int k) const { return {year.to() + 1 + (valueWidth + countWidth) * (k - 1), valueWidth}; }
  constexpr Cols count(int k) const { return {value(k).to() + 1, countWidth}; }
  // A year below -999 takes columns from the identifier: a "-" in column
  // signOf(1) widens the year by one column, else a "-" in signOf(2) by two.
  constexpr Cols signOf(int more) const { return {year.from - more, 1}; }
  constexpr Cols idGiving(int more) const { return {id.from, id.width - more}; }
  constexpr Cols yearTaking(int more) const { return {year.from - more, year.width + more}; }
  // The year and the fields: the line after its identifier.
  constexpr Cols afterId() const { return Cols::fromTo(year.from, LINE); }
};

inline constexpr Tucson MEASUREMENT{{.id = 8, .year = 4, .value = 6, .count = 0, .gap = 2, .endText = 3}};
inline constexpr Tucson INDEX{      {.id = 6, .year = 4, .value = 4, .count = 3, .gap = 2, .endText = 3}};

// The markers in the fields of a Tucson series.
inline constexpr int END_HUNDREDTHS = 999;     // end marker of a series in 0.01 mm
inline constexpr int END_THOUSANDTHS = -9999;  // end marker of a series in 0.001 mm
inline constexpr int INDEX_FILLER = 9990;      // a pair without a value; 9990 or more ends an index series
constexpr bool isEndMarker(int v) { return v == END_HUNDREDTHS || v == END_THOUSANDTHS; }
inline constexpr int TUCSON_TEXT_LINES = 25;   // text lines one series may bring

// What tells the two Tucson layouts apart, line by line: the first column of
// each measurement field and the column after them (k = 1 to FIELDS + 1),
// blank on a measurement line unless a value needs all its columns, and the
// columns after the measurement fields (blank on a measurement line, the last
// pair on an index line).
constexpr Cols typeTestCol(int k) { return {MEASUREMENT.value(k).from, 1}; }
inline constexpr Cols AFTER_MEASUREMENTS = Cols::fromTo(MEASUREMENT.value(FIELDS).to() + 1, LINE);

// ---------------------------------------------------------------------------
// The CRU layout: a header line with the identifier and both years, then lines
// of ten pairs of value and sample count in the columns of the index layout's
// pairs (the index layout's identifier and year carry the identifier and the
// year of the line, and are not read).

struct CruHeader {
  Cols id;
  Cols first;
  Cols last;
};
inline constexpr CruHeader CRU_HEADER = [] {
  SideBySide f;
  return CruHeader{.id = f(6), .first = f(4), .last = f(4)};
}();
// Both years, when one is below -999.
inline constexpr CruHeader CRU_WIDE_HEADER = [] {
  SideBySide f;
  return CruHeader{.id = f(6), .first = f(5), .last = f(5)};
}();
inline constexpr const Tucson& CRU_LINE = INDEX;
inline constexpr int CRU_DECIMALS = 2;  // implied decimal places of a value field
inline constexpr int CRU_TEXT_LINES = 5;

// ---------------------------------------------------------------------------
// The compact layout's header line; its values follow under the layout text.

struct Compact {
  Cols count;  // right-justified; the compact reader passes over its first column
  Cols countMark;
  Cols first;
  Cols firstMark;
  Cols name;
  Cols exponent;  // the power of ten
  Cols layoutText;
  Cols mark;
  Cols gap;  // blank
  Cols tag;

  static constexpr std::string_view COUNT_MARK = "=N";
  static constexpr std::string_view FIRST_MARK = "=I ";
  static constexpr std::string_view MARKER = "~";
  static constexpr int NAME_LENGTH = 40;  // characters of a name that the header holds

  constexpr Cols countRead() const { return {count.from + 1, count.width - 1}; }
  constexpr Cols id() const { return {name.from, ID_LENGTH}; }  // the name's first characters
};
inline constexpr Compact COMPACT = [] {
  SideBySide f;
  return Compact{.count = f(8),
                 .countMark = f(2),
                 .first = f(8),
                 .firstMark = f(3),
                 .name = f(47),
                 .exponent = f(3),
                 .layoutText = f(8),
                 .mark = f(1),
                 .gap = f(1),
                 .tag = f(3)};
}();
static_assert(COMPACT.mark.to() == LINE && Compact::COUNT_MARK.size() == COMPACT.countMark.width &&
              Compact::FIRST_MARK.size() == COMPACT.firstMark.width);
inline constexpr int COMPACT_TEXT_LINES = 3;

// The compact reader with header variants knows three forms of header line by
// their markers.
//
// The tilde header is the compact header, read by its two "=" and by its last
// non-blank column L (the marker's) rather than by fixed columns: the count in
// the count field's columns before the first "=" (column k1), the first year in
// the first year's columns before the second "=" (column k2) but after the "N"
// of "=N", the name from after "=I " up to the exponent, and the exponent and
// the layout text before the marker as in the compact header.
struct TildeHeader {
  static constexpr std::string_view MARKER = Compact::MARKER;
  static constexpr std::string_view EQUALS = Compact::COUNT_MARK.substr(0, 1);

  static constexpr Cols count(int k1) {
    return Cols::fromTo(std::max(1, k1 - COMPACT.count.width), k1 - 1);
  }
  static constexpr Cols first(int k1, int k2) {
    return Cols::fromTo(std::max(k1 + COMPACT.countMark.width, k2 - COMPACT.first.width), k2 - 1);
  }
  static constexpr Cols name(int k2, int L) {
    return Cols::fromTo(k2 + COMPACT.firstMark.width, exponent(L).from - 1);
  }
  static constexpr Cols exponent(int L) { return beforeMarker(COMPACT.exponent, L); }
  static constexpr Cols layoutText(int L) { return beforeMarker(COMPACT.layoutText, L); }
  // Columns c of a header that ends as the compact header does, its marker in column L.
  static constexpr Cols beforeMarker(Cols c, int L) { return {c.from + L - COMPACT.mark.from, c.width}; }
};
inline constexpr TildeHeader TILDE{};

// The at-sign header is read as a tilde header once its exponent and layout
// text are made from its own last columns: the exponent 0, and the layout
// "(" r "F" w ".0)" from the columns that hold "(" with the number r of values
// per line and the column that holds the field width w. Its last columns, from
// the exponent's on, laid out here as if its marker stood where the compact
// header's does (TILDE.beforeMarker takes them to the marker's column L):
struct AtSignHeader {
  Cols before;   // not read
  Cols perLine;  // "(" and r
  Cols between;  // not read
  Cols width;    // w
  Cols after;    // not read
  Cols mark;

  static constexpr std::string_view MARKER = "@";
};
inline constexpr AtSignHeader AT_SIGN = [] {
  SideBySide f(COMPACT.exponent.from);
  return AtSignHeader{.before = f(4), .perLine = f(3), .between = f(2), .width = f(1), .after = f(1), .mark = f(1)};
}();
static_assert(AT_SIGN.mark.from == COMPACT.mark.from);

// The bar header: the marker in column 1, the name, the count and the first
// year; the values follow in free form.
struct BarHeader {
  Cols mark;
  Cols name;
  Cols count;
  Cols first;

  static constexpr std::string_view MARKER = "|";
};
inline constexpr BarHeader BAR = [] {
  SideBySide f;
  return BarHeader{.mark = f(1), .name = f(8), .count = f(8), .first = f(8)};
}();

// ---------------------------------------------------------------------------
// The header line of a series described by its own header inside a Tucson
// file. The series is announced by the marker "#" in the mark column of a
// line before its first data line; its identifier is the first columns of its
// title line.

struct Described {
  Cols lead;  // not read: room for the "N" that keeps a header line from being the title
  Cols count;
  Cols afterCount;  // not read
  Cols first;
  Cols afterFirst;  // not read
  Cols layoutText;
  Cols rest;  // not read
  Cols mark;

  static constexpr std::string_view MARKER = "#";
  static constexpr std::string_view NO_TITLE = "N  ";  // how a line begins that is no title

  static constexpr Cols id() { return {1, ID_LENGTH}; }  // of the title line
  static constexpr Cols noTitle() { return {1, static_cast<int>(NO_TITLE.size())}; }
};
inline constexpr Described DESCRIBED = [] {
  SideBySide f;
  return Described{.lead = f(2),
                   .count = f(8),
                   .afterCount = f(2),
                   .first = f(8),
                   .afterFirst = f(2),
                   .layoutText = f(8),
                   .rest = f(49),
                   .mark = f(1)};
}();
static_assert(DESCRIBED.mark.to() == LINE);

}  // namespace ringex::layout
