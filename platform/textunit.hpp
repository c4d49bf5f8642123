#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Rd { Line, Eof, Fail };

// A text file on a numbered unit: opened by name as an existing file or created
// (replacing any file of that name), read line by line, rewound, stepped back one
// line, written with CR LF line ends, closed or closed with delete.
class TextUnit {
 public:
  TextUnit() = default;
  TextUnit(const TextUnit&) = delete;
  TextUnit& operator=(const TextUnit&) = delete;
  ~TextUnit();

  bool openExisting(const std::string& name);
  bool createReplace(const std::string& name);
  bool isOpen() const { return f_ != nullptr; }
  const std::string& name() const { return name_; }

  // The next line, carriage returns dropped and tabs expanded, at its own length
  // up to LINE_KEEP columns; the rest of a longer line is read past.
  // A last line without a line feed is delivered like any other.
  Rd readLine(std::string& line);
  // The next line as exactly `width` characters, blank-padded or cut.
  Rd readField(std::string& line, int width = 80);

  // The line read last ran on past LINE_KEEP columns with more than blanks.
  bool lineCut() const { return cut_; }
  // The number of the line read last, counted from 1 at the start of the file.
  long lineNumber() const { return lineNo_; }
  // The system's error code of the read that failed last.
  int readErrno() const { return errno_; }

  bool rewind();
  // Steps back over the line read last, so that it is read again; false when
  // the last read delivered no line.
  bool backspace();

  // Writes the text and CR LF; a failure ends the run with a message.
  void writeLine(std::string_view text);

  // False when buffered output could not be written out.
  bool close();
  void closeDelete();

 private:
  void buffer();
  Rd failed(int error);

  std::FILE* f_ = nullptr;
  std::vector<char> iobuf_;
  std::string name_;
  long lastStart_ = -1;
  long lineNo_ = 0;
  bool cut_ = false;
  int errno_ = 0;
};

// Ends the run after a line of the unit could not be read:
// " *** Read error on <name>: " and the system's reason, or the reason given.
[[noreturn]] void readFailure(const TextUnit& u);
[[noreturn]] void readFailure(const TextUnit& u, std::string_view reason);

// The unit table: fixed storage for the whole run.
TextUnit& unit(int n);
void closeAllUnits();

}  // namespace platform
