// Runs of the binary on a pseudo-terminal of their own, typed into step by step
// as a user would type.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// One step of typing on a terminal: wait until the output shows `waitFor`
// (after what the steps before found), then type `keys`.
struct Typed {
  std::string waitFor;
  std::string keys;
};

// A run of the binary on a terminal of its own: a pseudo-terminal that is its
// controlling terminal and its standard input, output and error, so that the
// terminal echoes what is typed and Ctrl-C (\x03) and Ctrl-D (\x04) act as a
// user's would. `out` is what the terminal shows, line ends as "\r\n".
struct TerminalRun {
  std::string out;
  int status = -1;  // exit status; -1 when a signal ended it or it was killed
  int signal = 0;
  bool timedOut = false;
};
TerminalRun runOnTerminal(const std::vector<Typed>& steps, const std::string& dir,
                          const std::map<std::string, std::string>& env = {}, int timeoutSeconds = 30);

}  // namespace testing_support
