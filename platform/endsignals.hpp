#pragma once
#include <csignal>
#include <string>
#include <string_view>

namespace platform {

// The signals that would end the process, and the one file they must not leave
// behind: the temporary file that a WholeFile is writing.
//
// A temporary file passes through these states:
//   made     created under its own name (never one that stood), with the
//            signals held; from then on the record below names it and the
//            process that made it;
//   synced   written out and put on disk; still only the temporary file;
//   renamed  it took the name it was written for, and the record was cleared
//            in the same held step: it is no temporary file any more;
//   removed  dropped before its rename: unlinked and the record cleared, with
//            the signals held.
// Only the process that made it may remove it: its WholeFile, or the signal
// handler of that process while the record names it. A drawing child shares
// the record but not the file, and leaves it alone. One that a process left
// when SIGKILL ended it is named by the next run on that data file and
// removed by nobody.

// From here on every signal that would end the process removes the recorded
// temporary file first. SIGINT, SIGTERM and SIGHUP then say on standard error
// that the run was interrupted, and what the interruption note says, and end
// the process with status 128 + the signal; every other one ends it as it
// would have. A signal ignored from the start stays ignored. A file that grows
// past the size limit is a write error, not a signal.
void handleEndingSignals();
// What an interruption says after "the run was interrupted (SIGINT); ".
void setInterruptNote(std::string_view note);

// Holds the ending signals back while a temporary file and its record change together.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// The record of the temporary file being written, set and cleared with the
// signals held. One such file is written at a time.
bool tempRecorded();
void recordTemp(const std::string& path);
void clearTemp();

}  // namespace platform
