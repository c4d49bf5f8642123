#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/runend.hpp"
#include "platform/textline.hpp"

namespace ringex {

// A fixed-length, blank-padded text field of L characters; positions count from 1.
template <int L>
class Field {
 public:
  Field() { c_.fill(' '); }
  Field(std::string_view s) { assign(s); }  // NOLINT: text converts to a field
  Field(const char* s) : Field(std::string_view(s)) {}  // NOLINT
  Field(const std::string& s) : Field(std::string_view(s)) {}  // NOLINT

  void assign(std::string_view s) {
    const std::size_t n = s.size() < c_.size() ? s.size() : c_.size();
    std::copy_n(s.data(), n, c_.begin());
    std::fill(c_.begin() + static_cast<std::ptrdiff_t>(n), c_.end(), ' ');
  }
  static constexpr int size() { return L; }

  char& operator()(int pos) {
    if (pos < 1 || pos > L) platform::boundsFault("text field", pos, L);
    return c_[static_cast<std::size_t>(pos - 1)];
  }
  char operator()(int pos) const {
    if (pos < 1 || pos > L) platform::boundsFault("text field", pos, L);
    return c_[static_cast<std::size_t>(pos - 1)];
  }

  std::string_view view() const { return {c_.data(), c_.size()}; }
  std::string str() const { return std::string(view()); }
  // The text up to its last non-blank character.
  std::string trimmed() const {
    std::size_t n = c_.size();
    while (n > 0 && c_[n - 1] == ' ') --n;
    return std::string(c_.data(), n);
  }
  char* data() { return c_.data(); }

  // Equal in all L characters.
  bool operator==(const Field& o) const { return c_ == o.c_; }
  // Equal to the text, trailing blanks ignored on both sides.
  bool sameText(std::string_view s) const {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return trimmed() == s;
  }

 private:
  std::array<char, static_cast<std::size_t>(L)> c_;
};

// The columns c of a field, as platform::in takes them from a line.
template <int L>
std::string_view in(const Field<L>& f, platform::Cols c) {
  return platform::in(f.view(), c);
}

// Fills the field with blanks.
template <int L>
void BLANK(Field<L>& str) {
  str.assign({});
}
void BLANK(std::string& str);  // a text of its own length

// Mode 2: position of the last non-blank character (0 when all blank).
// Mode 3: position before the first blank or point (npos unchanged when none).
// Any other mode: position before the first blank (L when there is none).
// An empty text leaves npos unchanged.
void LENSTR(std::string_view str, int& npos, int mode);

// LENSTR in mode 2.
int lenstr(std::string_view str);

}  // namespace ringex
