/*
 * Splits console lines into free-form items and reads one item as a real or a whole number.
 * askReal and askInt take the first item of the next console line that holds one and pass it to
 * the matching parser. The parser gives an empty optional when the item is not wholly a number of
 * that kind.
 */
#include "platform/freeform.hpp"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/console.hpp"

namespace platform {

std::vector<std::string> freeItems(std::string_view line) {
  std::vector<std::string> items;
  std::string cur;
  for (char c : line) {
    if (c == ' ' || c == ',') {
      // Runs of blanks or commas such as " , " give no empty item; the moved-from string is
      // cleared before the next item builds up.
      if (!cur.empty()) items.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) items.push_back(std::move(cur));
  return items;
}

std::optional<double> parseFreeReal(std::string_view item) {
  std::string s(item);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  // An exponent needs digits and must end the item: "2E" and "2E3x" fail.
  if (i < s.size()) {
    if (s[i] != 'e' && s[i] != 'E' && s[i] != 'd' && s[i] != 'D') return std::nullopt;
    // strtod reads no D exponent, so "1.5D3" becomes "1.5e3", which reads as 1500.
    s[i] = 'e';
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t expDigits = 0;
    for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j) ++expDigits;
    if (expDigits == 0 || j != s.size()) return std::nullopt;
  }
  return std::strtod(s.c_str(), nullptr);
}

std::optional<int> parseFreeInt(std::string_view item) {
  std::size_t i = 0;
  bool negative = false;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = (item[i++] == '-');
  if (i == item.size()) return std::nullopt;
  long long v = 0;
  for (; i < item.size(); ++i) {
    if (item[i] < '0' || item[i] > '9') return std::nullopt;
    v = v * 10 + (item[i] - '0');
    // The bound is one past INT_MAX, so that "-2147483648" still reads, and v cannot grow further.
    if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return std::nullopt;
  return static_cast<int>(v);
}

namespace {
std::string firstItemOfNextLine() {
  // Lines with no item, blank or only commas, are read past.
  for (;;) {
    std::vector<std::string> items = freeItems(con().readLine());
    if (!items.empty()) return items.front();
  }
}
}  // namespace

std::optional<double> askReal() { return parseFreeReal(firstItemOfNextLine()); }

std::optional<int> askInt() { return parseFreeInt(firstItemOfNextLine()); }

}  // namespace platform
