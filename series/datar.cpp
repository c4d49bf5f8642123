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
#include "series/readnotes.hpp"

namespace ringex {

using platform::cols;
using platform::con;
using platform::readInt;

void DATAR(Field<80>& TITLE, int& N, float* X, int& IFY, int IUNIT, int MAXYR) {
  platform::TextUnit& u = platform::unit(IUNIT);
  std::string line;
  std::string layout;
  for (;;) {
    if (!platform::nextLine(u, line)) {
      N = -999;
      return;
    }
    // "N" and two blanks keep a header line from becoming the title; a blank
    // line is no title either.
    if (line.compare(0, 3, "N  ") != 0 && lenstr(line) > 0) TITLE.assign(line);
    const std::optional<int> count = readInt(cols(line, 3, 10));
    const std::optional<int> first = readInt(cols(line, 13, 20));
    layout.assign(cols(line, 23, 30));
    if (count && first && layout.find('(') != std::string::npos && layout.find(')') != std::string::npos) {
      N = *count;
      IFY = *first;
      noteSeriesLine(u);
      break;
    }
  }

  const int room = N < MAXYR ? (N > 0 ? N : 0) : MAXYR;
  const std::span<float> values(X, static_cast<std::size_t>(room));
  const platform::ValuesOutcome o = platform::readUnderLayout(u, layout, N, values);
  if (o.status == platform::ValuesRead::Ok || N <= 0) return;
  if (o.status == platform::ValuesRead::Eof) {
    con().line(">> Sbr DATAR:  Unexpected end reading data");
    // The caller stores the header's count: values the read did not reach are missing.
    for (int i = o.count; i < room; ++i) values[static_cast<std::size_t>(i)] = MISSING;
    return;
  }
  con().line(">> Sbr DATAR:  Error reading data");
  con().line(">> Sbr DATAR:  Series " + Field<8>(TITLE.cols(1, 8)).trimmed() + " passed over");
  if (o.status == platform::ValuesRead::BadLayout) {
    N = DATAR_LAYOUT_UNREAD;
    return;
  }
  // The count and the layout give the series' value lines; the read stopped
  // on one of them. The rest are passed over.
  const int perLine = platform::parseValueLayout(layout)->repeat;
  int left = (N - 1) / perLine - o.count / perLine;
  while (left-- > 0 && platform::nextLine(u, line, -1)) {
  }
  N = DATAR_PASSED_OVER;
}

}  // namespace ringex
