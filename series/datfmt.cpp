#include "platform/runend.hpp"
#include "platform/textunit.hpp"
#include "series/layouts.hpp"
#include "series/readers.hpp"
#include "series/readnotes.hpp"

namespace ringex {

using layout::in;

void DATFMT(int IUNIT, char& FMTCH) {
  std::string line;
  for (int n = 1; n <= 8; ++n) {
    if (!platform::nextLine(platform::unit(IUNIT), line)) return;
    // The last non-blank character, and the markers of the compact header forms.
    const std::string_view last = in(line, {lenstr(line), 1});
    FMTCH = last.empty() ? ' ' : last[0];
    if (last == layout::Compact::MARKER || last == layout::AtSignHeader::MARKER ||
        in(line, layout::BAR.mark) == layout::BarHeader::MARKER) {
      FMTCH = 'C';
      return;
    }
  }
  // Line 8 alone decides between the two Tucson layouts: the first columns of
  // the measurement fields, and the column after them, are blank on a
  // measurement line; a filler stands in a value field of an index line.
  bool blank = true;
  for (int k = 1; k <= layout::FIELDS + 1; ++k) blank = blank && in(line, layout::typeTestCol(k)) == " ";
  if (blank) {
    FMTCH = 'M';
    return;
  }
  const std::string filler = std::to_string(layout::INDEX_FILLER);
  for (int k = 1; k <= layout::FIELDS; ++k) {
    if (in(line, layout::INDEX.value(k)) == filler) {
      FMTCH = 'I';
      return;
    }
  }
}

}  // namespace ringex
