#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wholefile.hpp"

namespace platform {

enum class Rd { Line, Eof, Fail };

// How an open for reading went: the file is open, it cannot be opened (no such
// file, no access, a name the file system cannot take), it is no regular file,
// or its first read failed (readErrno() tells why).
enum class Opened { Ok, NotFound, NotAFile, ReadError };

// How a lock on a unit's file went: it is held, another process holds one,
// or it cannot be taken for another reason (a file system without locks).
enum class Lock { Held, Busy, Unavailable };

// A text file on a numbered unit: opened by name as an existing file or created
// (replacing any file of that name), read line by line, rewound, stepped back one
// line, written with CR LF line ends, closed or closed with delete.
class TextUnit {
 public:
  TextUnit() = default;
  TextUnit(const TextUnit&) = delete;
  TextUnit& operator=(const TextUnit&) = delete;
  ~TextUnit();

  // Opens an existing regular file for reading only, without blocking on a
  // FIFO or device. A UTF-8 byte-order mark at its start is passed over: reading
  // and rewind start after it.
  Opened openForReading(const std::string& name);
  bool openExisting(const std::string& name) { return openForReading(name) == Opened::Ok; }
  bool createReplace(const std::string& name);
  // A file written whole or not at all (WholeFile): committed, it takes the
  // place of `name`; closed any other way, it is gone. False when it is
  // refused or cannot be created; refusal() says why, or else errno.
  bool createTemp(const std::string& name);
  const Refusal& refusal() const { return whole_.refusal(); }
  // False, with errno set, when the file could not be written out or put in
  // place; the temporary file is gone then and nothing stands changed. The
  // note becomes what an interruption says from then on.
  bool commit(std::string_view note = {});
  // An advisory lock of the whole file (flock) on the descriptor that the
  // unit reads it through, held until the unit closes: no other process takes
  // one on the file meanwhile. It belongs to the open file description, not
  // to the process, so a child that shares the descriptor and ends, or another
  // descriptor of the file opened and closed, leaves it in place; the system
  // drops it when the process ends, however it ends. Unavailable, with errno
  // set, when it cannot be taken for another reason than another holder.
  Lock lockFile();
  bool isOpen() const { return f_ != nullptr || fd_ >= 0; }
  const std::string& name() const { return name_; }

  // The next line, tabs expanded, at its own length up to LINE_KEEP columns;
  // the rest of a longer line is read past. A line ends at a line feed or at a
  // carriage return (CR LF and CR CR LF are one line end); a last line without
  // its line end is delivered like any other.
  Rd readLine(std::string& line);
  // The next line as exactly `width` characters, blank-padded or cut.
  Rd readField(std::string& line, int width = 80);

  // The line read last ran on past LINE_KEEP columns with more than blanks.
  bool lineCut() const { return cut_; }
  // The number of the line read last, counted from 1 at the start of the file.
  long lineNumber() const { return lineNo_; }
  // The system's error code of the read that failed last.
  int readErrno() const { return errno_; }

  // Back to the first line (after a byte-order mark).
  bool rewind();
  // Steps back over the line read last, so that it is read again; false when
  // the last read delivered no line.
  bool backspace();
  // Where the unit stands, and back there: a reader that looks ahead at
  // lines returns to the place it looked from, and can step back from there
  // as it could before.
  struct Place {
    long offset = -1;
    long lineNo = 0;
    long lastStart = -1;  // where the line read last begins
  };
  Place place() const;
  bool seek(const Place& p);

  // Writes the text and CR LF; a failure ends the run with a message.
  void writeLine(std::string_view text);
  // Whether a line could not be written since the file was created.
  bool writeFailed() const { return writeFailed_; }

  // False when buffered output could not be written out. An uncommitted
  // temporary file is removed.
  bool close();
  void closeDelete();

 private:
  // What a refill of the read buffer brought.
  enum class Got { Bytes, End, Failed };
  void buffer();
  Got fill();
  int peek();
  long offset() const { return bufAt_ + static_cast<long>(pos_); }
  void moveTo(long at);
  bool endAtCarriageReturn();
  void started(const std::string& name, long start);
  Rd failed(int error);
  void forgetFile();

  std::FILE* f_ = nullptr;  // the stream of a unit that writes
  int fd_ = -1;             // the file of a unit that reads
  // A reading unit's buffer holds the bytes of the file from offset bufAt_,
  // len_ of them; pos_ is the next one to read. A writing unit's stream
  // buffers its output in it.
  std::vector<char> iobuf_;
  long bufAt_ = 0;
  std::size_t pos_ = 0, len_ = 0;
  long filePos_ = 0;    // where the next read of the file begins; -1 when not known
  bool atEnd_ = false;  // the file's end was read, and the unit has not moved since
  // A run of carriage returns, from crFrom_ up to crTo_, that no line feed
  // follows: each of them ends an empty line.
  long crFrom_ = -1, crTo_ = -1;
  std::string name_;
  long lastStart_ = -1;
  long start_ = 0;      // offset of the first line: 3 after a byte-order mark
  WholeFile whole_;     // f_ is its stream while it is open
  bool read_ = false;   // the file is entered among the files read, as id_
  FileId id_;
  long lineNo_ = 0;
  bool cut_ = false;
  bool writeFailed_ = false;
  int errno_ = 0;
};

// Ends the run after a line of the unit could not be read:
// " *** Read error on <name>: " and the system's reason, or the reason given.
[[noreturn]] void readFailure(const TextUnit& u);
[[noreturn]] void readFailure(const TextUnit& u, std::string_view reason);
// The next line as `width` columns, or at its own length when `width` is
// negative; false at the end of the file. A line that cannot be read ends the
// run (readFailure): a read error is never the end of the file.
bool nextLine(TextUnit& u, std::string& line, int width = 80);

// The unit table: fixed storage for the whole run.
TextUnit& unit(int n);
void closeAllUnits();

}  // namespace platform
