// The compact layout with its three header forms: the tilde header ("~" last),
// the at-sign header ("@" last, the layout built from its own columns) and the
// bar header ("|" in column 1, values in free form).
#include <algorithm>
#include <optional>

#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "platform/valuelayout.hpp"
#include "series/layouts.hpp"
#include "series/readers.hpp"
#include "series/readnotes.hpp"

namespace ringex {

using layout::AT_SIGN;
using layout::BAR;
using layout::in;
using layout::TILDE;
using platform::Cols;
using platform::readInt;
using platform::ValuesOutcome;
using platform::ValuesRead;

namespace {

// NAME keeps the length it had on entry (blank-padded or cut); one that came
// in empty takes the text at its own length.
void setName(std::string& NAME, std::size_t length, std::string_view text) {
  NAME = length == 0 ? std::string(text) : platform::padTo(text, static_cast<int>(length));
}

// Column of the first "=" after column `after`; 0 when there is none.
int equalsAfter(std::string_view line, int after) {
  std::size_t p = line.find(TILDE.EQUALS, static_cast<std::size_t>(after));
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// The first n entries of X, as far as it has room: the values that are kept.
std::span<float> roomFor(std::span<float> X, int n) {
  return X.first(std::min(X.size(), static_cast<std::size_t>(std::max(n, 0))));
}

// The message for values that did not read; true when they all did.
bool valuesRead(const ValuesOutcome& o) {
  if (o.status == ValuesRead::Ok) return true;
  platform::con().line(o.status == ValuesRead::Eof ? " >> Sbr DATR:  EOF unexpected" : " >> Sbr DATR:  Read error");
  return false;
}

}  // namespace

void DATR(std::string& NAME, int& N, std::span<float> X, int& IFY, int IUNIT) {
  platform::TextUnit& u = platform::unit(IUNIT);
  const std::size_t nameLength = NAME.size();
  std::string line;
  for (;;) {
    N = 0;
    if (!platform::nextLine(u, line)) return;
    const int L = lenstr(line);
    if (L <= 1) continue;
    const std::string_view mark = in(line, {L, 1});
    const bool bar = in(line, BAR.mark) == BAR.MARKER;

    if (mark == TILDE.MARKER || (mark == AT_SIGN.MARKER && !bar)) {
      // The exponent and the layout text take the columns before the marker.
      const Cols tail = Cols::fromTo(TILDE.exponent(L).from, TILDE.layoutText(L).to());
      if (tail.from < 1) continue;
      if (mark == AT_SIGN.MARKER) {
        // The exponent 0 and the layout "(" r "F" w ".0)".
        const std::string built = platform::fmtInt(0, TILDE.exponent(L).width) +
                                  std::string(in(line, TILDE.beforeMarker(AT_SIGN.perLine, L))) + "F" +
                                  std::string(in(line, TILDE.beforeMarker(AT_SIGN.width, L))) + ".0)";
        line.replace(static_cast<std::size_t>(tail.from - 1), static_cast<std::size_t>(tail.width), built);
      }
      const int K1 = equalsAfter(line, 0);
      if (K1 == 0) continue;
      const std::optional<int> count = readInt(in(line, TILDE.count(K1)));
      if (!count) continue;
      N = *count;
      const int K2 = equalsAfter(line, K1);
      const std::optional<int> first = readInt(in(line, TILDE.first(K1, K2)));
      if (!first) continue;
      IFY = *first;
      const std::optional<int> E = readInt(in(line, TILDE.exponent(L)));
      if (!E) continue;
      setName(NAME, nameLength, in(line, TILDE.name(K2, L)));
      const std::span<float> values = roomFor(X, N);
      if (!valuesRead(platform::readUnderLayout(u, in(line, TILDE.layoutText(L)), N, values))) return;
      // Values that the power of ten takes past single precision (or to 0) cannot be read:
      // they stay as read, unscaled, like any values that failed.
      const float scale = platform::powerOfTen(*E);
      if (platform::lostWhenScaled(values, scale)) {
        platform::con().line(" >> Sbr DATR:  Read error");
        return;
      }
      for (float& v : values) v = v * scale;
      return;
    }

    if (bar) {
      setName(NAME, nameLength, in(line, BAR.name));
      const std::optional<int> count = readInt(in(line, BAR.count));
      const std::optional<int> first = readInt(in(line, BAR.first));
      if (!count || !first) continue;
      IFY = *first;
      if (*count <= 0) continue;
      N = *count;
      const std::span<float> values = roomFor(X, N);
      valuesRead(platform::readFreeNumbers(u, N, values));
      return;
    }
  }
}

}  // namespace ringex
