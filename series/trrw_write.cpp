#include <climits>
#include <cmath>
#include <string>

#include "platform/fields.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "series/tucson.hpp"
#include "series/writefit.hpp"

namespace ringex {

namespace {

using platform::appendInt;
using platform::fitsInt;

// A value times `scale` in single precision, to the nearest integer, halves
// away from zero. What cannot be an integer shows as asterisks in any field.
long long scaled(float x, float scale) {
  const float p = x * scale;
  if (!std::isfinite(p) || std::fabs(p) > 1e15f) return LLONG_MAX;
  // Below 2^50 a half added in double is exact, and the cast cuts toward zero.
  return static_cast<long long>(static_cast<double>(p) + (p < 0.0f ? -0.5 : 0.5));
}

// The numbers of a series' lines go to a sink, one by one: the writer puts
// them into the line and writes it out; the check only looks at them. Every
// number comes with its field width; a value also with its place i in X and
// whether the layout holds it (it fits its field and reads back as itself).
class LineSink {
 public:
  explicit LineSink(platform::TextUnit& out) : out_(out) {}
  void begin(std::string_view id) { line_.assign(id); }
  void year(long long y, int w) { appendInt(line_, y, w); }
  void value(long long v, int w, int, bool) { appendInt(line_, v, w); }
  void count(long long c, int w, int) { appendInt(line_, c, w); }
  void filler(long long v, int w) { appendInt(line_, v, w); }
  void text(std::string_view s) { line_ += s; }
  void end() { out_.writeLine(line_); }

 private:
  platform::TextUnit& out_;
  std::string line_;
};

class FitSink {
 public:
  FitSink(int IFY, const float* X, const UnfitReport& report) : IFY_(IFY), X_(X), report_(report) {}
  void begin(std::string_view) {}
  void year(long long y, int w) {
    if (!fitsInt(y, w)) report_(static_cast<int>(y), "the year");
  }
  void value(long long, int, int i, bool holds) {
    if (!holds) report_(IFY_ + i, "the value " + shownValue(X_[i]));
  }
  void count(long long c, int w, int i) {
    if (!fitsInt(c, w)) report_(IFY_ + i, "the sample count " + std::to_string(c));
  }
  void filler(long long, int) {}
  void text(std::string_view) {}
  void end() {}

 private:
  int IFY_;
  const float* X_;
  const UnfitReport& report_;
};

// Identifier and year of one line: the year's width decides how much of the
// identifier fits. `idWidth` and `yearWidth` are those of a year above -1000.
template <class Sink>
void idAndYear(Sink& s, const Field<8>& ID, int year, int idWidth, int yearWidth) {
  int widen = 0;
  if (year == -1000 || year <= -10000) widen = 2;
  else if (year < -1000) widen = 1;
  s.begin(ID.cols(1, idWidth - widen));
  s.year(year, yearWidth + widen);
}

template <class Sink>
void layMeasurements(const Field<8>& ID, int IFY, int N, const float* X, const Field<3>& CEND, Sink& s) {
  int year = IFY;
  int fields = decadeCount(IFY);
  int next = 0;  // values laid out so far
  for (;;) {
    idAndYear(s, ID, year, 8, 4);
    int k = 0;
    bool ended = false;
    while (k < fields && !ended) {
      ++k;
      if (next < N) {
        long long v = scaled(X[next], 1000.0f);
        // Neither end marker may stand for a value.
        if (v == END_HUNDREDTHS) v = 1000;
        if (v == END_THOUSANDTHS) v = -10000;
        s.value(v, MEAS_WIDTH, next, fitsInt(v, MEAS_WIDTH));
        ++next;
      } else {
        s.filler(END_THOUSANDTHS, MEAS_WIDTH);
        ended = true;
      }
    }
    if (k == TUCSON_FIELDS) {
      s.text("  ");
      s.text(CEND.view());
    }
    s.end();
    if (ended) return;
    year += fields;
    fields = TUCSON_FIELDS;
  }
}

// Index and CRU value lines: ten pairs of value and count, fillers where a
// pair has no value. `scale` gives the value field's units; in the index
// layout (`indexEnds`) a value of 9990 or more would read back as the end,
// and a line of fillers follows a line whose last pair holds a value.
template <class Sink>
void layPairs(const Field<8>& ID, int IFY, int N, const float* X, const int* NSAMP, const Field<3>& CEND,
              float scale, bool indexEnds, Sink& s) {
  const bool counts = NSAMP != nullptr && NSAMP[0] >= 1;
  int year = IFY;
  int firstPair = TUCSON_FIELDS + 1 - decadeCount(IFY);
  int next = 0;
  for (;;) {
    idAndYear(s, ID, year, 6, 4);
    bool lastPairUsed = false;
    for (int k = 1; k <= TUCSON_FIELDS; ++k) {
      if (k >= firstPair && next < N) {
        const long long v = scaled(X[next], scale);
        s.value(v, INDEX_VALUE_WIDTH, next, fitsInt(v, INDEX_VALUE_WIDTH) && !(indexEnds && v >= INDEX_FILLER));
        s.count(counts ? NSAMP[next] : 1, INDEX_COUNT_WIDTH, next);
        ++next;
        lastPairUsed = k == TUCSON_FIELDS;
      } else {
        s.filler(INDEX_FILLER, INDEX_VALUE_WIDTH);
        s.filler(0, INDEX_COUNT_WIDTH);
      }
    }
    s.text("  ");
    s.text(CEND.view());
    s.end();
    if (next == N && !(indexEnds && lastPairUsed)) return;
    year = year - firstPair + TUCSON_FIELDS + 1;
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
    layPairs(ID, IFY, N, X, NSAMP, CEND, 1000.0f, true, s);
  } else if (CTYPE.sameText("CR")) {
    // CRU header: both years in 4 columns, or in 5 when either is below -999.
    const int last = IFY + N - 1;
    const int w = (IFY <= -1000 || last <= -1000) ? 5 : 4;
    s.begin(ID.cols(1, 6));
    s.year(IFY, w);
    s.year(last, w);
    s.end();
    // The CRU reader takes two implied decimals, so the values go at that scale.
    layPairs(ID, IFY, N, X, NSAMP, CEND, 100.0f, false, s);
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
  FitSink s(IFY, X, report);
  laySeries(ID, IFY, N, X, NSAMP, CTYPE, Field<3>(), s);
}

}  // namespace ringex
