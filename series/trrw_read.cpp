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

void stepBack(platform::TextUnit& u) {
  if (!u.backspace()) platform::fail(" *** Sbr TRRW: cannot step back one line on " + u.name());
}

// After a header-described series whose layout text is no layout: passes over
// its value lines, whose number is unknown, up to the next line on which a
// series begins, and leaves that line in `line` with the unit after it. False
// at the end of the file. A series begins on a line marked "#" in column 80, or
// on a data line that holds its end marker or is followed by a data line of
// the next decade: a line of numbers passes as a data line, but seldom with
// the year of the next decade on the line after it.
bool seriesStart(platform::TextUnit& u, const Field<2>& CTYPE, Field<80>& line) {
  std::string raw;
  Field<80> after;
  for (;;) {
    if (!platform::nextLine(u, raw)) return false;
    line.assign(raw);
    if (line(80) == '#') return true;
    Field<2> type = CTYPE;
    const std::optional<DataLine> d = tucsonDataLine(line, type);
    if (!d) continue;
    const int count = decadeCount(d->year);
    const bool index = type.sameText("IR");
    for (int k = index ? TUCSON_FIELDS + 1 - count : 1; k <= (index ? TUCSON_FIELDS : count); ++k) {
      const int v = d->value[static_cast<std::size_t>(k)];
      if (index ? v >= INDEX_FILLER : (v == END_HUNDREDTHS || v == END_THOUSANDTHS)) return true;
    }
    if (!platform::nextLine(u, raw)) return false;
    stepBack(u);
    after.assign(raw);
    const std::optional<DataLine> next = tucsonDataLine(after, type);
    if (next && next->year == d->year + count) return true;
  }
}

}  // namespace

std::optional<DataLine> tucsonDataLine(const Field<80>& line, Field<2>& CTYPE) {
  lineType(line, CTYPE);
  // A line with neither a year nor a value (a title of a few characters) is
  // text, not a decade of zeros that the next series would run on from.
  if (allBlank(line.cols(9, 80))) return std::nullopt;
  return CTYPE.sameText("IR") ? indexLine(line) : measurementLine(line);
}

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
  bool held = false;  // `line` holds the line on which the next series begins
  for (;;) {
    if (!held) {
      BLANK(line);
      if (!platform::nextLine(u, raw)) {
        // The series read so far has no end: it is lost, and READALL says so.
        if (dataLines > 0) noteCutShort(seriesLine());
        N = NREAD = -999;
        return;
      }
      line.assign(raw);
    }
    held = false;
    // A blank line holds nothing of a series.
    if (allBlank(line.view())) continue;

    if (dataLines == 0 && line(80) == '#') {
      const long marked = u.lineNumber();
      const Field<8> markedId(line.cols(1, 8));
      stepBack(u);
      DATAR(line, N, X, IFY, IUNIT, MAXYR);
      if (N == -999) {
        // No header before the end of the file: the lines from the mark on are lost.
        ID = markedId;
        noteCutShort(marked);
        return;
      }
      if (N == DATAR_PASSED_OVER || N == DATAR_LAYOUT_UNREAD) {
        // Not a series of the file: the call reads on as if it had not been
        // there, from the line after its values or the next line a series begins on.
        const bool amongValues = N == DATAR_LAYOUT_UNREAD;
        N = 0;
        if (amongValues && !seriesStart(u, CTYPE, line)) {
          N = NREAD = -999;
          return;
        }
        held = amongValues;
        continue;
      }
      ID.assign(line.cols(1, 8));
      return;
    }

    std::optional<DataLine> d = tucsonDataLine(line, CTYPE);
    const bool index = CTYPE.sameText("IR");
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
