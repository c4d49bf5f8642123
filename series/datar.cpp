// A series described by its own header line (count, first year and value
// layout text), announced by "#" in column 80 inside a Tucson file.
#include <optional>
#include <span>

#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "platform/valuelayout.hpp"
#include "series/readers.hpp"
#include "series/layouts.hpp"
#include "series/readnotes.hpp"
#include "series/tucson.hpp"

namespace ringex {

using layout::in;
using platform::con;
using platform::readInt;

namespace {

// A line of which no field that holds anything reads as a value under the layout.
bool isText(const std::string& line, const platform::ValueLayout& lay) {
  for (int j = 1; j <= lay.repeat; ++j) {
    const std::string_view field = in(line, lay.field(j));
    if (lenstr(field) == 0) continue;
    const bool reads = lay.type == 'I' ? readInt(field).has_value() : platform::readReal(field, lay.decimals).has_value();
    if (reads) return false;
  }
  return true;
}

}  // namespace

DescribedRead DATAR(Field<80>& TITLE, int& N, float* X, int& IFY, int IUNIT, int MAXYR) {
  const layout::Described& H = layout::DESCRIBED;
  platform::TextUnit& u = platform::unit(IUNIT);
  DescribedRead read;
  std::string line;
  std::string text;
  for (;;) {
    if (!platform::nextLine(u, line)) {
      N = -999;
      return read;
    }
    // "N" and two blanks keep a header line from becoming the title; a blank
    // line is no title either.
    if (in(line, H.noTitle()) != H.NO_TITLE && lenstr(line) > 0) TITLE.assign(line);
    const std::optional<int> count = readInt(in(line, H.count));
    const std::optional<int> first = readInt(in(line, H.first));
    text.assign(in(line, H.layoutText));
    if (count && first && text.find('(') != std::string::npos && text.find(')') != std::string::npos) {
      N = *count;
      IFY = *first;
      read.line = u.lineNumber();
      break;
    }
  }
  read.outcome = Described::Read;
  const std::string id = Field<8>(in(TITLE, H.id())).trimmed();

  const int room = N < MAXYR ? (N > 0 ? N : 0) : MAXYR;
  const std::span<float> values(X, static_cast<std::size_t>(room));
  // Values the read did not reach are missing: the caller stores the header's count.
  const auto missingFrom = [&](int k) {
    for (int i = k; i < room; ++i) values[static_cast<std::size_t>(i)] = MISSING;
  };
  const platform::ValuesOutcome o = platform::readUnderLayout(u, text, N, values);
  if (o.status == platform::ValuesRead::Ok || N <= 0) return read;
  if (o.status == platform::ValuesRead::Eof) {
    con().line(">> Sbr DATAR:  Unexpected end reading data");
    missingFrom(o.count);
    return read;
  }
  if (o.status == platform::ValuesRead::BadLayout) {
    con().line(">> Sbr DATAR:  Error reading data");
    con().line(">> Sbr DATAR:  Series " + id + " passed over");
    read.outcome = Described::LayoutUnread;
    return read;
  }
  const platform::ValueLayout lay = *platform::parseValueLayout(text);
  const int perLine = lay.repeat;
  // A count that runs past the series' value lines: the read failed on the
  // line that begins the next series. The series keeps the values of the
  // lines before it, and the next series is read from that line.
  const long failingLine = u.lineNumber();
  if (beginsSeries(u, Field<80>(o.line), "MR")) {
    if (!u.backspace()) platform::fail(" *** Sbr DATAR: cannot step back one line on " + u.name());
    const int kept = o.count - o.count % perLine;
    missingFrom(kept);
    con().line(">> Sbr DATAR:  Series " + id + " holds " + std::to_string(kept) + " of its " + std::to_string(N) +
               " values: the next series begins on line " + std::to_string(failingLine));
    return read;
  }
  // A count that runs past the series' value lines into a text line: the
  // series keeps the values before it, and the text line is read again.
  if (o.count % perLine == 0 && isText(o.line, lay)) {
    if (!u.backspace()) platform::fail(" *** Sbr DATAR: cannot step back one line on " + u.name());
    missingFrom(o.count);
    con().line(">> Sbr DATAR:  Series " + id + " holds " + std::to_string(o.count) + " of its " + std::to_string(N) +
               " values: line " + std::to_string(failingLine) + " holds text");
    return read;
  }
  con().line(">> Sbr DATAR:  Error reading data");
  con().line(">> Sbr DATAR:  Series " + id + " passed over");
  // The count and the layout give the series' value lines; the read stopped
  // on one of them. The rest are passed over.
  int left = (N - 1) / perLine - o.count / perLine;
  while (left-- > 0 && platform::nextLine(u, line, -1)) {
  }
  read.outcome = Described::PassedOver;
  return read;
}

}  // namespace ringex
