#include "platform/console.hpp"

#include <unistd.h>

#include <iostream>

#include "platform/runend.hpp"
#include "platform/textline.hpp"

namespace platform {

Console& con() {
  static Console c = [] {
    Console k;
    k.attach(std::cin, std::cout, !isatty(STDIN_FILENO));
    return k;
  }();
  return c;
}

void Console::attach(std::istream& in, std::ostream& out, bool echo) {
  in_ = &in;
  out_ = &out;
  echo_ = echo;
}

void Console::line(std::string_view text) {
  *out_ << text << '\n';
}

void Console::prompt(std::string_view text) {
  *out_ << text;
  out_->flush();
}

void Console::flush() { out_->flush(); }

std::string Console::readLine() {
  out_->flush();
  std::string raw;
  // A line is typed when Return ends it: text left without one when the
  // console closes is no answer.
  if (!std::getline(*in_, raw) || in_->eof()) {
    if (echo_) *out_ << '\n';
    out_->flush();
    throw RunEnd{false, INPUT_ENDED};
  }
  std::string text = cookLine(raw);
  if (echo_) *out_ << text << '\n';
  return text;
}

void Console::waitForReturn() {
  try {
    readLine();
  } catch (const RunEnd&) {
    // The dialogue has ended already: a closed console here changes nothing.
  }
}

void promptArrow(std::string_view text) { con().prompt(padTo(text, 44) + "==> "); }

[[noreturn]] void fail(std::string_view message) {
  con().line(message);
  con().flush();
  throw RunEnd{false, 1};
}

[[noreturn]] void boundsFault(const char* what, long index, long limit) {
  con().line(" *** Internal error: " + std::string(what) + " index " + std::to_string(index) + " outside 1.." +
             std::to_string(limit));
  con().flush();
  throw RunEnd{false, INTERNAL_FAULT};
}

}  // namespace platform
