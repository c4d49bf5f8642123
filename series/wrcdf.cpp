// The compact writer: the values as integers times one power of ten, chosen so
// that the integers keep six significant digits of the largest value and no
// trailing zero that all of them share.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/fields.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "platform/valuelayout.hpp"
#include "series/layouts.hpp"
#include "series/readers.hpp"
#include "series/writefit.hpp"

namespace ringex {

using platform::fmtInt;

namespace {

// Below 10^-16 the powers go on as far as any finite single-precision value
// needs (10^-34 brings the largest below 999999.5).
constexpr int LOWEST_POWER = -37;
using layout::COMPACT;
using layout::Compact;
using layout::in;

// The first characters of a name, as many as the header holds.
std::string_view headerName(std::string_view NAME) { return in(NAME, {1, Compact::NAME_LENGTH}); }

int widthOf(int v) { return static_cast<int>(std::to_string(v).size()); }

// How a series is written: its integers go to IX, each in w columns, and 10^E
// takes them back to the values.
struct CompactForm {
  int w = 1;
  int E = 0;
};

// The values must be finite numbers.
CompactForm compactForm(const float* X, int* IX, int N) {
  // Size measure: a negative value counts ten times its magnitude (one digit
  // more for its sign). Kept in double so that -10 v cannot overflow.
  double M = 1.0;
  float largest = 0.0f;
  int largestAt = 0;
  for (int i = 0; i < N; ++i) {
    const float v = X[i];
    M = std::max({M, static_cast<double>(v), -10.0 * v});
    if (std::fabs(v) > largest) {
      largest = std::fabs(v);
      largestAt = i;
    }
  }

  int n = 16;
  float S = platform::powerOfTen(n);
  while (!(static_cast<double>(S) * M < 999999.5) && n > LOWEST_POWER) S = platform::powerOfTen(--n);

  for (int i = 0; i < N; ++i) IX[i] = static_cast<int>(std::lround(X[i] * S));

  // The trailing decimal zeros that all integers share.
  int z = 0;
  for (int d = 10; d <= 1000000; d *= 10) {
    if (std::any_of(IX, IX + N, [d](int v) { return v % d != 0; })) break;
    ++z;
  }
  CompactForm f;
  f.w = z == 6 ? 1 : 6 - z;
  if (z >= 1) {
    int divisor = 1;
    for (int j = 0; j < z; ++j) divisor *= 10;
    for (int i = 0; i < N; ++i) IX[i] /= divisor;
  }
  // A negative value whose scaled magnitude rounded up to 100000 (and a product
  // rounded up to 1000000) needs one column more: the field widens to hold it.
  for (int i = 0; i < N; ++i) f.w = std::max(f.w, widthOf(IX[i]));

  if (const int b = IX[largestAt]; b != 0) {
    const float R = static_cast<float>(std::fabs(static_cast<double>(largest) / b));
    f.E = static_cast<int>(std::lround(std::log10(static_cast<double>(R))));
  }
  return f;
}

// The header line: count, first year, name (its first characters), power of
// ten and layout text, the marker "~" and the tag, each in its columns.
void writeHeader(platform::TextUnit& u, std::string_view NAME, int N, int IFY, int E, const std::string& layout,
                 std::string_view TAG) {
  const std::string_view name = headerName(NAME);
  std::string line = fmtInt(N, COMPACT.count.width) + std::string(Compact::COUNT_MARK) + fmtInt(IFY, COMPACT.first.width) +
                     std::string(Compact::FIRST_MARK) + platform::padTo(in(name, {1, lenstr(name)}), COMPACT.name.width) +
                     fmtInt(E, COMPACT.exponent.width) + layout + std::string(Compact::MARKER);
  line = platform::padTo(line, COMPACT.tag.from - 1) + platform::padTo(TAG, COMPACT.tag.width);
  u.writeLine(line);
}

// A value read back keeps what was read when its thousandths are the same (in
// single precision, as the Tucson writers take them), or when it differs only
// in the last places of single precision (values too large for thousandths).
bool keepsValue(float back, float x) {
  const float a = back * 1000.0f, b = x * 1000.0f;
  if (std::isfinite(a) && std::isfinite(b) && std::round(static_cast<double>(a)) == std::round(static_cast<double>(b)))
    return true;
  return std::fabs(static_cast<double>(back) - x) <= 1e-6 * std::fabs(static_cast<double>(x));
}

}  // namespace

void WRCDF(std::string_view NAME, const float* X, int* IX, int N, int IFY, int IUNIT, std::string_view TAG) {
  if (N < 1) return;
  const std::string_view name = headerName(NAME);
  const int k = lenstr(name);
  for (int i = 0; i < N; ++i) {
    if (!std::isfinite(X[i])) {
      platform::fail(" *** Sbr WRCDF:  series " + std::string(in(name, {1, k})) +
                     " holds a value that is no finite number and cannot be written");
    }
  }
  const CompactForm f = compactForm(X, IX, N);
  const int p = layout::LINE / f.w;  // values per line
  const std::string layout = "(" + fmtInt(p, 2) + "F" + fmtInt(f.w, 1) + ".0)";

  platform::TextUnit& u = platform::unit(IUNIT);
  writeHeader(u, NAME, N, IFY, f.E, layout, TAG);
  for (int first = 0; first < N; first += p) {
    std::string line;
    for (int i = first; i < std::min(N, first + p); ++i) line += fmtInt(IX[i], f.w);
    u.writeLine(line);
  }
}

void WRCDF_empty(std::string_view NAME, int IFY, int IUNIT, std::string_view TAG) {
  platform::TextUnit& u = platform::unit(IUNIT);
  writeHeader(u, NAME, 0, IFY, 0, "(80F1.0)", TAG);
  u.writeLine("");
}

void WRCDF_unfit(int IFY, int N, const float* X, const UnfitReport& report) {
  if (N < 0) return;
  if (!platform::fitsInt(IFY, COMPACT.first.width)) report(IFY, "the year");
  bool finite = true;
  for (int i = 0; i < N; ++i) {
    if (!std::isfinite(X[i])) {
      report(IFY + i, "the value " + shownValue(X[i]));
      finite = false;
    }
  }
  if (!finite || N == 0) return;
  // Every value as the compact reader takes it back: its integer times 10^E.
  // One power of ten for the whole series keeps six digits of the largest
  // value; a value far smaller than it can lose its thousandths, or all of it.
  std::vector<int> IX(static_cast<std::size_t>(N));
  const CompactForm f = compactForm(X, IX.data(), N);
  const float scale = platform::powerOfTen(f.E);
  for (int i = 0; i < N; ++i)
    if (!keepsValue(static_cast<float>(IX[static_cast<std::size_t>(i)]) * scale, X[i]))
      report(IFY + i, "the value " + shownValue(X[i]));
}

}  // namespace ringex
