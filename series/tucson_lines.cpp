// Tucson lines as the reader takes them: a line taken apart in the layout of
// its type, and the lines after it looked at without moving on.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fields.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/layouts.hpp"
#include "series/table.hpp"
#include "series/tucson.hpp"

namespace ringex {

using layout::FIELDS;
using platform::allBlank;
using platform::readInt;

namespace {

// --- Taking a line apart ------------------------------------------------------

// The type of a line: a value in the first column of a measurement field or
// just after them makes the line an index line when the columns after the
// measurement fields hold anything; with those eleven columns blank it is a
// measurement line; otherwise the type of the line before holds.
void lineType(const Field<80>& line, Field<2>& CTYPE) {
  const char* c = line.view().data();
  for (int k = 1; k <= FIELDS + 1; ++k) {
    if (c[layout::typeTestCol(k).from - 1] != ' ') {
      if (!allBlank(in(line, layout::AFTER_MEASUREMENTS))) CTYPE = "IR";
      return;
    }
  }
  CTYPE = "MR";
}

// A field of W columns of the usual shape (blanks, then a sign or not and
// digits up to its end, or blanks alone), read as readInt reads it; false for
// any other field, which readInt takes. W is known as the code is made, so
// that each field is read without a loop to run.
template <int W>
[[gnu::always_inline]] inline bool usualField(const char* p, int& value, bool& blank) {
  static_assert(W <= 9);
  int i = 0;
  while (i < W && p[i] == ' ') ++i;
  blank = i == W;
  const bool negative = !blank && p[i] == '-';
  if (!blank && (negative || p[i] == '+')) ++i;
  int v = 0;
  for (; i < W; ++i) {
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(p[i])) - unsigned{'0'};
    if (d > 9) return false;
    v = v * 10 + static_cast<int>(d);
  }
  value = negative ? -v : v;
  return true;
}

// The identifier gives up columns to a year below -999: the place of the "-"
// sign decides how many. A widened year that does not read (a "-" inside an
// identifier, with a letter after it) leaves the line with the usual columns;
// where both read, the line keeps both, and its series decides.
template <const layout::Tucson& LAY>
bool readIdYear(const Field<80>& line, DataLine& d) {
  const char* c = line.view().data();
  int more = 0;  // columns that the year takes from the identifier
  if (c[LAY.signOf(1).from - 1] == '-') more = 1;
  else if (c[LAY.signOf(2).from - 1] == '-') more = 2;
  if (more == 0) {
    // The usual columns: the year read where it stands, as readInt reads it.
    int year = 0;
    bool blank = false;
    if (!usualField<LAY.year.width>(c + LAY.year.from - 1, year, blank)) {
      const std::optional<int> y = readInt(in(line, LAY.year));
      if (!y) return false;
      year = *y;
    }
    d.id.assign(in(line, LAY.id));
    d.year = year;
    return true;
  }
  std::optional<int> y = readInt(in(line, LAY.yearTaking(more)));
  const std::optional<int> usual = readInt(in(line, LAY.year));
  if (!y) {
    more = 0;
    y = usual;
  } else if (usual) {
    d.usual = std::make_pair(Field<8>(in(line, LAY.id)), *usual);
  }
  if (!y) return false;
  d.id.assign(in(line, LAY.idGiving(more)));
  d.year = *y;
  return true;
}

// A field of six columns of blanks and then digits only (or blanks alone),
// read eight bytes at a time, the blanks before the digits taken as zeros.
// False for any other field (a sign, a blank among digits), which
// usualField takes. `p` has two more bytes after the field.
[[gnu::always_inline]] inline bool sixDigits(const char* p, int& value, bool& blank) {
  constexpr std::uint64_t ONES = 0x0101010101010101ULL;
  constexpr std::uint64_t LOW7 = ONES * 0x7F, HIGH = ONES * 0x80;
  constexpr std::uint64_t FIELD = 0xFFFFFFFFFFFF0000ULL;  // its six bytes, the first column the lowest
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  x <<= 16;
  // 0x80 in each byte of the field that is a blank, exactly.
  const std::uint64_t t = x ^ (ONES * ' ');
  const std::uint64_t blanks = ~(((t & LOW7) + LOW7) | t | LOW7) & FIELD;
  // The blanks stand before the digits: with the two bytes below the field
  // they are the lowest bytes, one after the other.
  const std::uint64_t lead = ((blanks | 0x8080ULL) >> 7) * 0xFF;
  if ((lead & (lead + 1)) != 0) return false;
  const std::uint64_t digits = (x & FIELD) | ((blanks >> 7) * 0x10) | 0x3030ULL;
  if ((digits & (ONES * 0xF0)) != ONES * 0x30 || ((digits + ONES * 0x06) & (ONES * 0xF0)) != ONES * 0x30)
    return false;
  std::uint64_t v = digits - ONES * '0';
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
  v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFULL;
  value = static_cast<int>(v);
  blank = blanks == (FIELD & HIGH);
  return true;
}

// The fields of a line in the layout LAY, whose columns are known as the
// code is made.
template <const layout::Tucson& LAY>
std::optional<DataLine> dataLine(const Field<80>& line) {
  DataLine d;
  if (!readIdYear<LAY>(line, d)) return std::nullopt;
  const char* c = line.view().data();
  for (int k = 1; k <= FIELDS; ++k) {
    constexpr int w = LAY.valueWidth;
    int& value = d.value[static_cast<std::size_t>(k)];
    bool& blank = d.blank[static_cast<std::size_t>(k)];
    const char* field = c + LAY.value(k).from - 1;
    bool read = false;
    if constexpr (w == 6) {
      static_assert(LAY.value(FIELDS).to() + 2 <= layout::LINE, "eight bytes from the last field stay in the line");
      read = sixDigits(field, value, blank);
    }
    if (!read && !usualField<w>(field, value, blank)) {
      const std::string_view field = in(line, LAY.value(k));
      const std::optional<int> v = readInt(field);
      if (!v) return std::nullopt;
      value = *v;
      blank = allBlank(field);
    }
    if constexpr (LAY.countWidth > 0) {
      if (!readInt(in(line, LAY.count(k)))) return std::nullopt;
    }
  }
  return d;
}

}  // namespace

void DataLine::takeUsualColumns() {
  id = usual->first;
  year = usual->second;
  usual.reset();
}

bool DataLine::holdsValues(bool index) const {
  for (int k = 1; k <= FIELDS; ++k) {
    const int v = valueAt(k);
    if (index ? v < layout::INDEX_FILLER && v != 0 : !blankAt(k) && !layout::isEndMarker(v)) return true;
  }
  return false;
}

bool DataLine::holdsEnd(bool index) const {
  for (int k = 1; k <= FIELDS; ++k) {
    const int v = valueAt(k);
    if (index ? v >= layout::INDEX_FILLER : !blankAt(k) && layout::isEndMarker(v)) return true;
  }
  return false;
}

// --- Looking ahead --------------------------------------------------------------

void lookAhead(platform::TextUnit& u, Field<2> type, const std::function<bool(const Peek&)>& visit) {
  const platform::TextUnit::Place here = u.place();
  std::string raw;
  Field<80> line;
  while (platform::nextLine(u, raw)) {
    line.assign(raw);
    if (allBlank(line.view())) continue;
    Peek p;
    p.line = tucsonDataLine(line, type);
    p.index = type.sameText("IR");
    if (!visit(p)) break;
  }
  if (!u.seek(here)) platform::fail(" *** Sbr TRRW: cannot step back on " + u.name());
}

std::optional<Peek> nextLineAhead(platform::TextUnit& u, const Field<2>& type) {
  std::optional<Peek> next;
  lookAhead(u, type, [&next](const Peek& p) {
    next = p;
    return false;
  });
  return next;
}

Later laterLines(platform::TextUnit& u, const Field<2>& type, const DataLine& of, int year) {
  constexpr int MOST = MAXYR / FIELDS + 2 * layout::TUCSON_TEXT_LINES;  // more lines than any series has
  Later later;
  int looked = 0;
  lookAhead(u, type, [&](const Peek& p) {
    if (++looked > MOST) return false;
    if (!p.line) return true;
    if (!sameId(of, *p.line)) return false;
    if (!later.nextYear) later.nextYear = p.line->year;
    if (p.line->year == year) later.goesOn = true;
    return !later.goesOn && !p.line->holdsEnd(p.index);
  });
  return later;
}

std::optional<DataLine> tucsonDataLine(const Field<80>& line, Field<2>& CTYPE) {
  lineType(line, CTYPE);
  // A line with neither a year nor a value (a title of a few characters) is
  // text, not a decade of zeros that the next series would run on from.
  if (allBlank(in(line, layout::MEASUREMENT.afterId()))) return std::nullopt;
  return CTYPE.sameText("IR") ? dataLine<layout::INDEX>(line) : dataLine<layout::MEASUREMENT>(line);
}

bool sameId(const DataLine& a, const DataLine& b) {
  const auto trimmed = [](std::string_view s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
  std::string_view x = trimmed(a.id.view()), y = trimmed(b.id.view());
  if (a.year > -1000 && b.year > -1000) return x == y;
  if (x.size() > y.size()) std::swap(x, y);
  return y.substr(0, x.size()) == x;
}

Placement placeLine(const LineFacts& f) {
  if (!f.sameSeries) return f.index ? Placement::NewSeries : Placement::AtDue;
  if (f.year == f.due) return Placement::AtDue;
  const int room = decadeCount(f.year);
  if (!f.index && f.values > room) return Placement::AtDue;
  if (f.year > f.due) return f.endsSeries || f.laterGoesOn ? Placement::OwnYears : Placement::AtDue;
  if (f.holdsAny) return f.index && f.nextGoesOn ? Placement::NewSeries : Placement::AtDue;
  const bool apart = static_cast<long long>(f.year) + room < f.first;
  if (apart && !f.laterGoesOn && !f.nextAtDue) return Placement::AtDue;
  return Placement::OwnYears;
}

// A line of numbers passes as a data line, but seldom with the year of the
// next decade on the line after it.
bool beginsSeries(platform::TextUnit& u, const Field<80>& line, const Field<2>& CTYPE) {
  if (in(line, layout::DESCRIBED.mark) == layout::Described::MARKER) return true;
  Field<2> type = CTYPE;
  const std::optional<DataLine> d = tucsonDataLine(line, type);
  if (!d) return false;
  const int count = decadeCount(d->year);
  const bool index = type.sameText("IR");
  for (int k = index ? FIELDS + 1 - count : 1; k <= (index ? FIELDS : count); ++k) {
    const int v = d->valueAt(k);
    if (index ? v >= layout::INDEX_FILLER : layout::isEndMarker(v)) return true;
  }
  const std::optional<Peek> next = nextLineAhead(u, type);
  return next && next->line && next->line->year == d->year + count;
}

}  // namespace ringex
