// Reading one series in the Tucson layouts. Each data line is taken apart,
// the end of its series found on it, and the line placed in its series; the
// series' unit is settled by the marker that ends it.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/layouts.hpp"
#include "series/readers.hpp"
#include "series/readnotes.hpp"
#include "series/tucson.hpp"

namespace ringex {

namespace {

using layout::FIELDS;
using platform::allBlank;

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

// --- The years of a series ------------------------------------------------------

// What a year of a series holds while its lines are placed.
enum class Holds : unsigned char {
  Value,
  Mark999,      // a 999 after which the series goes on: a ring in thousandths, else a missing ring
  MissingRing,  // a -9999 with values after it, the series going on
  Nothing,      // a blank field, or a year that no line has reached
};

// Why a year holds nothing.
enum class Empty : unsigned char { Blank, Gap };

// The years of one series as its lines are placed, from the first line's year
// on, earlier years as lines come that go back. Fixed storage for the longest
// series the table takes on either side of its first line; past that a series
// is counted and not stored (it is too long for the table anyway).
class PlacedYears {
 public:
  void start(int year) {
    base_ = year;
    lo_ = year;
    hi_ = year - 1;
    nothing_ = 0;
  }
  // Whether a year may hold nothing: a blank field or a gap was placed.
  bool mayHoldNothing() const { return nothing_ > 0; }
  bool empty() const { return hi_ < lo_; }
  int first() const { return lo_; }
  int last() const { return hi_; }
  long long count() const { return static_cast<long long>(hi_) - lo_ + 1; }

  // Whether any of the years from `a` to `b` holds something.
  bool holdsAny(int a, int b) const {
    for (int y = std::max(a, lo_); y <= std::min(b, hi_); ++y) {
      const Year* c = cell(y);
      if (c && c->holds != Holds::Nothing) return true;
    }
    return false;
  }
  Holds holds(int y) const {
    const Year* c = cell(y);
    return c ? c->holds : Holds::Nothing;
  }
  float value(int y) const {
    const Year* c = cell(y);
    return c ? c->value : MISSING;
  }
  // Where a year that holds nothing comes from.
  long origin(int y) const {
    const Year* c = cell(y);
    return c ? c->line : 0;
  }
  Empty why(int y) const {
    const Year* c = cell(y);
    return c ? c->why : Empty::Gap;
  }

  // Year `y` holds `h`; the years between it and the series hold nothing, from
  // line `line`. Nothing never takes the place of what a year holds.
  [[gnu::always_inline]] void put(int y, Holds h, float v, long line, Empty why = Empty::Blank) {
    if (h == Holds::Nothing) ++nothing_;
    // The usual case: the year after the series' last one.
    if (y == hi_ + 1 && !empty()) {
      if (Year* c = cell(y)) {
        *c = {h, why, v, line};
        hi_ = y;
        return;
      }
    }
    putAnywhere(y, h, v, line, why);
  }

 private:
  [[gnu::noinline]] void putAnywhere(int y, Holds h, float v, long line, Empty why) {
    const Year gap{Holds::Nothing, Empty::Gap, MISSING, line};
    const long long before = count();
    if (empty()) {
      lo_ = hi_ = y;
      set(y, gap);
    }
    while (hi_ < y) set(++hi_, gap);
    while (lo_ > y) set(--lo_, gap);
    // The years new to the series but `y` hold nothing.
    if (count() - before > 1) nothing_ += static_cast<long>(count() - before - 1);
    if (h == Holds::Nothing && holds(y) != Holds::Nothing) return;
    set(y, {h, why, v, line});
  }

  struct Year {
    Holds holds = Holds::Nothing;
    Empty why = Empty::Gap;
    float value = MISSING;
    long line = 0;
  };
  static constexpr int BEFORE = MAXYR + FIELDS;  // room before the first line's year
  static constexpr int ROOM = 2 * BEFORE + MAXYR;

  const Year* cell(int y) const {
    const long long i = static_cast<long long>(y) - base_ + BEFORE;
    return i >= 0 && i < ROOM ? &years_[static_cast<std::size_t>(i)] : nullptr;
  }
  Year* cell(int y) { return const_cast<Year*>(static_cast<const PlacedYears*>(this)->cell(y)); }
  void set(int y, const Year& c) {
    if (Year* at = cell(y)) *at = c;
  }

  int base_ = 0, lo_ = 0, hi_ = -1;
  long nothing_ = 0;  // blank fields and gaps placed
  std::array<Year, ROOM> years_{};
};

PlacedYears& placedYears() {
  static PlacedYears s;
  return s;
}

// --- One call's series ------------------------------------------------------------

// A line placed away from its year, or the series' first line moved within its decade.
struct Moved {
  long line;
  int given, due;
  Placement how;
};
struct Shifted {
  long line;
  int given, values, room;
};
struct Marked {
  long line;
  int year;
  bool ring;  // a -9999 read as a missing ring; else a 999 inside the series
};

class TucsonSeries {
 public:
  TucsonSeries(platform::TextUnit& u, const Field<2>& CTYPE) : u_(u), type_(CTYPE), years_(placedYears()) {}

  // The series' first data line.
  void first(DataLine& d, bool index, long line) {
    index_ = index;
    if (d.usual) firstColumns(d);
    id_ = d;
    years_.start(d.year);
    const int room = decadeCount(d.year);
    if (index) {
      placePairs(d, d.year, line);
      return;
    }
    const FieldsEnd end = measurementEnd(d, d.year, false);
    const int n = end.at > 0 ? end.at - 1 : lastValue(d);
    int from = d.year, fields = end.at > 0 ? end.at - 1 : room;
    // A first line whose values do not fill its decade as the decade rule
    // gives: they end with the decade, as the next line goes on from there.
    if (end.at == 0 && n > 0 && n != room && (n > room || !d.holdsEnd(false))) {
      from = d.year + room - n;
      fields = n;
      shifted_.push_back({line, d.year, n, room});
    }
    placeFields(d, from, fields, line);
    ends_ = end.at > 0;
    thousandths_ = end.thousandths;
    if (end.after) after_.push_back(line);
  }

  // A later data line; false when it belongs to the next series, which then begins on it.
  bool next(DataLine& d, bool index, long line) {
    const int due = years_.last() + 1;
    if (d.usual && d.year != due && d.usual->second == due) d.takeUsualColumns();
    next_.reset();
    LineFacts f;
    f.year = d.year;
    f.due = due;
    f.first = years_.first();
    f.sameSeries = sameId(id_, d);
    f.index = index_;
    const int base = std::min(d.year, due);  // the year of the line's first field, as far as its end tells
    FieldsEnd end;
    if (!index) {
      end = measurementEnd(d, base, true);
      f.values = end.at > 0 ? end.at - 1 : lastValue(d);
    } else {
      f.values = FIELDS + 1 - firstPair(d.year);
    }
    f.endsSeries = index ? d.holdsEnd(true) : end.at > 0;
    if (f.sameSeries && d.year != due) {
      const int decadeEnd = d.year + decadeCount(d.year);
      f.holdsAny = years_.holdsAny(d.year, d.year + std::max(f.values, 1) - 1);
      const Later later = laterLines(u_, type_, id_, decadeEnd);
      f.laterGoesOn = later.goesOn;
      f.nextGoesOn = later.nextYear && *later.nextYear == decadeEnd;
      f.nextAtDue = later.nextYear && *later.nextYear == due;
    }
    const Placement how = placeLine(f);
    if (how == Placement::NewSeries) {
      if (f.sameSeries) moved_.push_back({line, d.year, due, how});
      return false;
    }
    if (d.year != due) moved_.push_back({line, d.year, due, how});
    const int from = how == Placement::OwnYears ? d.year : due;
    if (index) {
      placePairs(d, from, line);
    } else {
      placeFields(d, from, end.at > 0 ? end.at - 1 : std::max(f.values, decadeCount(from)), line);
      ends_ = end.at > 0;
      thousandths_ = end.thousandths;
      if (end.after) after_.push_back(line);
    }
    return true;
  }

  bool ended() const { return ends_; }
  bool index() const { return index_; }

  // The values into X (MAXYR at most), the series' first year and its count;
  // the notes on its lines into `notes`.
  void finish(float* X, int& IFY, int& N, int MAXYR, const Field<8>& ID, std::vector<std::string>& notes) {
    IFY = years_.first();
    const long long n = years_.count();
    N = static_cast<int>(n);
    for (int i = 0; i < std::min(N, MAXYR); ++i) X[i] = yearValue(IFY + i);
    tell(ID, notes);
  }

 private:
  struct FieldsEnd {
    int at = 0;          // the field of the marker that ends the series; 0 when it goes on
    bool thousandths = false;
    bool after = false;  // fields after that marker hold something
  };

  // The field of a measurement line whose marker ends the series, if one does.
  // A marker after which the series goes on is no end: a 999 is a ring in
  // thousandths and a missing ring in hundredths, a -9999 a missing ring. The
  // series goes on after a 999 when its end stands later on the line (the
  // -9999 of thousandths, or a marker after values), or when the next line of
  // the series begins after it and values follow the 999 on its line or on that
  // line, or the 999 fills its line; after a -9999 when values follow it and the
  // end stands later on its line or the next line is the series' next decade.
  // `base` is the year of the line's first field.
  FieldsEnd measurementEnd(const DataLine& d, int base, bool begun) {
    const int room = decadeCount(base);
    for (int k = 1; k <= FIELDS; ++k) {
      if (d.blankAt(k)) continue;
      const int v = d.valueAt(k);
      if (!layout::isEndMarker(v)) {
        begun = true;
        continue;
      }
      bool after = false, thousandthsLater = false, endsLater = false;
      for (int j = k + 1; j <= FIELDS; ++j) {
        if (d.blankAt(j)) continue;
        const bool marker = layout::isEndMarker(d.valueAt(j));
        if (d.valueAt(j) == layout::END_THOUSANDTHS) thousandthsLater = true;
        if (marker && after && !endsLater) endsLater = hasValueBetween(d, k, j);
        after = true;
      }
      // A marker alone before the series' first value, short of the line's
      // decade, ends the series before it begins.
      if (!begun && !after && k < room) return {k, v == layout::END_THOUSANDTHS, false};
      // The next line of the series, after the marker's year.
      const int year = base + k - 1;
      const auto later = [&]() -> const DataLine* {
        const std::optional<Peek>& n = nextLine();
        return n && n->line && sameId(d, *n->line) && n->line->year > year ? &*n->line : nullptr;
      };
      if (v == layout::END_THOUSANDTHS) {
        const DataLine* n = after && !endsLater ? later() : nullptr;
        if (after && (endsLater || (n && n->year == base + room))) {
          inside_[static_cast<std::size_t>(k)] = Holds::MissingRing;
          continue;
        }
        return {k, true, after};
      }
      const DataLine* n = thousandthsLater || endsLater ? nullptr : later();
      if (thousandthsLater || endsLater || (n && (after || k == room || n->holdsValues(false)))) {
        inside_[static_cast<std::size_t>(k)] = Holds::Mark999;
        continue;
      }
      return {k, false, after};
    }
    return {};
  }

  // Whether a field between fields k and j holds a value that is no marker.
  static bool hasValueBetween(const DataLine& d, int k, int j) {
    for (int i = k + 1; i < j; ++i)
      if (!d.blankAt(i) && !layout::isEndMarker(d.valueAt(i))) return true;
    return false;
  }

  // The next non-blank line after the line at hand, looked at once.
  const std::optional<Peek>& nextLine() {
    if (!next_) next_ = nextLineAhead(u_, type_);
    return *next_;
  }

  static int lastValue(const DataLine& d) {
    for (int k = FIELDS; k >= 1; --k)
      if (!d.blankAt(k)) return k;
    return 0;
  }
  // The pair that the value of a line's year stands in.
  static int firstPair(int year) { return FIELDS + 1 - decadeCount(year); }

  // The first line's columns where a "-" may be the sign of a long year or a
  // character of the identifier: the reading under which the next line is the
  // series' next decade.
  void firstColumns(DataLine& d) {
    const std::optional<Peek>& n = nextLine();
    if (!n || !n->line) return;
    const DataLine& next = *n->line;
    const int usualNext = next.usual ? next.usual->second : next.year;
    const bool widened = next.year == d.year + decadeCount(d.year);
    const bool usual = usualNext == d.usual->second + decadeCount(d.usual->second);
    if (!widened && usual) d.takeUsualColumns();
  }

  // Fields 1 to `fields` of a measurement line at the years from `from` on.
  void placeFields(const DataLine& d, int from, int fields, long line) {
    for (int k = 1; k <= std::min(fields, FIELDS); ++k) {
      const int y = from + k - 1;
      Holds& inside = inside_[static_cast<std::size_t>(k)];
      if (d.blankAt(k)) {
        years_.put(y, Holds::Nothing, MISSING, line, Empty::Blank);
      } else if (inside == Holds::MissingRing) {
        years_.put(y, Holds::MissingRing, MISSING, line);
        marked_.push_back({line, y, true});
      } else {
        years_.put(y, inside, static_cast<float>(d.valueAt(k) * 0.01), line);
        if (inside == Holds::Mark999) marked_.push_back({line, y, false});
      }
      inside = Holds::Value;
    }
    inside_.fill(Holds::Value);
  }

  // The pairs of an index line in the decade of `from`: the pair of each year,
  // up to the filler that ends the series.
  void placePairs(const DataLine& d, int from, long line) {
    const int decade = from - (firstPair(from) - 1);
    for (int k = firstPair(d.year); k <= FIELDS; ++k) {
      const int v = d.valueAt(k);
      if (v >= layout::INDEX_FILLER) {
        ends_ = true;
        return;
      }
      years_.put(decade + k - 1, Holds::Value, static_cast<float>(v * 0.001), line);
    }
  }

  float yearValue(int y) const {
    const float x = years_.value(y);
    switch (years_.holds(y)) {
      case Holds::Value:
        return thousandths_ ? static_cast<float>(x * 0.1) : x;
      case Holds::Mark999:
        return thousandths_ ? static_cast<float>(x * 0.1) : MISSING;
      default:
        return MISSING;
    }
  }

  // Every line read away from its year, the first line moved in its decade,
  // the markers read inside the series and every run of years left missing,
  // in the order of their lines.
  void tell(const Field<8>& ID, std::vector<std::string>& notes) {
    struct Note {
      long line;
      std::string text;
    };
    std::vector<Note> all;
    const auto span = [](int a, int b, const char* one, const char* many) {
      return a == b ? std::to_string(a) + one : std::to_string(a) + " to " + std::to_string(b) + many;
    };
    std::vector<std::pair<long, int>> told;  // gaps told with the line that left them: (line, first year)
    for (const Moved& m : moved_) {
      std::string text = "the year " + std::to_string(m.given) + " where " + std::to_string(m.due) + " was due; ";
      if (m.how == Placement::AtDue) {
        text += "its values are read from " + std::to_string(m.due) + " on";
      } else if (m.how == Placement::NewSeries) {
        text += "a series of its own begins there";
      } else if (m.given > m.due && gapLeft(m.line, m.due, m.given - 1)) {
        text += span(m.due, m.given - 1, " is missing", " are missing");
        told.emplace_back(m.line, m.due);
      } else {
        text += "its values stand at their own years";
      }
      all.push_back({m.line, text});
    }
    for (const Shifted& s : shifted_) {
      const int last = s.given + s.room - 1;
      all.push_back({s.line,
                     "the year " + std::to_string(s.given) + " with " + std::to_string(s.values) +
                         " values where its decade has " + std::to_string(s.room) + "; they stand at " +
                         span(last - s.values + 1, last, "", "")});
    }
    // Markers inside the series, a run of them on one line told once.
    for (std::size_t i = 0; i < marked_.size();) {
      std::size_t j = i + 1;
      while (j < marked_.size() && marked_[j].line == marked_[i].line && marked_[j].ring == marked_[i].ring &&
             marked_[j].year == marked_[j - 1].year + 1)
        ++j;
      const Marked& m = marked_[i];
      if (m.ring)
        all.push_back({m.line, "-9999 at " + std::to_string(m.year) + ", with values after it, read as a missing ring"});
      else if (!thousandths_)  // in thousandths a 999 is a ring of 0.999 mm
        all.push_back({m.line, "999 at " + span(m.year, marked_[j - 1].year, " read as a missing ring", " read as missing rings")});
      i = j;
    }
    for (const long line : after_) all.push_back({line, "the values after its end marker are not read"});
    // Runs of years holding nothing, each with the line it comes from.
    for (int y = years_.first(); years_.mayHoldNothing() && y <= years_.last();) {
      if (years_.holds(y) != Holds::Nothing) {
        ++y;
        continue;
      }
      const long line = years_.origin(y);
      const Empty why = years_.why(y);
      int z = y;
      while (z < years_.last() && years_.holds(z + 1) == Holds::Nothing && years_.origin(z + 1) == line &&
             years_.why(z + 1) == why)
        ++z;
      const bool gapTold = std::find(told.begin(), told.end(), std::make_pair(line, y)) != told.end();
      if (why == Empty::Blank)
        all.push_back({line, (y == z ? "no value for " : "no values for ") + span(y, z, "; it is missing", "; they are missing")});
      else if (!gapTold)
        all.push_back({line, span(y, z, " is missing", " are missing")});
      y = z + 1;
    }
    std::stable_sort(all.begin(), all.end(), [](const Note& a, const Note& b) { return a.line < b.line; });
    for (const Note& n : all)
      notes.push_back(" *** Series " + ID.trimmed() + ", line " + std::to_string(n.line) + ": " + n.text);
  }

  // Whether the years from `a` to `b` are still the gap that `line` left.
  bool gapLeft(long line, int a, int b) const {
    for (int y = a; y <= b; ++y)
      if (years_.holds(y) != Holds::Nothing || years_.origin(y) != line || years_.why(y) != Empty::Gap) return false;
    return true;
  }

  platform::TextUnit& u_;
  const Field<2>& type_;
  PlacedYears& years_;
  DataLine id_;  // the series' first line, whose identifier later lines are compared with
  bool index_ = false;
  bool ends_ = false;
  bool thousandths_ = false;
  std::array<Holds, FIELDS + 1> inside_ = [] {
    std::array<Holds, FIELDS + 1> a;
    a.fill(Holds::Value);
    return a;
  }();
  std::optional<std::optional<Peek>> next_;
  std::vector<Moved> moved_;
  std::vector<Shifted> shifted_;
  std::vector<Marked> marked_;
  std::vector<long> after_;
};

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

// A line of the series' identifier that holds only an end marker, right after
// the line on which the series ended: it holds nothing, and is passed over.
void passMarkerLine(platform::TextUnit& u, const Field<2>& CTYPE, const DataLine& last, ReadReport& report) {
  const std::optional<Peek> n = nextLineAhead(u, CTYPE);
  if (!n || !n->line || n->index || !sameId(last, *n->line) || n->line->holdsValues(false) || n->line->blankAt(1))
    return;
  std::string raw;
  while (platform::nextLine(u, raw) && allBlank(raw)) {
  }
  report.passed.push_back(" *** Series " + last.id.trimmed() + ", line " + std::to_string(u.lineNumber()) +
                          ": a line that holds only an end marker after the series' end; it is passed over");
}

}  // namespace

ReadReport TRRW_read(Field<8>& ID, int& IFY, int& N, float* X, int& NREAD, int IUNIT, Field<2>& CTYPE,
                     Field<80>& TITLE, int MAXYR) {
  ReadReport report;
  BLANK(TITLE);
  N = 0;
  int dataLines = 0, textLines = 0;
  NREAD = std::max(NREAD, 0) + 1;

  platform::TextUnit& u = platform::unit(IUNIT);
  TucsonSeries series(u, CTYPE);
  Field<80> line;
  std::string raw;
  bool held = false;  // `line` holds the line on which the next series begins
  for (;;) {
    if (!held) {
      if (!platform::nextLine(u, raw, -1)) {
        // An index series ends where its lines end; any other series read so
        // far has no end: it is lost, and READALL says so.
        if (dataLines > 0 && series.index()) break;
        if (dataLines > 0) report.cutShort = report.line;
        N = NREAD = -999;
        return report;
      }
      line.assign(raw);
    }
    held = false;
    // A blank line holds nothing of a series.
    if (allBlank(line.view())) continue;

    if (dataLines == 0 && in(line, layout::DESCRIBED.mark) == layout::Described::MARKER) {
      const long marked = u.lineNumber();
      const Field<8> markedId(in(line, layout::Described::id()));
      stepBack(u);
      const DescribedRead read = DATAR(line, N, X, IFY, IUNIT, MAXYR);
      switch (read.outcome) {
        case Described::Read:
          ID.assign(in(line, layout::Described::id()));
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
    if (!d) {
      showTextLine(line, textLines, TITLE);
      continue;
    }
    const bool index = CTYPE.sameText("IR");
    const long lineNo = u.lineNumber();
    if (dataLines == 0) {
      series.first(*d, index, lineNo);
      dataLines = 1;
      report.line = lineNo;
      ID.assign(d->id.view());
    } else {
      ++dataLines;
      if (!series.next(*d, index, lineNo)) {
        stepBack(u);
        break;
      }
    }
    if (series.ended()) {
      passMarkerLine(u, CTYPE, *d, report);
      break;
    }
  }
  series.finish(X, IFY, N, MAXYR, ID, report.notes);
  return report;
}

}  // namespace ringex
