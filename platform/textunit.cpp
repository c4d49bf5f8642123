#include "platform/textunit.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/runend.hpp"
#include "platform/textline.hpp"

namespace platform {

TextUnit::~TextUnit() { close(); }

// Whole runs of lines go through one buffer fill or flush.
void TextUnit::buffer() {
  iobuf_.resize(1 << 16);
  std::setvbuf(f_, iobuf_.data(), _IOFBF, iobuf_.size());
}

bool TextUnit::openExisting(const std::string& name) {
  close();
  if (name.empty()) return false;
  f_ = std::fopen(name.c_str(), "rb");
  if (f_ == nullptr) return false;
  buffer();
  // A directory opens for reading on some systems; it is no data file.
  if (std::fgetc(f_) == EOF && std::ferror(f_)) {
    std::fclose(f_);
    f_ = nullptr;
    return false;
  }
  std::rewind(f_);
  name_ = name;
  lastStart_ = -1;
  lineNo_ = 0;
  return true;
}

bool TextUnit::createReplace(const std::string& name) {
  close();
  if (name.empty()) return false;
  f_ = std::fopen(name.c_str(), "wb");
  if (f_ == nullptr) return false;
  buffer();
  name_ = name;
  lastStart_ = -1;
  lineNo_ = 0;
  return true;
}

Rd TextUnit::failed(int error) {
  errno_ = error;
  lastStart_ = -1;
  return Rd::Fail;
}

Rd TextUnit::readLine(std::string& line) {
  line.clear();
  cut_ = false;
  if (f_ == nullptr) return failed(EBADF);
  lastStart_ = std::ftell(f_);
  LineCook cook(line);
  // The line a run at a time: a run ends at the line feed or when it is full.
  char run[256];
  long taken = 0;  // characters of the line before this run
  for (;;) {
    if (std::fgets(run, sizeof run, f_) == nullptr) {
      if (std::ferror(f_)) return failed(errno);
      if (taken > 0) break;  // a last line without its line feed
      lastStart_ = -1;       // no line to step back over
      return Rd::Eof;
    }
    if (std::feof(f_)) {
      // The last line, without its line feed: the file position tells how much
      // of the run was read, as a zero byte may stand among its characters.
      const long at = std::ftell(f_);
      const long n = lastStart_ < 0 || at < 0 ? static_cast<long>(std::strlen(run)) : at - lastStart_ - taken;
      cook.append(run, static_cast<std::size_t>(std::clamp(n, 0L, static_cast<long>(sizeof run - 1))));
      break;
    }
    // Short of the end of the file the run ends at its line feed, or is full.
    if (const void* lf = std::memchr(run, '\n', sizeof run - 1); lf != nullptr) {
      cook.append(run, static_cast<std::size_t>(static_cast<const char*>(lf) - run));
      break;
    }
    cook.append(run, sizeof run - 1);
    taken += static_cast<long>(sizeof run - 1);
  }
  cut_ = cook.cut();
  ++lineNo_;
  return Rd::Line;
}

Rd TextUnit::readField(std::string& line, int width) {
  Rd r = readLine(line);
  if (r != Rd::Line) line.clear();
  line.resize(static_cast<std::size_t>(width < 0 ? 0 : width), ' ');
  return r;
}

bool TextUnit::rewind() {
  if (f_ == nullptr) return false;
  std::clearerr(f_);
  lastStart_ = -1;
  lineNo_ = 0;
  return std::fseek(f_, 0, SEEK_SET) == 0;
}

bool TextUnit::backspace() {
  if (f_ == nullptr || lastStart_ < 0) return false;
  std::clearerr(f_);
  bool ok = std::fseek(f_, lastStart_, SEEK_SET) == 0;
  lastStart_ = -1;
  if (ok) lineNo_ -= 1;
  return ok;
}

void TextUnit::writeLine(std::string_view text) {
  if (f_ == nullptr) fail(" *** Write error: unit not open");
  if (fwrite_unlocked(text.data(), 1, text.size(), f_) != text.size() || fwrite_unlocked("\r\n", 1, 2, f_) != 2) {
    fail(" *** Write error on " + name_ + ": " + std::strerror(errno));
  }
}

bool TextUnit::close() {
  bool ok = true;
  if (f_ != nullptr) {
    ok = std::fclose(f_) == 0;
    f_ = nullptr;
  }
  lastStart_ = -1;
  return ok;
}

void TextUnit::closeDelete() {
  if (f_ == nullptr) return;
  std::fclose(f_);
  f_ = nullptr;
  std::remove(name_.c_str());
  lastStart_ = -1;
}

void readFailure(const TextUnit& u) { readFailure(u, std::strerror(u.readErrno())); }

void readFailure(const TextUnit& u, std::string_view reason) {
  fail(" *** Read error on " + u.name() + ": " + std::string(reason));
}

namespace {
std::array<TextUnit, 100>& units() {
  static std::array<TextUnit, 100> table;
  return table;
}
}  // namespace

TextUnit& unit(int n) {
  if (n < 0 || n >= static_cast<int>(units().size())) boundsFault("unit", n, 99);
  return units()[static_cast<std::size_t>(n)];
}

void closeAllUnits() {
  for (auto& u : units()) u.close();
}

}  // namespace platform

