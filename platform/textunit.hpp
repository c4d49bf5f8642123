#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Rd { Line, Eof, Fail };

// How an open for reading went: the file is open, it cannot be opened (no such
// file, no access, a name the file system cannot take), or it is no regular file.
enum class Opened { Ok, NotFound, NotAFile };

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
  // A file written whole or not at all: the text goes to a new temporary file in
  // the folder of `name`; commit() puts it on disk, closes it and renames it onto
  // `name`, replacing whatever stood there (a link is replaced, never written
  // through). Closed any other way, or on SIGINT, SIGTERM or SIGHUP once
  // removeTempFileOnSignals() has run, the temporary file is removed.
  bool createTemp(const std::string& name);
  // False, with errno set, when the file could not be written out or put in
  // place; the temporary file is gone then and nothing stands changed.
  bool commit();
  // True when the directory entry `name` (a link there not followed) is this
  // unit's open file.
  bool isFile(const std::string& name) const;
  bool isOpen() const { return f_ != nullptr; }
  const std::string& name() const { return name_; }

  // The next line, carriage returns dropped and tabs expanded, at its own length.
  // A last line without a line feed is delivered like any other.
  Rd readLine(std::string& line);
  // The next line as exactly `width` characters, blank-padded or cut.
  Rd readField(std::string& line, int width = 80);

  // Back to the first line (after a byte-order mark).
  bool rewind();
  // Steps back over the line read last, so that it is read again.
  bool backspace();

  // Writes the text and CR LF; a failure ends the run with a message.
  void writeLine(std::string_view text);

  // False when buffered output could not be written out. An uncommitted
  // temporary file is removed.
  bool close();
  void closeDelete();

 private:
  void buffer();
  void discardTemp();

  std::FILE* f_ = nullptr;
  std::vector<char> iobuf_;
  std::string name_;
  char* buf_ = nullptr;  // the line buffer of getline
  std::size_t cap_ = 0;
  long lastStart_ = -1;
  long start_ = 0;      // offset of the first line: 3 after a byte-order mark
  bool temp_ = false;   // f_ is an uncommitted temporary file for name_
  std::string tempName_;
};

// The unit table: fixed storage for the whole run.
TextUnit& unit(int n);
void closeAllUnits();

// From here on SIGINT, SIGTERM and SIGHUP remove an uncommitted temporary file
// and end the process with status 128 + the signal.
void removeTempFileOnSignals();

}  // namespace platform
