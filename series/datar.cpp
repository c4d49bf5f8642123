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
using platform::readInt;

void DATAR(Field<80>& TITLE, int& N, float* X, int& IFY, int IUNIT, int MAXYR) {
  platform::TextUnit& u = platform::unit(IUNIT);
  std::string line;
  std::string layout;
  for (;;) {
    const platform::Rd r = u.readField(line, 80);
    if (r == platform::Rd::Fail) lineReadFailure(u);
    if (r == platform::Rd::Eof) {
      N = -999;
      return;
    }
    // "N" and two blanks keep a header line from becoming the title.
    if (line.compare(0, 3, "N  ") != 0) TITLE.assign(line);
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
  platform::con().line(o.status == platform::ValuesRead::Eof ? ">> Sbr DATAR:  Unexpected end reading data"
                                                             : ">> Sbr DATAR:  Error reading data");
  // The caller stores the header's count: values the read did not reach are missing.
  for (int i = o.count; i < room; ++i) values[static_cast<std::size_t>(i)] = MISSING;
}

}  // namespace ringex
