#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "platform/fields.hpp"
#include "platform/runend.hpp"
#include "platform/textunit.hpp"
#include "series/layouts.hpp"
#include "series/readers.hpp"
#include "series/tucson.hpp"
#include "series/writefit.hpp"

namespace ringex {

namespace {

using layout::FIELDS;
using layout::INDEX;
using layout::MEASUREMENT;
using platform::fitsInt;

// A value times `scale` in single precision, to the nearest integer, halves
// away from zero. What cannot be an integer shows as asterisks in any field.
long long scaled(float x, float scale) {
  const float p = x * scale;
  if (!(std::fabs(p) <= 1e15f)) return LLONG_MAX;  // too large, infinite or no number
  // Below 2^50 a half added in double is exact, and the cast cuts toward zero.
  return static_cast<long long>(static_cast<double>(p) + (p < 0.0f ? -0.5 : 0.5));
}

// The value field of the CRU layout: 4 columns that the reader takes with two
// implied decimals, or with the point where one is written. The value in
// hundredths where they give it back, else its digits with a written point
// (.123, 123., -10.), as every value that the reader gives came from such a
// field. Empty when no 4 columns give the value back.
std::string cruValueField(float x) {
  auto givesBack = [x](const std::string& field) {
    const std::optional<double> r = platform::readReal(field, 2);
    return r && static_cast<float>(*r) == x;
  };
  const long long v = scaled(x, 100.0f);
  if (fitsInt(v, INDEX.valueWidth)) {
    std::string field = platform::fmtInt(v, INDEX.valueWidth);
    if (givesBack(field)) return field;
  }
  for (int d = 3; d >= 0; --d) {
    std::string field = platform::fixedText(x, d);
    platform::dropLeadingZero(field);
    if (field.size() <= static_cast<std::size_t>(INDEX.valueWidth) && givesBack(field))
      return std::string(static_cast<std::size_t>(INDEX.valueWidth) - field.size(), ' ') + field;
  }
  return {};
}

// The numbers of a series' lines go to a sink, one by one, and make up the
// text of each line: the writer writes the line out; the check looks at the
// numbers and reads the line back. Every number comes with its field width; a
// value also with its place i in X and whether the layout holds it (it fits
// its field and reads back as itself).
class LineText {
 public:
  void begin(std::string_view id) {
    n_ = 0;
    text(id);
  }
  void year(long long y, int w) { number(y, w); }
  void value(long long v, int w, int, bool) { number(v, w); }
  void valueText(std::string_view field, int, bool) { text(field); }
  void count(long long c, int w, int) { number(c, w); }
  void filler(long long v, int w) { number(v, w); }
  // Whether the sink takes the values: a writer always does.
  bool needsValue() const { return true; }
  void text(std::string_view s) {
    room(s.size());
    std::memcpy(line_.data() + n_, s.data(), s.size());
    n_ += s.size();
  }

 protected:
  void number(long long v, int w) {
    if (w <= 0) return;
    room(static_cast<std::size_t>(w));
    platform::putInt(line_.data() + n_, v, w);
    n_ += static_cast<std::size_t>(w);
  }
  std::string_view line() const { return {line_.data(), n_}; }

 private:
  // Every line of the layouts is shorter than the room it has.
  void room(std::size_t more) const {
    if (n_ + more > line_.size())
      platform::boundsFault("line text", static_cast<long>(n_ + more), static_cast<long>(line_.size()));
  }
  std::array<char, 128> line_;  // the line is its first n_ characters
  std::size_t n_ = 0;
};

class LineSink : public LineText {
 public:
  explicit LineSink(platform::TextUnit& out) : out_(out) {}
  void end() { out_.writeLine(line()); }

 private:
  platform::TextUnit& out_;
};

class FitSink : public LineText {
 public:
  // `lineType` "MR" or "IR": the type that the Tucson reader must find in every
  // line; empty for the CRU layout, whose reader takes its lines by their slots.
  FitSink(const Field<8>& ID, int IFY, const float* X, std::string_view lineType, const UnfitReport& report)
      : ID_(ID), IFY_(IFY), X_(X), type_(lineType), report_(report) {
    if (type_ == "MR") lay_ = &MEASUREMENT;
    if (type_ == "IR") lay_ = &INDEX;
  }
  void begin(std::string_view id) {
    LineText::begin(id);
    if (lines_ == 0) firstId_ = id;
  }
  // The year decides whether the line must be read back: only one whose year
  // takes columns from the identifier, or whose identifier holds a "-" where
  // the reader looks for the sign of such a year. Any other line reads back
  // as itself, as its numbers fit: the reader takes its identifier and year
  // from their usual columns, and its type stays (a measurement line leaves
  // the columns after its fields blank, an index line fills them). Such a
  // line needs no text.
  void year(long long y, int w) {
    readBack_ = lay_ != nullptr && (w != lay_->year.width || in(line(), lay_->signOf(1)) == "-" ||
                                    in(line(), lay_->signOf(2)) == "-");
    if (readBack_) LineText::year(y, w);
    year_ = y;
    if (!fitsInt(y, w)) unfit(static_cast<int>(y), "the year");
  }
  void value(long long v, int w, int i, bool holds) {
    if (readBack_) LineText::value(v, w, i, holds);
    if (!holds) unfit(IFY_ + i, "the value " + shownValue(X_[i]));
  }
  void valueText(std::string_view field, int i, bool holds) {
    if (readBack_) LineText::valueText(field, i, holds);
    if (!holds) unfit(IFY_ + i, "the value " + shownValue(X_[i]));
  }
  void count(long long c, int w, int i) {
    if (readBack_) LineText::count(c, w, i);
    if (!fitsInt(c, w)) unfit(IFY_ + i, "the sample count " + std::to_string(c));
  }
  void filler(long long v, int w) {
    if (readBack_) LineText::filler(v, w);
  }
  // Every value of the series is known to hold, as they all lie well inside
  // what the layout's value field takes: a line that is not read back needs
  // none of them.
  void valuesHold() { valuesHold_ = true; }
  bool needsValue() const { return readBack_ || !valuesHold_; }
  void text(std::string_view s) {
    if (readBack_) LineText::text(s);
  }
  // A line whose numbers all fit must read back as a data line of its type, the
  // first one with the identifier and year written: a "-" of the identifier
  // where the reader looks for the sign of a long year would move the year or
  // make the line text.
  void end() {
    const bool first = lines_++ == 0;
    if (fits_ && readBack_ && !idNamed_) {
      const ReadsBack r = readsBack(first);
      if (r == ReadsBack::No) nameIdentifier(year_);
      if (r == ReadsBack::WithNextLine) firstNeedsNext_ = true;
    }
    fits_ = true;
  }
  // After the series' last line.
  void done() {
    if (firstNeedsNext_ && lines_ == 1 && !idNamed_) nameIdentifier(IFY_);
  }

 private:
  void unfit(int year, const std::string& what) {
    report_(year, what);
    fits_ = false;
  }
  enum class ReadsBack { Yes, No, WithNextLine };
  // A line whose "-" may be the sign of a long year or part of the identifier
  // reads back through its usual columns where its year is the one due, and a
  // series' first line where the next line is its next decade in those columns.
  ReadsBack readsBack(bool first) const {
    const Field<80> text(line());
    Field<2> type(type_);
    const std::optional<DataLine> d = tucsonDataLine(text, type);
    if (!d || !type.sameText(type_)) return ReadsBack::No;
    if (d->year == year_) return !first || d->id == Field<8>(firstId_) ? ReadsBack::Yes : ReadsBack::No;
    if (!d->usual || d->usual->second != year_) return ReadsBack::No;
    if (!first) return ReadsBack::Yes;
    return d->usual->first == Field<8>(firstId_) ? ReadsBack::WithNextLine : ReadsBack::No;
  }
  void nameIdentifier(long long year) {
    report_(static_cast<int>(year), "the identifier " + ID_.trimmed());
    idNamed_ = true;
  }

  const Field<8>& ID_;
  int IFY_;
  const float* X_;
  std::string_view type_;
  const layout::Tucson* lay_ = nullptr;  // the layout of a Tucson line type; none for CRU
  const UnfitReport& report_;
  std::string firstId_;  // the identifier as the first line holds it
  long long year_ = 0;   // the year of the line at hand
  int lines_ = 0;
  bool fits_ = true;     // every number of the line at hand fits
  bool readBack_ = false;  // the line at hand must be read back
  bool idNamed_ = false;
  bool firstNeedsNext_ = false;  // the first line reads back only if another line follows it
  bool valuesHold_ = false;
};

// Identifier and year of one line: the year's width decides how much of the
// identifier fits.
template <class Sink>
void idAndYear(Sink& s, const Field<8>& ID, int year, const layout::Tucson& lay) {
  int more = 0;  // columns that the year takes from the identifier
  if (year == -1000 || year <= -10000) more = 2;
  else if (year < -1000) more = 1;
  s.begin(in(ID, lay.idGiving(more)));
  s.year(year, lay.yearTaking(more).width);
}

template <class Sink>
void layMeasurements(const Field<8>& ID, int IFY, int N, const float* X, const Field<3>& CEND, Sink& s) {
  int year = IFY;
  int fields = decadeCount(IFY);
  int next = 0;  // values laid out so far
  for (;;) {
    idAndYear(s, ID, year, MEASUREMENT);
    int k = 0;
    bool ended = false;
    while (k < fields && !ended) {
      ++k;
      if (next < N) {
        if (s.needsValue()) {
          long long v = scaled(X[next], 1000.0f);
          // A ring of 999 reads back as a ring: the series goes on after it on its
          // line or the next, and -9999 ends it. -9999 itself would end the series.
          if (v == layout::END_THOUSANDTHS) v = -10000;
          s.value(v, MEASUREMENT.valueWidth, next, fitsInt(v, MEASUREMENT.valueWidth));
        }
        ++next;
      } else {
        s.filler(layout::END_THOUSANDTHS, MEASUREMENT.valueWidth);
        ended = true;
      }
    }
    if (k == FIELDS) {
      s.text(std::string(MEASUREMENT.gap.width, ' '));
      s.text(CEND.view());
    }
    s.end();
    if (ended) return;
    year += fields;
    fields = FIELDS;
  }
}

// Index and CRU value lines: ten pairs of value and count, fillers where a
// pair has no value. In the index layout (not `cru`) a value of 9990 or more
// would read back as the end, and a line of fillers follows a line whose last
// pair holds a value.
template <class Sink>
void layPairs(const Field<8>& ID, int IFY, int N, const float* X, const int* NSAMP, const Field<3>& CEND, bool cru,
              Sink& s) {
  const bool counts = NSAMP != nullptr && NSAMP[0] >= 1;
  int year = IFY;
  int firstPair = FIELDS + 1 - decadeCount(IFY);
  int next = 0;
  for (;;) {
    idAndYear(s, ID, year, INDEX);
    bool lastPairUsed = false;
    for (int k = 1; k <= FIELDS; ++k) {
      if (k >= firstPair && next < N) {
        if (cru) {
          const std::string field = cruValueField(X[next]);
          s.valueText(field.empty() ? std::string(INDEX.valueWidth, '*') : field, next, !field.empty());
        } else if (s.needsValue()) {
          const long long v = scaled(X[next], 1000.0f);
          s.value(v, INDEX.valueWidth, next, fitsInt(v, INDEX.valueWidth) && v < layout::INDEX_FILLER);
        }
        s.count(counts ? NSAMP[next] : 1, INDEX.countWidth, next);
        ++next;
        lastPairUsed = k == FIELDS;
      } else {
        s.filler(layout::INDEX_FILLER, INDEX.valueWidth);
        s.filler(0, INDEX.countWidth);
      }
    }
    s.text(std::string(INDEX.gap.width, ' '));
    s.text(CEND.view());
    s.end();
    if (next == N && (cru || !lastPairUsed)) return;
    year = year - firstPair + FIELDS + 1;
    firstPair = 1;
  }
}

// One series in the layout of CTYPE, to the sink.
template <class Sink>
void laySeries(const Field<8>& ID, int IFY, int N, const float* X, const int* NSAMP, const Field<2>& CTYPE,
               const Field<3>& CEND, Sink& s) {
  if (N < 1) return;
  if (CTYPE.sameText("MW")) {
    layMeasurements(ID, IFY, N, X, CEND, s);
  } else if (CTYPE.sameText("IW")) {
    layPairs(ID, IFY, N, X, NSAMP, CEND, false, s);
  } else if (CTYPE.sameText("CR")) {
    // CRU header: both years in their columns, or both wide when either is below -999.
    const int last = IFY + N - 1;
    const layout::CruHeader& H = IFY <= -1000 || last <= -1000 ? layout::CRU_WIDE_HEADER : layout::CRU_HEADER;
    s.begin(in(ID, H.id));
    s.year(IFY, H.first.width);
    s.year(last, H.last.width);
    s.end();
    layPairs(ID, IFY, N, X, NSAMP, CEND, true, s);
  }
}

}  // namespace

void TRRW_write(const Field<8>& ID, int IFY, int N, const float* X, const int* NSAMP, int IUNIT,
                const Field<2>& CTYPE, const Field<3>& CEND) {
  LineSink s(platform::unit(IUNIT));
  laySeries(ID, IFY, N, X, NSAMP, CTYPE, CEND, s);
}

void TRRW_unfit(const Field<8>& ID, int IFY, int N, const float* X, const int* NSAMP, const Field<2>& CTYPE,
                const UnfitReport& report) {
  const std::string_view lineType = CTYPE.sameText("MW") ? "MR" : (CTYPE.sameText("IW") ? "IR" : "");
  FitSink s(ID, IFY, X, lineType, report);
  // Values in thousandths well inside the field of their layout (six columns
  // of a measurement, four of an index below the filler) hold whatever the
  // rounding; one that is no number lies inside no range.
  const auto inside = [&](float low, float high) {
    for (int i = 0; i < N; ++i)
      if (!(X[i] >= low && X[i] <= high)) return false;
    return true;
  };
  if ((lineType == "MR" && inside(-99.0f, 999.0f)) || (lineType == "IR" && inside(-0.9f, 9.9f))) s.valuesHold();
  laySeries(ID, IFY, N, X, NSAMP, CTYPE, Field<3>(), s);
  s.done();
}

}  // namespace ringex
