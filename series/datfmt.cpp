#include "platform/runend.hpp"
#include "platform/textunit.hpp"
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
  // Line 8 alone decides between the two Tucson layouts.
  bool blank = true;
  for (int c = 13; c <= 73; c += 6) blank = blank && line[static_cast<std::size_t>(c - 1)] == ' ';
  if (blank) {
    FMTCH = 'M';
    return;
  }
  for (int c = 11; c <= 74; c += 7) {
    if (line.compare(static_cast<std::size_t>(c - 1), 4, "9990") == 0) {
      FMTCH = 'I';
      return;
    }
  }
}

}  // namespace ringex
