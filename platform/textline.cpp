#include "platform/textline.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform {

namespace {
int readTabSize() {
  const char* v = std::getenv("TABSIZE");
  if (v == nullptr) return 8;
  const char* p = v;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    ++p;
  }
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;  // no leading number: tabs stay
  long n = 0;
  while (std::isdigit(static_cast<unsigned char>(*p)) && n < 10000) n = n * 10 + (*p++ - '0');
  if (negative) return n == 0 ? 0 : 8;
  return static_cast<int>(n);
}
}  // namespace

int tabWidth() {
  static const int width = readTabSize();
  return width;
}

void cookLine(std::string_view raw, std::string& out) {
  const int tab = tabWidth();
  out.clear();
  if (tab == 0 || raw.find('\t') == std::string_view::npos) {
    // Only carriage returns to drop: copy the runs between them.
    for (std::size_t at = 0; at < raw.size();) {
      const std::size_t cr = std::min(raw.find('\r', at), raw.size());
      out.append(raw.substr(at, cr - at));
      at = cr + 1;
    }
    return;
  }
  for (char ch : raw) {
    if (ch == '\r') continue;
    if (ch == '\t' && tab > 0) {
      do out.push_back(' ');
      while (out.size() % static_cast<std::size_t>(tab) != 0);
      continue;
    }
    out.push_back(ch);
  }
}

std::string cookLine(std::string_view raw) {
  std::string out;
  cookLine(raw, out);
  return out;
}

std::string cols(std::string_view line, int from, int to) {
  std::string out;
  if (to < from) return out;
  out.assign(static_cast<std::size_t>(to - from + 1), ' ');
  for (int c = from; c <= to; ++c) {
    if (c >= 1 && static_cast<std::size_t>(c) <= line.size()) out[static_cast<std::size_t>(c - from)] = line[static_cast<std::size_t>(c - 1)];
  }
  return out;
}

std::string padTo(std::string_view s, int w) {
  std::string out(s.substr(0, static_cast<std::size_t>(w < 0 ? 0 : w)));
  out.resize(static_cast<std::size_t>(w < 0 ? 0 : w), ' ');
  return out;
}

}  // namespace platform
