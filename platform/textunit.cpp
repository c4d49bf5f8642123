#include "platform/textunit.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/console.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"

namespace platform {

TextUnit::~TextUnit() { close(); }

// Whole runs of lines go through one buffer fill or flush.
void TextUnit::buffer() {
  iobuf_.resize(1 << 16);
  std::setvbuf(f_, iobuf_.data(), _IOFBF, iobuf_.size());
}

namespace {

// A name the file system can take as it stands: a NUL would cut it short.
bool fsName(const std::string& name) { return !name.empty() && name.find('\0') == std::string::npos; }

}  // namespace

Opened TextUnit::openForReading(const std::string& name) {
  close();
  if (!fsName(name)) return Opened::NotFound;
  // Looked at before it is opened, so that no FIFO or device is ever opened;
  // the open does not block should one have taken the file's place since.
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return Opened::NotFound;
  if (!S_ISREG(st.st_mode)) return Opened::NotAFile;
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Opened::NotFound;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Opened::NotAFile;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  f_ = ::fdopen(fd, "rb");
  if (f_ == nullptr) {
    ::close(fd);
    return Opened::NotFound;
  }
  buffer();
  // A UTF-8 byte-order mark is no text of the file. The first read is a read
  // of the file like any other: it may fail.
  char head[3];
  const std::size_t got = std::fread(head, 1, 3, f_);
  if (std::ferror(f_)) {
    const int error = errno;
    close();
    name_ = name;
    errno_ = error;
    return Opened::ReadError;
  }
  const long first = got == 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  std::clearerr(f_);
  if (std::fseek(f_, first, SEEK_SET) != 0) {
    close();
    return Opened::NotFound;
  }
  started(name, first);
  // No file written in this run may take its place while it is read.
  id_ = {st.st_dev, st.st_ino};
  enterFileRead(id_);
  read_ = true;
  return Opened::Ok;
}

// The unit stands at the first line of its file `name`, which begins at `start`.
void TextUnit::started(const std::string& name, long start) {
  name_ = name;
  start_ = start;
  lastStart_ = -1;
  lineNo_ = 0;
  writeFailed_ = false;
}

bool TextUnit::createReplace(const std::string& name) {
  close();
  if (!fsName(name)) return false;
  f_ = std::fopen(name.c_str(), "wb");
  if (f_ == nullptr) return false;
  buffer();
  started(name, 0);
  return true;
}

bool TextUnit::createTemp(const std::string& name) {
  close();
  if (!whole_.create(name)) return false;
  f_ = whole_.stream();
  if (f_ == nullptr) {
    const int error = errno;
    whole_.discard();
    errno = error;
    return false;
  }
  buffer();
  started(name, 0);
  return true;
}

bool TextUnit::commit(std::string_view note) {
  if (f_ == nullptr || !whole_.isOpen()) {
    errno = EBADF;
    return false;
  }
  f_ = nullptr;
  return whole_.commit(note);
}

Lock TextUnit::lockFile() {
  if (f_ == nullptr) {
    errno = EBADF;
    return Lock::Unavailable;
  }
  for (;;) {
    if (::flock(fileno(f_), LOCK_EX | LOCK_NB) == 0) return Lock::Held;
    if (errno == EWOULDBLOCK) return Lock::Busy;
    if (errno != EINTR) return Lock::Unavailable;
  }
}

Rd TextUnit::failed(int error) {
  errno_ = error;
  lastStart_ = -1;
  return Rd::Fail;
}

// A line ends at a line feed, or at a carriage return that no line feed
// follows: CR LF and CR CR LF are one line end each, a CR alone is one (the
// line ends of older files), so that CR CR X holds an empty line.
Rd TextUnit::readLine(std::string& line) {
  line.clear();
  cut_ = false;
  if (f_ == nullptr) return failed(EBADF);
  lastStart_ = std::ftell(f_);
  LineCook cook(line);
  bool any = false;  // a character of the line was read, its end included
  for (;;) {
    const int c = getc_unlocked(f_);
    if (c == EOF) {
      if (std::ferror(f_)) return failed(errno);
      if (any) break;    // a last line without its line end
      lastStart_ = -1;   // no line to step back over
      return Rd::Eof;
    }
    any = true;
    if (c == '\n') break;
    if (c == '\r') {
      if (!endAtCarriageReturn()) return failed(errno);
      break;
    }
    cook.put(static_cast<char>(c));
  }
  cut_ = cook.cut();
  ++lineNo_;
  return Rd::Line;
}

// After a carriage return that ends a line: a line feed after it, also after
// further carriage returns, belongs to the same line end; otherwise the next
// line begins right after it. False when the file could not be read.
bool TextUnit::endAtCarriageReturn() {
  int c = getc_unlocked(f_);
  if (c == '\n') return true;
  if (c == EOF) return !std::ferror(f_);
  if (c != '\r') return ungetc(c, f_) != EOF;
  const long next = std::ftell(f_) - 1;  // the second carriage return
  while (c == '\r') c = getc_unlocked(f_);
  if (c == '\n') return true;
  if (c == EOF && std::ferror(f_)) return false;
  std::clearerr(f_);
  return next >= 0 && std::fseek(f_, next, SEEK_SET) == 0;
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
  return std::fseek(f_, start_, SEEK_SET) == 0;
}

TextUnit::Place TextUnit::place() const {
  return {f_ != nullptr ? std::ftell(f_) : -1, lineNo_, lastStart_};
}

bool TextUnit::seek(const Place& p) {
  if (f_ == nullptr || p.offset < 0) return false;
  std::clearerr(f_);
  lastStart_ = -1;
  if (std::fseek(f_, p.offset, SEEK_SET) != 0) return false;
  lineNo_ = p.lineNo;
  lastStart_ = p.lastStart;
  return true;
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
    writeFailed_ = true;
    fail(" *** Write error on " + name_ + ": " + std::strerror(errno));
  }
}

// The file is no longer one that the run reads.
void TextUnit::forgetFile() {
  if (read_) leaveFileRead(id_);
  read_ = false;
}

bool TextUnit::close() {
  forgetFile();
  if (whole_.isOpen()) {
    f_ = nullptr;
    whole_.discard();
    return false;
  }
  bool ok = true;
  if (f_ != nullptr) {
    ok = std::fclose(f_) == 0;
    f_ = nullptr;
  }
  lastStart_ = -1;
  return ok;
}

void TextUnit::closeDelete() {
  forgetFile();
  if (whole_.isOpen()) {
    close();
    return;
  }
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

bool nextLine(TextUnit& u, std::string& line, int width) {
  const Rd r = width < 0 ? u.readLine(line) : u.readField(line, width);
  if (r == Rd::Fail) readFailure(u);
  return r == Rd::Line;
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
