/*
 * Reads and writes numbers in fixed-width text columns. Readers take a field whose blanks are
 * passed over and give no value on any other stray character; writers right-justify into exactly w
 * columns and fill them with '*' when the number does not fit. putIntAny writes into a buffer the
 * caller has sized, while appendInt, fmtInt, fmtYear and fmtFixed build strings.
 */
#include "platform/fields.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace platform {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The characters of a field with its blanks passed over.
class Squeezed {
 public:
  explicit Squeezed(std::string_view field) : f_(field) { skip(); }
  bool done() const { return i_ == f_.size(); }
  char peek() const { return f_[i_]; }
  char next() {
    const char c = f_[i_++];
    skip();
    return c;
  }

 private:
  void skip() {
    while (i_ < f_.size() && f_[i_] == ' ') ++i_;
  }
  std::string_view f_;
  std::size_t i_ = 0;
};

}  // namespace

// Blanks anywhere after the sign are skipped, so " 1 2" reads as 12; an empty or all-blank field
// reads as 0, and any other non-digit gives no value.
std::optional<int> readIntWithBlanks(std::string_view field) {
  const char* p = field.data();
  const char* const end = p + field.size();
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
  long long v = 0;
  for (; p < end; ++p) {
    if (*p == ' ') continue;
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - unsigned{'0'};
    if (d > 9) return std::nullopt;
    v = v * 10 + d;
    // The bound is INT_MAX + 1, so that "-2147483648" still reads before the sign is applied and
    // the final range check decides.
    if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return std::nullopt;
  return static_cast<int>(v);
}

// Without a written point the last `decimals` digits are the fraction: "1234" with decimals 2
// gives 12.34. A written point wins: "12.5" gives 12.5 whatever decimals says. A second point
// gives no value.
std::optional<double> readReal(std::string_view field, int decimals) {
  Squeezed s(field);
  bool negative = false;
  if (!s.done() && (s.peek() == '+' || s.peek() == '-')) negative = (s.next() == '-');
  std::string digits;
  int point = -1;  // digits before the written point
  while (!s.done()) {
    const char c = s.next();
    if (isDigit(c)) {
      digits.push_back(c);
    } else if (c == '.' && point < 0) {
      point = static_cast<int>(digits.size());
    } else {
      return std::nullopt;
    }
  }
  if (digits.empty()) return 0.0;
  // Build "digits e exponent" and let strtod round once.
  int exponent = point >= 0 ? point - static_cast<int>(digits.size()) : -decimals;
  std::string text = digits + "e" + std::to_string(exponent);
  double v = std::strtod(text.c_str(), nullptr);
  return negative ? -v : v;
}

namespace {
inline void store(char* p, std::uint64_t w, std::size_t n) { std::memcpy(p, &w, n); }

// n copies of c at p: up to 16 of them in two stores that may overlap.
inline void fillColumns(char* p, std::size_t n, char c) {
  // The multiplication repeats c's byte in all eight bytes. For n = 5, the two 4-byte stores at p
  // and p+1 overlap and cover columns 0 to 4.
  const std::uint64_t w = 0x0101010101010101ULL * static_cast<unsigned char>(c);
  if (n > 16) std::memset(p, c, n);
  else if (n >= 8) store(p, w, 8), store(p + n - 8, w, 8);
  else if (n >= 4) store(p, w, 4), store(p + n - 4, w, 4);
  else if (n >= 2) store(p, w, 2), store(p + n - 2, w, 2);
  else if (n == 1) *p = c;
}
}  // namespace

char* putIntAny(char* at, long long value, int w) {
  if (w <= 0) return at;
  const std::size_t width = static_cast<std::size_t>(w);
  char* const end = at + width;
  if (!fitsInt(value, w)) {
    fillColumns(at, width, '*');
    return end;
  }
  fillColumns(at, width, ' ');
  // Digits from the right end of the field.
  char* p = end;
  // The magnitude is taken in unsigned arithmetic so that the most negative long long is negated
  // without overflow.
  unsigned long long m = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  for (; m > 0xFFFFFFFFULL; m /= 10) *--p = static_cast<char>('0' + m % 10);
  // The usual case: 32-bit division, two digits a step.
  auto small = static_cast<std::uint32_t>(m);
  // For -1234 in 6 columns, the pair "34" goes in first, then "12", then '-', leaving " -1234".
  for (; small >= 100; small /= 100) {
    const std::uint32_t two = small % 100;
    p -= 2;
    std::memcpy(p, DIGIT_PAIRS + 2 * two, 2);
  }
  if (small >= 10) {
    p -= 2;
    std::memcpy(p, DIGIT_PAIRS + 2 * small, 2);
  } else {
    *--p = static_cast<char>('0' + small);
  }
  if (value < 0) *--p = '-';
  return end;
}

// `out` grows by w columns, and the number is written into the new columns only.
void appendInt(std::string& out, long long value, int w) {
  if (w <= 0) return;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(w));
  putInt(out.data() + at, value, w);
}

std::string fmtInt(long long value, int w) {
  std::string s;
  appendInt(s, value, w);
  return s;
}

// A year too wide for w is written whole after one blank, so the text can be longer than w.
std::string fmtYear(long long year, int w) {
  if (fitsInt(year, w)) return fmtInt(year, w);
  return " " + std::to_string(year);
}

// With no decimals the point is still written: 3.0 gives "3.".
std::string fixedText(double value, int d) {
  char buf[512];
  if (d == 0) {
    std::snprintf(buf, sizeof buf, "%.0f.", value);
  } else {
    std::snprintf(buf, sizeof buf, "%.*f", d, value);
  }
  return buf;
}

void dropLeadingZero(std::string& text) {
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  else if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
}

std::string fmtFixed(double value, int w, int d) {
  if (w <= 0) return {};
  if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(w), '*');
  std::string s = fixedText(value, d);
  // The leading zero is dropped only when it does not fit: 0.25 in 3 columns with 2 decimals gives
  // ".25".
  if (static_cast<int>(s.size()) > w) dropLeadingZero(s);
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

}  // namespace platform
