#pragma once
#include <string_view>

namespace platform {

// Ends the run: thrown from wherever the run stops and caught in main, so that
// every unit is closed on the way out. What the end says has been shown already.
struct RunEnd {
  bool waitForReturn = false;  // main waits for Return before leaving
  int status = 0;              // process exit status
};

// Shows the message on the console and ends the run with a non-zero status.
[[noreturn]] void fail(std::string_view message);

// Exit status of a run whose console input ended before the dialogue did.
constexpr int INPUT_ENDED = 3;

// Exit status of a run that reached its end but could not write all it showed
// to standard output.
constexpr int OUTPUT_LOST = 4;

// Exit status of a run ended by a broken internal bound.
constexpr int INTERNAL_FAULT = 70;

// A broken internal bound: an index outside its table. Never expected to happen:
// shows the message and ends the run with INTERNAL_FAULT.
[[noreturn]] void boundsFault(const char* what, long index, long limit);

}  // namespace platform
