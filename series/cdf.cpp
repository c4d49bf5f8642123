// The compact layout: a header line with count, first year, identifier, power of
// ten and value layout text, then the values under that layout.
#include <cmath>
#include <optional>
#include <span>

#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "platform/valuelayout.hpp"
#include "series/layouts.hpp"
#include "series/readers.hpp"
#include "series/readnotes.hpp"

namespace ringex {

using platform::con;
using platform::fmtInt;
using platform::readInt;

namespace {

using layout::COMPACT;
using layout::in;

constexpr const char* HEADER_ERROR = " *** Header line read error in Sbr CDF: ";

// The lines under a CDF error: identifier, first year, count and layout text,
// then the offending line. Ends the run.
[[noreturn]] void cdfError(const char* what, const Field<8>& ID, int IFY, int N, const Field<8>& text,
                           std::string_view line) {
  con().line();
  con().line(what);
  con().line(" " + ID.str() + " " + platform::fmtYear(IFY, 6) + fmtInt(N, 6) + "  " + text.str());
  con().line(" " + platform::padTo(line, layout::LINE));
  endAfterMessage();
}

}  // namespace

ReadReport CDF(Field<8>& ID, float* X, int& IFY, int& N, int& NREAD, int IUNIT, int MAXYR, Field<80>& TITLE) {
  platform::TextUnit& u = platform::unit(IUNIT);
  ReadReport report;
  BLANK(TITLE);
  int textLines = 0;
  std::string line;
  Field<8> text;  // the value layout text
  for (;;) {
    BLANK(ID);
    BLANK(text);
    if (!platform::nextLine(u, line)) {
      N = NREAD = -999;
      return report;
    }
    if (lenstr(line) == 0) continue;  // a blank line is neither text nor a header
    // A line that is no header did not give both numbers: what did not read shows as 0.
    const std::optional<int> count = readInt(in(line, COMPACT.countRead()));
    const std::optional<int> first = readInt(in(line, COMPACT.first));
    // Both fields blank give no number at all: such a line is text, not an empty series.
    const bool numbers = lenstr(in(line, COMPACT.countRead())) > 0 || lenstr(in(line, COMPACT.first)) > 0;
    if (count && first && numbers) {
      N = *count;
      IFY = *first;
      ID.assign(in(line, COMPACT.id()));
      report.line = u.lineNumber();
      break;
    }
    ++textLines;
    if (textLines == 1) {
      showTitle(line);
      TITLE.assign(line);
    } else if (textLines <= layout::COMPACT_TEXT_LINES) {
      con().line(" " + line);
    } else {
      cdfError(HEADER_ERROR, ID, 0, count.value_or(0), text, line);
    }
  }

  if (N > MAXYR) {
    con().line();
    con().line(" *** Series length exceeds maximum allowable length: " + ID.str() + "  " + fmtInt(N, 4) + " > " +
               fmtInt(MAXYR, 4));
    endAfterMessage();
  }
  const std::optional<int> E = readInt(in(line, COMPACT.exponent));
  if (!E)
    platform::fail(" *** Read error on " + u.name() + ": exponent \"" + std::string(in(line, COMPACT.exponent)) + "\" in " +
                   line);
  text.assign(in(line, COMPACT.layoutText));
  // A power of ten past single precision is no header: it makes every value
  // infinite (or, below it, 0).
  const float scale = platform::powerOfTen(*E);
  if (!std::isfinite(scale)) cdfError(HEADER_ERROR, ID, IFY, N, text, line);

  const std::span<float> values(X, static_cast<std::size_t>(N > 0 ? N : 0));
  platform::ValuesOutcome o = platform::readUnderLayout(u, text.view(), N, values);
  // An empty series needs no line after its header.
  if (o.status == platform::ValuesRead::Eof && N <= 0) o.status = platform::ValuesRead::Ok;
  switch (o.status) {
    case platform::ValuesRead::Ok:
      break;
    case platform::ValuesRead::BadLayout:  // the header holds the bad layout text
      cdfError(" *** Error reading data in Sbr CDF: ", ID, IFY, N, text, line);
    case platform::ValuesRead::BadField:
      cdfError(" *** Error reading data in Sbr CDF: ", ID, IFY, N, text, o.line);
    case platform::ValuesRead::Eof:
      cdfError(" *** Error reading data in Sbr CDF: ", ID, IFY, N, text, END_OF_FILE_LINE);
  }
  if (platform::lostWhenScaled(values, scale)) cdfError(HEADER_ERROR, ID, IFY, N, text, line);
  for (float& v : values) v = v * scale;
  NREAD = NREAD + 1;
  return report;
}

}  // namespace ringex
