#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/runend.hpp"
#include "platform/textunit.hpp"
#include "series/layouts.hpp"
#include "series/readers.hpp"
#include "series/readnotes.hpp"
#include "series/tucson.hpp"

namespace ringex {

namespace {

using layout::FIELDS;
using platform::readInt;

bool allBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Measurement fields a to b of a line hold nothing.
bool blankFields(const Field<80>& line, int a, int b) {
  const layout::Cols c = layout::MEASUREMENT.fields(a, b);
  return allBlank(line.cols(c.from, c.to()));
}

// The type of a line: a value in the first column of a measurement field or
// just after them makes the line an index line when the columns after the
// measurement fields hold anything; with those eleven columns blank it is a
// measurement line; otherwise the type of the line before holds.
void lineType(const Field<80>& line, Field<2>& CTYPE) {
  for (int k = 1; k <= FIELDS + 1; ++k) {
    if (line(layout::typeTestCol(k)) != ' ') {
      const layout::Cols after = layout::AFTER_MEASUREMENTS;
      if (!allBlank(line.cols(after.from, after.to()))) CTYPE = "IR";
      return;
    }
  }
  CTYPE = "MR";
}

// The identifier gives up columns to a year below -999: the place of the "-"
// sign decides how many. A widened year that does not read (a "-" inside an
// identifier, with a letter after it) leaves the line with the usual columns.
bool readIdYear(const Field<80>& line, const layout::Tucson& lay, DataLine& d) {
  int from = lay.year.from;
  if (line(lay.signCol) == '-') from = lay.signCol;
  else if (line(lay.signCol - 1) == '-') from = lay.signCol - 1;
  std::optional<int> y = readInt(line.cols(from, lay.year.to()));
  if (!y && from != lay.year.from) {
    from = lay.year.from;
    y = readInt(line.cols(from, lay.year.to()));
  }
  if (!y) return false;
  d.id = line.cols(1, from - 1);
  d.year = *y;
  return true;
}

std::optional<DataLine> dataLine(const Field<80>& line, const layout::Tucson& lay) {
  DataLine d;
  if (!readIdYear(line, lay, d)) return std::nullopt;
  for (int k = 1; k <= FIELDS; ++k) {
    const layout::Cols v = lay.value(k);
    std::optional<int> value = readInt(line.cols(v.from, v.to()));
    if (!value) return std::nullopt;
    if (lay.countWidth > 0) {
      const layout::Cols c = lay.count(k);
      if (!readInt(line.cols(c.from, c.to()))) return std::nullopt;
    }
    d.value[static_cast<std::size_t>(k)] = *value;
  }
  return d;
}

// The first text line of a call is shown under a heading and kept as the title.
void showTextLine(const Field<80>& line, int& textLines, Field<80>& TITLE) {
  textLines += 1;
  if (textLines > layout::TUCSON_TEXT_LINES) platform::fail("Sbr TRRW:  Over 25 text lines");
  if (textLines == 1) {
    showTitle(line.view());
    TITLE = line;
  } else {
    platform::con().line(" " + line.str());
  }
}

void stepBack(platform::TextUnit& u) {
  if (!u.backspace()) platform::fail(" *** Sbr TRRW: cannot step back one line on " + u.name());
}

void returnTo(platform::TextUnit& u, const platform::TextUnit::Place& p) {
  if (!u.seek(p)) platform::fail(" *** Sbr TRRW: cannot step back on " + u.name());
}

// The identifier and year of a data line, as a later line of its series is
// compared with it.
struct LineId {
  std::string id;
  int year = 0;
};

// Whether a data line carries the identifier of the line before it. A line of
// a year below -999 gives the identifier fewer columns, and the blanks at
// their end may be the year's: there the shorter one, without its blanks,
// begins the longer one.
bool sameId(const LineId& a, const DataLine& b) {
  const auto trimmed = [](std::string_view s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
  std::string_view x = trimmed(a.id), y = trimmed(b.id);
  if (a.year > -1000 && b.year > -1000) return x == y;
  if (x.size() > y.size()) std::swap(x, y);
  return y.substr(0, x.size()) == x;
}

// The next line of the unit that is not blank, taken as a data line; the unit
// returns to where it stood. Empty at the end of the file or for a text line.
std::optional<DataLine> nextDataLine(platform::TextUnit& u, Field<2> CTYPE, Field<80>& next) {
  const platform::TextUnit::Place here = u.place();
  std::string raw;
  bool any = false;
  while (platform::nextLine(u, raw)) {
    next.assign(raw);
    if (!allBlank(next.view())) {
      any = true;
      break;
    }
  }
  returnTo(u, here);
  if (!any) return std::nullopt;
  return tucsonDataLine(next, CTYPE);
}

// Whether the 999 in field k of a measurement line is a ring of a series that
// goes on after it, not the end marker of a series in hundredths: the marker
// of thousandths ends the series later on the same line, or more values follow
// it on its line (or it fills the line) and the next line is the series' next
// decade (`due`).
bool ringOf999(platform::TextUnit& u, const Field<80>& line, const DataLine& d, int k, int count, int due,
               const Field<2>& CTYPE) {
  for (int j = k + 1; j <= count; ++j)
    if (d.value[static_cast<std::size_t>(j)] == layout::END_THOUSANDTHS) return true;
  if (k < count && blankFields(line, k + 1, count)) return false;
  Field<80> next;
  const std::optional<DataLine> n = nextDataLine(u, CTYPE, next);
  return n && sameId({std::string(d.id), d.year}, *n) && n->year == due;
}

// After a header-described series whose layout text is no layout: passes over
// its value lines, whose number is unknown, up to the next line on which a
// series begins, and leaves that line in `line` with the unit after it. False
// at the end of the file.
bool seriesStart(platform::TextUnit& u, const Field<2>& CTYPE, Field<80>& line) {
  std::string raw;
  for (;;) {
    if (!platform::nextLine(u, raw)) return false;
    line.assign(raw);
    if (beginsSeries(u, line, CTYPE)) return true;
  }
}

// One call's series as its lines come: the values in the unit of their field,
// and the years that a gap left missing.
class Series {
 public:
  Series(float* X, int& N, int MAXYR) : X_(X), N_(N), MAXYR_(MAXYR) {}
  // A value joins the series; past MAXYR it is counted and not stored.
  void append(double v) {
    N_ += 1;
    if (N_ <= MAXYR_) X_[N_ - 1] = static_cast<float>(v);
  }
  void gap(int years) {
    missing_.push_back({N_, years});
    for (int i = 0; i < years; ++i) append(MISSING);
  }
  // Ended by the marker of thousandths: every value was read as hundredths.
  void inThousandths() {
    for (int i = 0; i < std::min(N_, MAXYR_); ++i) X_[i] = static_cast<float>(X_[i] * 0.1);
    for (const auto& [from, years] : missing_)
      for (int i = from; i < std::min(from + years, MAXYR_); ++i) X_[i] = MISSING;
  }

 private:
  float* X_;
  int& N_;
  int MAXYR_;
  std::vector<std::pair<int, int>> missing_;  // first place and number of missing years of each gap
};

}  // namespace

std::optional<DataLine> tucsonDataLine(const Field<80>& line, Field<2>& CTYPE) {
  lineType(line, CTYPE);
  // A line with neither a year nor a value (a title of a few characters) is
  // text, not a decade of zeros that the next series would run on from.
  if (allBlank(line.cols(layout::MEASUREMENT.year.from, layout::LINE))) return std::nullopt;
  return dataLine(line, CTYPE.sameText("IR") ? layout::INDEX : layout::MEASUREMENT);
}

// A line of numbers passes as a data line, but seldom with the year of the
// next decade on the line after it.
bool beginsSeries(platform::TextUnit& u, const Field<80>& line, const Field<2>& CTYPE) {
  if (line(layout::DESCRIBED.mark) == '#') return true;
  Field<2> type = CTYPE;
  const std::optional<DataLine> d = tucsonDataLine(line, type);
  if (!d) return false;
  const int count = decadeCount(d->year);
  const bool index = type.sameText("IR");
  for (int k = index ? FIELDS + 1 - count : 1; k <= (index ? FIELDS : count); ++k) {
    const int v = d->value[static_cast<std::size_t>(k)];
    if (index ? v >= layout::INDEX_FILLER : (v == layout::END_HUNDREDTHS || v == layout::END_THOUSANDTHS))
      return true;
  }
  Field<80> after;
  const std::optional<DataLine> next = nextDataLine(u, type, after);
  return next && next->year == d->year + count;
}

ReadReport TRRW_read(Field<8>& ID, int& IFY, int& N, float* X, int& NREAD, int IUNIT, Field<2>& CTYPE,
                     Field<80>& TITLE, int MAXYR) {
  ReadReport report;
  BLANK(TITLE);
  N = 0;
  int dataLines = 0, textLines = 0;
  NREAD = std::max(NREAD, 0) + 1;
  Series series(X, N, MAXYR);

  platform::TextUnit& u = platform::unit(IUNIT);
  Field<80> line;
  std::string raw;
  bool held = false;        // `line` holds the line on which the next series begins
  int due = 0;              // the year of the series' next line
  LineId last;              // the series' last data line
  bool indexLines = false;  // that line is an index line
  for (;;) {
    if (!held) {
      BLANK(line);
      if (!platform::nextLine(u, raw)) {
        // An index series ends where its lines end; any other series read so
        // far has no end: it is lost, and READALL says so.
        if (indexLines && N > 0) return report;
        if (dataLines > 0) report.cutShort = report.line;
        N = NREAD = -999;
        return report;
      }
      line.assign(raw);
    }
    held = false;
    // A blank line holds nothing of a series.
    if (allBlank(line.view())) continue;

    if (dataLines == 0 && line(layout::DESCRIBED.mark) == '#') {
      const long marked = u.lineNumber();
      const Field<8> markedId(line.cols(1, 8));
      stepBack(u);
      const DescribedRead read = DATAR(line, N, X, IFY, IUNIT, MAXYR);
      switch (read.outcome) {
        case Described::Read:
          ID.assign(line.cols(1, 8));
          report.line = read.line;
          return report;
        case Described::NoHeader:
          // No header before the end of the file: the lines from the mark on are lost.
          ID = markedId;
          report.cutShort = marked;
          return report;
        case Described::PassedOver:
          // Not a series of the file: the call reads on from the line after its values.
          N = 0;
          continue;
        case Described::LayoutUnread:
          // Read on from the next line that a series begins on.
          N = 0;
          if (!seriesStart(u, CTYPE, line)) {
            N = NREAD = -999;
            return report;
          }
          held = true;
          continue;
      }
    }

    std::optional<DataLine> d = tucsonDataLine(line, CTYPE);
    const bool index = CTYPE.sameText("IR");
    if (!d) {
      showTextLine(line, textLines, TITLE);
      continue;
    }

    int count = FIELDS;
    int year = d->year;  // the year of the line's first value
    if (++dataLines == 1) {
      report.line = u.lineNumber();
      ID.assign(d->id);
      IFY = d->year;
      count = decadeCount(IFY);
    } else if (indexLines && (!sameId(last, *d) || d->year != due)) {
      // A series of index lines ends where its lines end: this line begins the next one.
      stepBack(u);
      return report;
    } else if (d->year != due) {
      // A later year of the same series leaves the years between missing; an
      // earlier one, or a line of another series run on into this one, is
      // read as its next decade.
      const bool gap = !index && d->year > due && sameId(last, *d);
      report.breaks.push_back({u.lineNumber(), due, d->year, gap});
      if (gap) {
        series.gap(d->year - due);
        count = decadeCount(d->year);
      } else {
        year = due;
      }
    }
    due = year + count;
    last = {std::string(d->id), d->year};
    indexLines = index;

    if (index) {
      // The values of a line stand in the pairs of their years within the decade.
      for (int k = FIELDS + 1 - count; k <= FIELDS; ++k) {
        const int v = d->value[static_cast<std::size_t>(k)];
        if (v >= layout::INDEX_FILLER) return report;
        series.append(v * 0.001);
      }
      continue;
    }
    for (int k = 1; k <= count; ++k) {
      const int v = d->value[static_cast<std::size_t>(k)];
      if (v == layout::END_THOUSANDTHS) {
        series.inThousandths();
        return report;
      }
      if (v == layout::END_HUNDREDTHS && !ringOf999(u, line, *d, k, count, due, CTYPE)) return report;
      series.append(v * 0.01);
    }
    // A line that ends its decade early may carry the end marker after its
    // values, alone on the rest of the line.
    if (count < FIELDS) {
      const int v = d->value[static_cast<std::size_t>(count + 1)];
      if ((v == layout::END_HUNDREDTHS || v == layout::END_THOUSANDTHS) && blankFields(line, count + 2, FIELDS)) {
        if (v == layout::END_THOUSANDTHS) series.inThousandths();
        return report;
      }
    }
  }
}

}  // namespace ringex
