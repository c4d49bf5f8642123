/*
 * Blanks a text in place and finds positions in it: LENSTR scans by mode, and lenstr gives its
 * mode 2 result, the last non-blank position.
 */
#include "series/field.hpp"

namespace ringex {

void BLANK(std::string& str) { str.assign(str.size(), ' '); }

void LENSTR(std::string_view str, int& npos, int mode) {
  const int len = static_cast<int>(str.size());
  if (len == 0) return;
  if (mode == 2) {
    int p = len;
    while (p > 0 && str[static_cast<std::size_t>(p - 1)] == ' ') --p;
    npos = p;
    return;
  }
  for (int p = 1; p <= len; ++p) {
    char c = str[static_cast<std::size_t>(p - 1)];
    if (c == ' ' || (mode == 3 && c == '.')) {
      npos = p - 1;
      return;
    }
  }
  if (mode != 3) npos = len;
}

int lenstr(std::string_view str) {
  // Starts at 0 because LENSTR leaves npos unchanged on an empty text, so "" gives 0.
  int n = 0;
  LENSTR(str, n, 2);
  return n;
}

}  // namespace ringex
