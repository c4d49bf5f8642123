#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/runend.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "series/readnotes.hpp"
#include "series/tucson.hpp"

namespace ringex {

namespace {

using platform::readInt;

// One data line taken apart in the layout of its type.
struct DataLine {
  std::string_view id;
  int year = 0;
  std::array<int, TUCSON_FIELDS + 1> value{};  // 1-based: value(k) of field or pair k
};

bool allBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The type of a line: a value in the first column of a measurement field or
// just after them makes the line an index line when columns 73-80 hold
// anything; with those eleven columns blank it is a measurement line;
// otherwise the type of the line before holds.
void lineType(const Field<80>& line, Field<2>& CTYPE) {
  for (int c = MEAS_FIRST_COL; c <= MEAS_FIRST_COL + TUCSON_FIELDS * MEAS_WIDTH; c += MEAS_WIDTH) {
    if (line(c) != ' ') {
      if (!allBlank(line.cols(73, 80))) CTYPE = "IR";
      return;
    }
  }
  CTYPE = "MR";
}

// The identifier gives up columns to a year below -999: the place of the
// "-" sign decides how many. `signCol` is the column that widens the year by one.
bool readIdYear(const Field<80>& line, int signCol, int yearEnd, DataLine& d) {
  int yearFrom = signCol + 1;
  if (line(signCol) == '-') yearFrom = signCol;
  else if (line(signCol - 1) == '-') yearFrom = signCol - 1;
  d.id = line.cols(1, yearFrom - 1);
  std::optional<int> y = readInt(line.cols(yearFrom, yearEnd));
  if (!y) return false;
  d.year = *y;
  return true;
}

std::optional<DataLine> measurementLine(const Field<80>& line) {
  DataLine d;
  if (!readIdYear(line, 8, 12, d)) return std::nullopt;
  for (int k = 1; k <= TUCSON_FIELDS; ++k) {
    const int from = MEAS_FIRST_COL + MEAS_WIDTH * (k - 1);
    std::optional<int> v = readInt(line.cols(from, from + MEAS_WIDTH - 1));
    if (!v) return std::nullopt;
    d.value[static_cast<std::size_t>(k)] = *v;
  }
  return d;
}

std::optional<DataLine> indexLine(const Field<80>& line) {
  DataLine d;
  if (!readIdYear(line, 6, 10, d)) return std::nullopt;
  const int pairWidth = INDEX_VALUE_WIDTH + INDEX_COUNT_WIDTH;
  for (int k = 1; k <= TUCSON_FIELDS; ++k) {
    const int from = INDEX_FIRST_COL + pairWidth * (k - 1);
    std::optional<int> v = readInt(line.cols(from, from + INDEX_VALUE_WIDTH - 1));
    std::optional<int> count = readInt(line.cols(from + INDEX_VALUE_WIDTH, from + pairWidth - 1));
    if (!v || !count) return std::nullopt;
    d.value[static_cast<std::size_t>(k)] = *v;
  }
  return d;
}

// The first text line of a call is shown under a heading and kept as the title.
void showTextLine(const Field<80>& line, int& textLines, Field<80>& TITLE) {
  textLines += 1;
  if (textLines > MAX_TEXT_LINES) platform::fail("Sbr TRRW:  Over 25 text lines");
  if (textLines == 1) {
    showTitle(line.view());
    TITLE = line;
  } else {
    platform::con().line(" " + line.str());
  }
}

}  // namespace

void TRRW_read(Field<8>& ID, int& IFY, int& N, float* X, int& NREAD, int IUNIT, Field<2>& CTYPE,
               Field<80>& TITLE, int MAXYR) {
  BLANK(TITLE);
  N = 0;
  int dataLines = 0, textLines = 0;
  NREAD = std::max(NREAD, 0) + 1;

  // A value joins the series; past MAXYR it is counted and not stored.
  auto append = [&](double v) {
    N += 1;
    if (N <= MAXYR) X[N - 1] = static_cast<float>(v);
  };

  platform::TextUnit& u = platform::unit(IUNIT);
  Field<80> line;
  std::string raw;
  for (;;) {
    BLANK(line);
    const platform::Rd r = u.readField(raw, 80);
    if (r == platform::Rd::Fail) lineReadFailure(u);
    if (r == platform::Rd::Eof) {
      N = NREAD = -999;
      return;
    }
    line.assign(raw);

    if (dataLines == 0 && line(80) == '#') {
      if (!u.backspace()) platform::fail(" *** Sbr TRRW: cannot step back one line on " + u.name());
      DATAR(line, N, X, IFY, IUNIT, MAXYR);
      ID.assign(line.cols(1, 8));
      return;
    }

    lineType(line, CTYPE);
    const bool index = CTYPE.sameText("IR");
    std::optional<DataLine> d = index ? indexLine(line) : measurementLine(line);
    if (!d) {
      showTextLine(line, textLines, TITLE);
      continue;
    }

    int count = TUCSON_FIELDS;
    if (++dataLines == 1) {
      noteSeriesLine(u);
      ID.assign(d->id);
      IFY = d->year;
      count = decadeCount(IFY);
    }
    if (index) {
      // The values of a line stand in the pairs of their years within the decade.
      for (int k = TUCSON_FIELDS + 1 - count; k <= TUCSON_FIELDS; ++k) {
        const int v = d->value[static_cast<std::size_t>(k)];
        if (v >= INDEX_FILLER) return;
        append(v * 0.001);
      }
    } else {
      for (int k = 1; k <= count; ++k) {
        const int v = d->value[static_cast<std::size_t>(k)];
        if (v == END_THOUSANDTHS) {
          for (int i = 0; i < std::min(N, MAXYR); ++i) X[i] = static_cast<float>(X[i] * 0.1);
          return;
        }
        if (v == END_HUNDREDTHS) return;
        append(v * 0.01);
      }
    }
  }
}

}  // namespace ringex
