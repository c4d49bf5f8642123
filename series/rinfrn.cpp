// The CRU layout: a header line with identifier, first and last year, then
// lines of ten value and sample-count pairs, one pair per year.
#include <optional>

#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "series/readnotes.hpp"

namespace ringex {

using platform::cols;
using platform::con;
using platform::readInt;

namespace {

constexpr int MAX_TEXT_LINES = 5;

// The two years of a header line. Years below -999 need five columns each
// (7-11 and 12-16); every other header has them in columns 7-10 and 11-14.
bool headerYears(const std::string& line, int& first, int& last) {
  std::optional<int> f, l;
  if (line[15] != ' ') {
    f = readInt(cols(line, 7, 11));
    l = readInt(cols(line, 12, 16));
  }
  if (!f || !l) {
    f = readInt(cols(line, 7, 10));
    l = readInt(cols(line, 11, 14));
  }
  if (!f || !l) return false;
  first = *f;
  last = *l;
  return true;
}

[[noreturn]] void dataError(const std::string& header, std::string_view line) {
  con().line();
  con().line(" *** Error reading tree-ring data in UEA CRU data format: Series " + cols(header, 1, 6));
  con().line(" Line: " + platform::padTo(line, 80));
  endAfterMessage();
}

}  // namespace

void RINFRN(Field<8>& ID, int& IFY, int& N, float* X, int& NREAD, int IUNIT, Field<80>& TITLE, int MAXYR) {
  platform::TextUnit& u = platform::unit(IUNIT);
  BLANK(TITLE);
  int textLines = 0;
  std::string header;
  int first = 0, last = 0;
  for (;;) {
    platform::Rd r = u.readField(header, 80);
    if (r == platform::Rd::Eof) {
      N = NREAD = -999;
      return;
    }
    if (r == platform::Rd::Fail) lineReadFailure(u);
    if (headerYears(header, first, last)) break;
    ++textLines;
    if (textLines == 1) {
      showTitle(header);
      TITLE.assign(header);
    } else if (textLines > MAX_TEXT_LINES) {
      con().line();
      con().line("  *** TOO MANY READ ERRORS IN RINFRN");
      endAfterMessage();
    }
  }
  noteSeriesLine(u);
  ID.assign(cols(header, 1, 6));
  IFY = first;
  N = last - first + 1;

  // The first year stands in slot OFF + 1 of the first line, OFF being its
  // place within its decade; the slots before it are fillers.
  const int OFF = ((IFY % 10) + 10) % 10;
  const int slots = N >= 1 ? OFF + N : 0;
  std::string line;
  for (int slot = 0; slot < slots;) {
    platform::Rd r = u.readField(line, 80);
    if (r == platform::Rd::Eof) dataError(header, END_OF_FILE_LINE);
    if (r == platform::Rd::Fail) lineReadFailure(u);
    for (int s = 1; s <= 10 && slot < slots; ++s, ++slot) {
      const std::optional<double> value = platform::readReal(cols(line, 4 + 7 * s, 7 + 7 * s), 2);
      const std::optional<int> count = readInt(cols(line, 8 + 7 * s, 10 + 7 * s));
      if (!value || !count) dataError(header, line);
      const int i = slot - OFF + 1;
      if (i >= 1 && i <= MAXYR) X[i - 1] = static_cast<float>(*value);
    }
  }
  NREAD = NREAD + 1;
}

}  // namespace ringex
