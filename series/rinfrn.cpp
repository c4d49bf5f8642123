// The CRU layout: a header line with identifier, first and last year, then
// lines of ten value and sample-count pairs, one pair per year.
#include <optional>
#include <string>

#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/layouts.hpp"
#include "series/readers.hpp"
#include "series/readnotes.hpp"

namespace ringex {

using platform::con;
using platform::readInt;

namespace {

using layout::CRU_HEADER;
using layout::CRU_WIDE_HEADER;
using layout::in;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The two years of a header line: columns 7-10 and 11-14, whatever follows
// them. A first year below -999 takes five columns, 7-11 and 12-16, and the
// last year with it. Such a header may read in four columns too, but then its
// column 11 holds the first year's last digit with blanks after it, where a
// last year written from column 11 fills all four columns. A last year before
// the first is still a header: it ends the reading.
bool headerYears(const std::string& line, int& first, int& last) {
  // Blank year fields give no years: such a line is text.
  if (lenstr(in(line, CRU_HEADER.first)) == 0 && lenstr(in(line, CRU_HEADER.last)) == 0) return false;
  const std::string_view lastField = in(line, CRU_HEADER.last);
  const std::optional<int> f4 = readInt(in(line, CRU_HEADER.first)), l4 = readInt(lastField);
  const std::optional<int> f5 = readInt(in(line, CRU_WIDE_HEADER.first)), l5 = readInt(in(line, CRU_WIDE_HEADER.last));
  const bool wide = f5 && l5 && *f5 < -999;
  const bool cutOff = isDigit(lastField[0]) && lastField.find(' ') != std::string_view::npos;
  const bool four = f4 && l4 && *l4 >= *f4 && !(wide && *l5 >= *f5 && cutOff);
  if (!four && wide) {
    first = *f5;
    last = *l5;
    return true;
  }
  if (!f4 || !l4) return false;
  first = *f4;
  last = *l4;
  return true;
}

[[noreturn]] void dataError(const std::string& header, std::string_view line) {
  con().line();
  con().line(" *** Error reading tree-ring data in UEA CRU data format: Series " + std::string(in(header, CRU_HEADER.id)));
  con().line(" Line: " + platform::padTo(line, layout::LINE));
  endAfterMessage();
}

}  // namespace

ReadReport RINFRN(Field<8>& ID, int& IFY, int& N, float* X, int& NREAD, int IUNIT, Field<80>& TITLE, int MAXYR) {
  platform::TextUnit& u = platform::unit(IUNIT);
  ReadReport report;
  BLANK(TITLE);
  int textLines = 0;
  std::string header;
  int first = 0, last = 0;
  for (;;) {
    if (!platform::nextLine(u, header)) {
      N = NREAD = -999;
      return report;
    }
    if (lenstr(header) == 0) continue;  // a blank line is neither text nor a header
    if (headerYears(header, first, last)) break;
    ++textLines;
    if (textLines == 1) {
      showTitle(header);
      TITLE.assign(header);
    } else if (textLines > layout::CRU_TEXT_LINES) {
      con().line();
      con().line("  *** TOO MANY READ ERRORS IN RINFRN");
      endAfterMessage();
    }
  }
  report.line = u.lineNumber();
  ID.assign(in(header, CRU_HEADER.id));
  IFY = first;
  N = last - first + 1;

  // The first year stands in slot OFF + 1 of the first line, OFF being its
  // place within its decade; the slots before it are fillers.
  const int OFF = ((IFY % 10) + 10) % 10;
  const int slots = N >= 1 ? OFF + N : 0;
  std::string line;
  for (int slot = 0; slot < slots;) {
    if (!platform::nextLine(u, line)) dataError(header, END_OF_FILE_LINE);
    for (int s = 1; s <= layout::FIELDS && slot < slots; ++s, ++slot) {
      const std::optional<double> value = platform::readReal(in(line, layout::CRU_LINE.value(s)), layout::CRU_DECIMALS);
      const std::optional<int> count = readInt(in(line, layout::CRU_LINE.count(s)));
      if (!value || !count) dataError(header, line);
      const int i = slot - OFF + 1;
      if (i >= 1 && i <= MAXYR) X[i - 1] = static_cast<float>(*value);
    }
  }
  NREAD = NREAD + 1;
  return report;
}

}  // namespace ringex
