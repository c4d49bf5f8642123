#include "platform/console.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>

#include "platform/runend.hpp"
#include "platform/textline.hpp"

namespace platform {

namespace {

// A typed line that runs on this far without its Return is no typed line.
constexpr std::size_t RUN_ON = std::size_t{1} << 20;

// The next line of `in`, kept as far as LINE_KEEP columns. False when input
// ends before the line's Return, or the line runs on past RUN_ON characters.
bool nextTyped(std::istream& in, std::string& text, bool expandTabs) {
  std::streambuf* typed = in.rdbuf();
  LineCook cook(text, LINE_KEEP, expandTabs);
  for (std::size_t n = 0; n < RUN_ON; ++n) {
    const int c = typed->sbumpc();
    if (c == std::char_traits<char>::eof()) return false;
    if (c == '\n') return true;
    cook.put(static_cast<char>(c));
  }
  return false;
}

// Set by a prompt, cleared by a line: whether the console's line stands open.
volatile std::sig_atomic_t lineOpen = 0;

}  // namespace

bool consoleLineOpen() { return lineOpen != 0; }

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

// A failed write is noted once; the stream takes no further text after it.
void Console::checkOutput() {
  if (outError_ == 0 && out_->fail()) outError_ = errno != 0 ? errno : EIO;
}

void Console::line(std::string_view text) {
  *out_ << text << '\n';
  lineOpen = 0;
  checkOutput();
}

void Console::prompt(std::string_view text) {
  *out_ << text;
  if (!text.empty()) lineOpen = text.back() != '\n';
  out_->flush();
  checkOutput();
}

void Console::endLine() {
  if (lineOpen != 0) line();
  flush();
}

void Console::flush() {
  out_->flush();
  checkOutput();
}

std::string Console::readLine() { return typedLine(true); }

std::string Console::readLineAsTyped() { return typedLine(false); }

std::string Console::typedLine(bool expandTabs) {
  flush();
  std::string text;
  // A line is typed when Return ends it: text left without one when the
  // console closes is no answer.
  if (!nextTyped(*in_, text, expandTabs)) {
    if (echo_) {
      *out_ << '\n';
      lineOpen = 0;
    }
    flush();
    throw RunEnd{false, INPUT_ENDED};
  }
  // The Return ends the line: echoed here, or by the terminal.
  if (echo_) *out_ << text << '\n';
  lineOpen = 0;
  checkOutput();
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
