#include "platform/textunit.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  fd_ = fd;
  iobuf_.resize(1 << 16);
  filePos_ = 0;
  bufAt_ = 0;
  pos_ = len_ = 0;
  atEnd_ = false;
  crFrom_ = crTo_ = -1;
  // A UTF-8 byte-order mark is no text of the file. The first read is a read
  // of the file like any other: it may fail.
  if (fill() == Got::Failed) {
    const int error = errno_;
    close();
    name_ = name;
    errno_ = error;
    return Opened::ReadError;
  }
  const long first = len_ >= 3 && std::memcmp(iobuf_.data(), "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  moveTo(first);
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
  if (fd_ < 0) {
    errno = EBADF;
    return Lock::Unavailable;
  }
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return Lock::Held;
    if (errno == EWOULDBLOCK) return Lock::Busy;
    if (errno != EINTR) return Lock::Unavailable;
  }
}

Rd TextUnit::failed(int error) {
  errno_ = error;
  lastStart_ = -1;
  return Rd::Fail;
}

// The buffer refilled with the bytes after those it held. Once the end of
// the file was read, nothing more is read until the unit moves.
TextUnit::Got TextUnit::fill() {
  if (atEnd_) return Got::End;
  bufAt_ += static_cast<long>(len_);
  pos_ = len_ = 0;
  if (filePos_ != bufAt_) {
    if (::lseek(fd_, bufAt_, SEEK_SET) < 0) {
      errno_ = errno;
      filePos_ = -1;
      return Got::Failed;
    }
    filePos_ = bufAt_;
  }
  for (;;) {
    const ssize_t n = ::read(fd_, iobuf_.data(), iobuf_.size());
    if (n > 0) {
      len_ = static_cast<std::size_t>(n);
      filePos_ += n;
      return Got::Bytes;
    }
    if (n == 0) {
      atEnd_ = true;
      return Got::End;
    }
    if (errno != EINTR) {
      errno_ = errno;
      return Got::Failed;
    }
  }
}

namespace {
constexpr int UNREADABLE = EOF - 1;  // what peek() gives when the file cannot be read
}  // namespace

// The next byte, not read yet; EOF at the end of the file, UNREADABLE when
// it cannot be read.
int TextUnit::peek() {
  if (pos_ == len_) {
    const Got g = fill();
    if (g != Got::Bytes) return g == Got::End ? EOF : UNREADABLE;
  }
  return static_cast<unsigned char>(iobuf_[pos_]);
}

// The unit stands at offset `at` of the file: in the buffer when it holds
// that place, else the next read begins there.
void TextUnit::moveTo(long at) {
  atEnd_ = false;
  if (at >= bufAt_ && at <= bufAt_ + static_cast<long>(len_)) {
    pos_ = static_cast<std::size_t>(at - bufAt_);
    return;
  }
  bufAt_ = at;
  pos_ = len_ = 0;
}

namespace {

// Where the first line feed, carriage return or tab of the n bytes at p
// stands; n when there is none. Sixteen bytes at a time where the processor
// compares them side by side.
std::size_t breakOrTab(const char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), tab = _mm_set1_epi8('\t');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
    const int mask = _mm_movemask_epi8(_mm_or_si128(ends, _mm_cmpeq_epi8(v, tab)));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < n; ++i)
    if (p[i] == '\n' || p[i] == '\r' || p[i] == '\t') return i;
  return n;
}

}  // namespace

// A line ends at a line feed, or at a carriage return that no line feed
// follows: CR LF and CR CR LF are one line end each, a CR alone is one (the
// line ends of older files), so that CR CR X holds an empty line. The line
// is taken from the buffer a run of characters at a time, up to its end or a
// tab.
Rd TextUnit::readLine(std::string& line) {
  line.clear();
  cut_ = false;
  if (fd_ < 0) return failed(EBADF);
  lastStart_ = offset();
  LineCook cook(line);
  bool any = false;  // a character of the line was read, its end included
  for (;;) {
    if (pos_ == len_) {
      const Got g = fill();
      if (g == Got::Failed) return failed(errno_);
      if (g == Got::End) {
        if (any) break;    // a last line without its line end
        lastStart_ = -1;   // no line to step back over
        return Rd::Eof;
      }
    }
    any = true;
    const char* const p = iobuf_.data() + pos_;
    const std::size_t k = breakOrTab(p, len_ - pos_);
    cook.appendPlain(p, k);
    pos_ += k;
    if (pos_ == len_) continue;
    const char c = iobuf_[pos_++];
    if (c == '\t') {
      cook.put(c);
      continue;
    }
    if (c == '\r' && !endAtCarriageReturn()) return failed(errno_);
    break;
  }
  cut_ = cook.cut();
  ++lineNo_;
  return Rd::Line;
}

// After a carriage return that ends a line: a line feed after it, also after
// further carriage returns, belongs to the same line end; otherwise the next
// line begins right after it. False when the file could not be read.
bool TextUnit::endAtCarriageReturn() {
  int c = peek();
  if (c == '\n') {
    ++pos_;
    return true;
  }
  if (c != '\r') return c != UNREADABLE;
  // A run of carriage returns: each ends an empty line unless a line feed
  // follows the run. A run looked at once is known from then on.
  const long second = offset();
  if (second >= crFrom_ && second < crTo_) return true;
  while (c == '\r') {
    ++pos_;
    c = peek();
  }
  if (c == '\n') {
    ++pos_;
    return true;
  }
  if (c == UNREADABLE) return false;
  crFrom_ = second;
  crTo_ = offset();
  moveTo(second);
  return true;
}

Rd TextUnit::readField(std::string& line, int width) {
  Rd r = readLine(line);
  if (r != Rd::Line) line.clear();
  line.resize(static_cast<std::size_t>(width < 0 ? 0 : width), ' ');
  return r;
}

bool TextUnit::rewind() {
  if (fd_ < 0) return false;
  lastStart_ = -1;
  lineNo_ = 0;
  moveTo(start_);
  return true;
}

TextUnit::Place TextUnit::place() const { return {fd_ >= 0 ? offset() : -1, lineNo_, lastStart_}; }

bool TextUnit::seek(const Place& p) {
  if (fd_ < 0 || p.offset < 0) return false;
  moveTo(p.offset);
  lineNo_ = p.lineNo;
  lastStart_ = p.lastStart;
  return true;
}

bool TextUnit::backspace() {
  if (fd_ < 0 || lastStart_ < 0) return false;
  moveTo(lastStart_);
  lastStart_ = -1;
  lineNo_ -= 1;
  return true;
}

void TextUnit::writeLine(std::string_view text) {
  if (f_ == nullptr) fail(" *** Write error: unit not open");
  if (fwrite_unlocked(text.data(), 1, text.size(), f_) != text.size() || putc_unlocked('\r', f_) == EOF ||
      putc_unlocked('\n', f_) == EOF) {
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
  lastStart_ = -1;
  if (fd_ >= 0) {
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }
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
  return ok;
}

void TextUnit::closeDelete() {
  forgetFile();
  if (whole_.isOpen()) {
    close();
    return;
  }
  if (!isOpen()) return;
  close();
  std::remove(name_.c_str());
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
