#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The general case of readInt.
std::optional<int> readIntWithBlanks(std::string_view field);

// Fixed-column input. Blanks anywhere in a field count as nothing; an all-blank
// field reads as 0. Any other character than an optional leading sign, digits
// and (for reals) one point makes the read fail. The usual field (leading
// blanks, then a sign or not and up to nine digits to its end) is read where
// it is called, without a call for each field of a line.
inline std::optional<int> readInt(std::string_view field) {
  const char* p = field.data();
  const char* const end = p + field.size();
  while (p < end && *p == ' ') ++p;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) ++p;
  if (end - p <= 9) {
    int v = 0;
    for (; p < end; ++p) {
      const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - unsigned{'0'};
      if (d > 9) break;
      v = v * 10 + static_cast<int>(d);
    }
    if (p == end) return negative ? -v : v;
  }
  return readIntWithBlanks(field);
}
// A real with `decimals` implied decimal places; a written point overrides them.
std::optional<double> readReal(std::string_view field, int decimals);

// True when the number's digits and sign take at most w columns.
inline bool fitsInt(long long value, int w) {
  // w digits hold up to 10^w - 1; a sign takes one of them.
  static constexpr unsigned long long TEN[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL,
                                               10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL,
                                               100000000000ULL, 1000000000000ULL, 10000000000000ULL,
                                               100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
                                               100000000000000000ULL, 1000000000000000000ULL,
                                               10000000000000000000ULL};
  if (w <= 0) return false;
  if (w >= 20) return true;
  if (value >= 0) return static_cast<unsigned long long>(value) < TEN[w];
  return 0ULL - static_cast<unsigned long long>(value) < TEN[w - 1];
}
// Fixed-column output, right-justified in w columns; a number too wide for its
// field (see fitsInt) shows as w asterisks.
std::string fmtInt(long long value, int w);
// A year right-justified in w columns; one too wide for them is shown whole
// after a blank, so that no year is hidden behind asterisks.
std::string fmtYear(long long year, int w);
// The same field appended to `out`.
void appendInt(std::string& out, long long value, int w);
// The same field written over the w characters at `at`; returns at + w.
char* putIntAny(char* at, long long value, int w);
// The two digits of every number below 100.
inline constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
// The usual case, a number of no sign in six columns, is written where it is
// called, two digits a step, the six characters made in a register and stored
// at once; any other goes to putIntAny.
inline char* putInt(char* at, long long value, int w) {
  if (std::endian::native != std::endian::little || w != 6 || value < 0 || value >= 1000000)
    return putIntAny(at, value, w);
  const auto v = static_cast<unsigned>(value);
  std::uint16_t pairs[3];
  std::memcpy(&pairs[0], DIGIT_PAIRS + 2 * (v / 10000), 2);
  std::memcpy(&pairs[1], DIGIT_PAIRS + 2 * (v / 100 % 100), 2);
  std::memcpy(&pairs[2], DIGIT_PAIRS + 2 * (v % 100), 2);
  std::uint64_t six = pairs[0] | std::uint64_t{pairs[1]} << 16 | std::uint64_t{pairs[2]} << 32;
  // The leading zeros become blanks, the first character in the lowest byte.
  const int blanks = v >= 100000 ? 0 : v >= 10000 ? 1 : v >= 1000 ? 2 : v >= 100 ? 3 : v >= 10 ? 4 : 5;
  const std::uint64_t lead = (std::uint64_t{1} << (8 * blanks)) - 1;
  six = (six & ~lead) | (0x202020202020u & lead);
  std::memcpy(at, &six, 6);
  return at + 6;
}
// w columns with d digits after the point (d = 0 gives "25." style); where
// the field is too narrow for the zero before the point, it is dropped.
std::string fmtFixed(double value, int w, int d);
// The text of a real with d digits after the point, as fmtFixed writes it
// before it is justified: "25." for d = 0, "0.500" for d = 3.
std::string fixedText(double value, int d);
// "0.5" as ".5" and "-0.5" as "-.5", as a narrow field writes them; any
// other text stays as it is.
void dropLeadingZero(std::string& text);

}  // namespace platform
