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
#include "series/readers.hpp"
#include "series/readnotes.hpp"

namespace ringex {

using platform::cols;
using platform::readInt;
using platform::ValuesOutcome;
using platform::ValuesRead;

namespace {

// NAME keeps the length it had on entry (blank-padded or cut); one that came
// in empty takes the text at its own length.
void setName(std::string& NAME, std::size_t length, const std::string& text) {
  NAME = length == 0 ? text : platform::padTo(text, static_cast<int>(length));
}

// Position (1-based) of the first "=" after column `after`; 0 when there is none.
int equalsAfter(const std::string& line, int after) {
  std::size_t p = line.find('=', static_cast<std::size_t>(after));
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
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
    const char mark = line[static_cast<std::size_t>(L - 1)];

    if (mark == '~' || (mark == '@' && line[0] != '|')) {
      // The exponent and the layout text take the 11 columns before the marker.
      if (L < 12) continue;
      if (mark == '@') {
        const std::string built = "  0" + cols(line, L - 7, L - 5) + "F" + cols(line, L - 2, L - 2) + ".0)";
        line.replace(static_cast<std::size_t>(L - 12), 11, built);
      }
      const int K1 = equalsAfter(line, 0);
      if (K1 == 0) continue;
      const std::optional<int> count = readInt(cols(line, std::max(1, K1 - 8), K1 - 1));
      if (!count) continue;
      N = *count;
      const int K2 = equalsAfter(line, K1);
      const std::optional<int> first = readInt(cols(line, std::max(K1 + 2, K2 - 8), K2 - 1));
      if (!first) continue;
      IFY = *first;
      const std::optional<int> E = readInt(cols(line, L - 11, L - 9));
      if (!E) continue;
      setName(NAME, nameLength, cols(line, K2 + 3, L - 12));
      const std::span<float> values = roomFor(X, N);
      if (!valuesRead(platform::readUnderLayout(u, cols(line, L - 8, L - 1), N, values))) return;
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

    if (line[0] == '|') {
      setName(NAME, nameLength, cols(line, 2, 9));
      const std::optional<int> count = readInt(cols(line, 10, 17));
      const std::optional<int> first = readInt(cols(line, 18, 25));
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
