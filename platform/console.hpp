#pragma once
#include <iosfwd>
#include <string>
#include <string_view>

namespace platform {

// The text console: lines out, prompts that leave the caret behind them, one
// typed line in. End of input means the console was closed: the run ends at once.
class Console {
 public:
  // Reads from `in`, writes to `out`. With echo on, every line read is written
  // to `out` after the prompt, so a scripted session reads like a typed one.
  void attach(std::istream& in, std::ostream& out, bool echo);

  void line(std::string_view text = {});
  void prompt(std::string_view text);
  // The next typed line: carriage returns dropped, tabs expanded, kept up to
  // LINE_KEEP columns. Throws RunEnd (status INPUT_ENDED) when the console is
  // closed, also when it closes in the middle of a line; a line that runs on
  // for a mebibyte without its Return counts as closed input.
  std::string readLine();
  // The same, with its tabs kept as typed: a file name.
  std::string readLineAsTyped();
  // Waits until Return is pressed; what is typed is ignored.
  void waitForReturn();
  void flush();
  // Ends the line that a prompt left open, so that what follows stands on a
  // line of its own.
  void endLine();
  // The system's error code of the first write to the console that failed; 0
  // while everything shown has been written.
  int outputError() const { return outError_; }

 private:
  void checkOutput();
  std::string typedLine(bool expandTabs);

  std::istream* in_ = nullptr;
  std::ostream* out_ = nullptr;
  bool echo_ = false;
  int outError_ = 0;
};

Console& con();

// Whether the console's last output left its line open (a prompt, or input
// that ended without its Return); safe to ask in a signal handler.
bool consoleLineOpen();

// Writes `text` padded or cut to 44 columns, then "==> " in columns 45 to 48.
void promptArrow(std::string_view text);

}  // namespace platform
