#include <climits>
#include <cmath>
#include <string>

#include "platform/fields.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "series/tucson.hpp"

namespace ringex {

namespace {

using platform::appendInt;

// A value times `scale` in single precision, to the nearest integer, halves
// away from zero. What cannot be an integer shows as asterisks in any field.
long long scaled(float x, float scale) {
  const float p = x * scale;
  if (!std::isfinite(p) || std::fabs(p) > 1e15f) return LLONG_MAX;
  // Below 2^50 a half added in double is exact, and the cast cuts toward zero.
  return static_cast<long long>(static_cast<double>(p) + (p < 0.0f ? -0.5 : 0.5));
}

// Identifier and year of one line: the year's width decides how much of the
// identifier fits. `idWidth` and `yearWidth` are those of a year above -1000.
void idAndYear(std::string& line, const Field<8>& ID, int year, int idWidth, int yearWidth) {
  int widen = 0;
  if (year == -1000 || year <= -10000) widen = 2;
  else if (year < -1000) widen = 1;
  line.assign(ID.cols(1, idWidth - widen));
  appendInt(line, year, yearWidth + widen);
}

void writeMeasurements(const Field<8>& ID, int IFY, int N, const float* X, platform::TextUnit& out,
                       const Field<3>& CEND) {
  int year = IFY;
  int fields = decadeCount(IFY);
  int next = 0;  // values written so far
  std::string line;
  for (;;) {
    idAndYear(line, ID, year, 8, 4);
    int k = 0;
    bool ended = false;
    while (k < fields && !ended) {
      ++k;
      long long v = END_THOUSANDTHS;
      if (next < N) {
        v = scaled(X[next++], 1000.0f);
        // Neither end marker may stand for a value.
        if (v == END_HUNDREDTHS) v = 1000;
        if (v == END_THOUSANDTHS) v = -10000;
      } else {
        ended = true;
      }
      appendInt(line, v, MEAS_WIDTH);
    }
    if (k == TUCSON_FIELDS) {
      line += "  ";
      line += CEND.view();
    }
    out.writeLine(line);
    if (ended) return;
    year += fields;
    fields = TUCSON_FIELDS;
  }
}

// Index and CRU value lines: ten pairs of value and count, fillers where a
// pair has no value. `scale` gives the value field's units.
void writePairs(const Field<8>& ID, int IFY, int N, const float* X, const int* NSAMP, platform::TextUnit& out,
                const Field<3>& CEND, float scale, bool fillerLineAfterFull) {
  const bool counts = NSAMP != nullptr && NSAMP[0] >= 1;
  int year = IFY;
  int firstPair = TUCSON_FIELDS + 1 - decadeCount(IFY);
  int next = 0;
  std::string line;
  for (;;) {
    idAndYear(line, ID, year, 6, 4);
    bool lastPairUsed = false;
    for (int k = 1; k <= TUCSON_FIELDS; ++k) {
      long long v = INDEX_FILLER, c = 0;
      if (k >= firstPair && next < N) {
        v = scaled(X[next], scale);
        c = counts ? NSAMP[next] : 1;
        ++next;
        lastPairUsed = k == TUCSON_FIELDS;
      }
      appendInt(line, v, INDEX_VALUE_WIDTH);
      appendInt(line, c, INDEX_COUNT_WIDTH);
    }
    line += "  ";
    line += CEND.view();
    out.writeLine(line);
    // When the values fill a line to its last pair, a line of fillers follows
    // so that the series has its end; the CRU layout needs none.
    if (next == N && !(fillerLineAfterFull && lastPairUsed)) return;
    year = year - firstPair + TUCSON_FIELDS + 1;
    firstPair = 1;
  }
}

}  // namespace

void TRRW_write(const Field<8>& ID, int IFY, int N, const float* X, const int* NSAMP, int IUNIT,
                const Field<2>& CTYPE, const Field<3>& CEND) {
  if (N < 1) return;
  platform::TextUnit& out = platform::unit(IUNIT);
  if (CTYPE.sameText("MW")) {
    writeMeasurements(ID, IFY, N, X, out, CEND);
  } else if (CTYPE.sameText("IW")) {
    writePairs(ID, IFY, N, X, NSAMP, out, CEND, 1000.0f, true);
  } else if (CTYPE.sameText("CR")) {
    // CRU header: both years in 4 columns, or in 5 when either is below -999.
    const int last = IFY + N - 1;
    const int w = (IFY <= -1000 || last <= -1000) ? 5 : 4;
    std::string header(ID.cols(1, 6));
    appendInt(header, IFY, w);
    appendInt(header, last, w);
    out.writeLine(header);
    // The CRU reader takes two implied decimals, so the values go at that scale.
    writePairs(ID, IFY, N, X, NSAMP, out, CEND, 100.0f, false);
  }
}

}  // namespace ringex
