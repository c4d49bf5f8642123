#include "platform/fields.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace platform {

namespace {
// Field text with its blanks removed.
std::string squeeze(std::string_view field) {
  std::string s;
  for (char c : field)
    if (c != ' ') s.push_back(c);
  return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<int> readInt(std::string_view field) {
  std::string s = squeeze(field);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = (s[i++] == '-');
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (!isDigit(s[i])) return std::nullopt;
    v = v * 10 + (s[i] - '0');
    if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<double> readReal(std::string_view field, int decimals) {
  std::string s = squeeze(field);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = (s[i++] == '-');
  std::string digits;
  int point = -1;  // digits before the written point
  for (; i < s.size(); ++i) {
    if (isDigit(s[i])) {
      digits.push_back(s[i]);
    } else if (s[i] == '.' && point < 0) {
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

std::string fmtInt(long long value, int w) {
  if (w <= 0) return {};
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

std::string fmtFixed(double value, int w, int d) {
  if (w <= 0) return {};
  if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(w), '*');
  char buf[512];
  if (d == 0) {
    std::snprintf(buf, sizeof buf, "%.0f.", value);
  } else {
    std::snprintf(buf, sizeof buf, "%.*f", d, value);
  }
  std::string s = buf;
  // Fortran drops the leading zero of "0.5" when the field is too narrow for it.
  if (static_cast<int>(s.size()) > w) {
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  }
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

}  // namespace platform
