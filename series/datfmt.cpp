#include "platform/runend.hpp"
#include "platform/textunit.hpp"
#include "series/layouts.hpp"
#include "series/readers.hpp"
#include "series/readnotes.hpp"

namespace ringex {

void DATFMT(int IUNIT, char& FMTCH) {
  std::string line;
  for (int n = 1; n <= 8; ++n) {
    if (!platform::nextLine(platform::unit(IUNIT), line)) return;
    int last = lenstr(line);
    FMTCH = last == 0 ? ' ' : line[static_cast<std::size_t>(last - 1)];
    if (FMTCH == '~' || FMTCH == '@' || line[0] == '|') {
      FMTCH = 'C';
      return;
    }
  }
  // Line 8 alone decides between the two Tucson layouts: the first columns of
  // the measurement fields, and the column after them, are blank on a
  // measurement line; a filler stands in a value field of an index line.
  bool blank = true;
  for (int k = 1; k <= layout::FIELDS + 1; ++k) blank = blank && line[static_cast<std::size_t>(layout::typeTestCol(k) - 1)] == ' ';
  if (blank) {
    FMTCH = 'M';
    return;
  }
  const std::string filler = std::to_string(layout::INDEX_FILLER);
  for (int k = 1; k <= layout::FIELDS; ++k) {
    if (layout::in(line, layout::INDEX.value(k)) == filler) {
      FMTCH = 'I';
      return;
    }
  }
}

}  // namespace ringex
