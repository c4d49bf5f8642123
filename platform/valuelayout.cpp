#include "platform/valuelayout.hpp"

#include <cmath>
#include <cstdint>

#include "platform/fields.hpp"
#include "platform/freeform.hpp"
#include "platform/textline.hpp"

namespace platform {

namespace {

constexpr int NO_NUMBER = -1;

// The unsigned number that starts at s[i]; i moves past its digits. NO_NUMBER
// when no digit stands there or the number is too large for any line.
int unsignedAt(std::string_view s, std::size_t& i) {
  const std::size_t start = i;
  long long v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i++] - '0');
    if (v > 99999) return NO_NUMBER;
  }
  return i == start ? NO_NUMBER : static_cast<int>(v);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A number as single precision holds it: past its range, or a number that
// would become 0, is no value.
bool singleHolds(double v) {
  const float f = static_cast<float>(v);
  return std::isfinite(f) && (f != 0.0f || v == 0.0);
}

// Stores value k when `out` has room for it.
void store(std::span<float> out, int k, double v) {
  if (k < static_cast<int>(out.size())) out[static_cast<std::size_t>(k)] = static_cast<float>(v);
}

// Takes lines from the unit until `take` has delivered n values. `take`(line, k)
// reads the values of one line, raising k for every value read (never past n);
// false when a value of the line does not read. A line that cannot be read
// ends the run; so does one longer than the kept columns when `take` looks at
// whole lines, as a value there would be lost.
template <class Take>
ValuesOutcome readLines(TextUnit& u, int n, bool wholeLines, Take take) {
  ValuesOutcome o;
  std::string line;
  do {
    if (!nextLine(u, line, -1)) {
      o.status = ValuesRead::Eof;
      return o;
    }
    if (wholeLines && u.lineCut()) {
      readFailure(u, "line " + std::to_string(u.lineNumber()) + " is longer than " + std::to_string(LINE_KEEP) +
                         " characters");
    }
    if (!take(line, o.count)) {
      o.status = ValuesRead::BadField;
      o.line = line;
      return o;
    }
  } while (o.count < n);
  return o;
}

}  // namespace

std::optional<ValueLayout> parseValueLayout(std::string_view text, int columns) {
  std::string s;
  for (char c : text)
    if (c != ' ') s.push_back(c);
  if (s.size() < 4 || s.front() != '(' || s.back() != ')') return std::nullopt;
  const std::string_view body = std::string_view(s).substr(1, s.size() - 2);

  ValueLayout lay;
  std::size_t i = 0;
  if (i < body.size() && body[i] >= '0' && body[i] <= '9') {
    lay.repeat = unsignedAt(body, i);
    if (lay.repeat < 1) return std::nullopt;
  }
  if (i == body.size()) return std::nullopt;
  lay.type = upper(body[i++]);
  if (lay.type != 'F' && lay.type != 'I') return std::nullopt;
  lay.width = unsignedAt(body, i);
  if (lay.width < 1) return std::nullopt;
  if (lay.type == 'F') {
    if (i == body.size() || body[i] != '.') return std::nullopt;
    ++i;
    lay.decimals = unsignedAt(body, i);
    if (lay.decimals == NO_NUMBER) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;
  if (static_cast<long long>(lay.repeat) * lay.width > columns) return std::nullopt;
  return lay;
}

ValuesOutcome readUnderLayout(TextUnit& u, std::string_view layoutText, int n, std::span<float> out) {
  if (n <= 0) return readLines(u, 0, false, [](const std::string&, int&) { return true; });
  const std::optional<ValueLayout> lay = parseValueLayout(layoutText);
  if (!lay) return {ValuesRead::BadLayout, 0, {}};
  return readLines(u, n, false, [&](const std::string& line, int& k) {
    for (int j = 1; j <= lay->repeat && k < n; ++j, ++k) {
      const std::string_view field = in(line, lay->field(j));
      std::optional<double> v;
      if (lay->type == 'I') {
        if (std::optional<int> i = readInt(field)) v = *i;
      } else {
        v = readReal(field, lay->decimals);
      }
      if (!v || !singleHolds(*v)) return false;
      store(out, k, *v);
    }
    return true;
  });
}

ValuesOutcome readFreeNumbers(TextUnit& u, int n, std::span<float> out) {
  if (n <= 0) return readLines(u, 0, false, [](const std::string&, int&) { return true; });
  return readLines(u, n, true, [&](const std::string& line, int& k) {
    for (const std::string& item : freeItems(line)) {
      if (k == n) break;
      std::optional<double> v = parseFreeReal(item);
      if (!v || !singleHolds(*v)) return false;
      store(out, k++, *v);
    }
    return true;
  });
}

float powerOfTen(int e) {
  std::uint64_t m = e < 0 ? static_cast<std::uint64_t>(-static_cast<long long>(e)) : static_cast<std::uint64_t>(e);
  float power = 1.0f;
  float square = 10.0f;
  while (m != 0) {
    if ((m & 1U) != 0) power = power * square;
    m >>= 1U;
    if (m != 0) square = square * square;
  }
  return e < 0 ? 1.0f / power : power;
}

bool lostWhenScaled(std::span<const float> values, float scale) {
  if (!std::isfinite(scale)) return true;
  for (float v : values) {
    const float p = v * scale;
    if (std::isfinite(v) && (!std::isfinite(p) || (p == 0.0f && v != 0.0f))) return true;
  }
  return false;
}

}  // namespace platform
