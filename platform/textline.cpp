#include "platform/textline.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform {

namespace {
// A width beyond every kept column means the same as any other such width.
constexpr long WIDEST_TAB = 1L << 30;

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
  while (std::isdigit(static_cast<unsigned char>(*p))) n = std::min(n * 10 + (*p++ - '0'), WIDEST_TAB);
  if (negative) return n == 0 ? 0 : 8;
  return static_cast<int>(n);
}
}  // namespace

int tabWidth() {
  static const int width = readTabSize();
  return width;
}

LineCook::LineCook(std::string& out, std::size_t keep, bool expandTabs)
    : out_(out), keep_(keep), tab_(expandTabs ? static_cast<std::size_t>(tabWidth()) : 0) {
  out_.clear();
}

// Blanks up to the next multiple of the tab width, as far as the kept columns.
void LineCook::expandTab() {
  const std::size_t to = std::min(keep_, (out_.size() / tab_ + 1) * tab_);
  out_.append(to - out_.size(), ' ');
}

// Characters that are neither carriage returns nor tabs: stored as far as the
// kept columns, the rest only looked at.
void LineCook::appendPlain(const char* p, std::size_t n) {
  const std::size_t room = keep_ - std::min(keep_, out_.size());
  const std::size_t kept = std::min(room, n);
  out_.append(p, kept);
  for (std::size_t i = kept; i < n && !cut_; ++i) cut_ = p[i] != ' ';
}

void LineCook::append(const char* p, std::size_t n) {
  const char* const end = p + n;
  while (p < end) {
    const char* q = p;
    while (q < end && *q != '\r' && *q != '\t') ++q;
    appendPlain(p, static_cast<std::size_t>(q - p));
    if (q == end) return;
    put(*q);
    p = q + 1;
  }
}

std::string cookLine(std::string_view raw) {
  std::string out;
  LineCook cook(out);
  cook.append(raw.data(), raw.size());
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

std::string padOut(std::string_view s, int w) { return s.size() >= static_cast<std::size_t>(w < 0 ? 0 : w) ? std::string(s) : padTo(s, w); }

}  // namespace platform
