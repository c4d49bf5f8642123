#include "platform/endsignals.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/console.hpp"

namespace platform {

namespace {

// The temporary file being written, where a signal handler can reach it, and
// the process that owns it (a drawing child shares the record, not the file).
char tempPath[PATH_MAX];
volatile std::sig_atomic_t tempPending = 0;
volatile pid_t tempOwner = 0;

// What an interruption says: written whole while the ending signals are held.
char interruptNote[PATH_MAX + 64];
volatile std::size_t interruptNoteSize = 0;

// Every signal that ends a process unless it is handled: SIGABRT (an
// exception that nothing catches) and the faults among them, and the real-time
// signals after these. SIGKILL and SIGSTOP cannot be handled; SIGXFSZ is
// ignored, so that a file past the size limit fails its write instead.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,
                                  SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM,
                                  SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSYS};

template <class F>
void forEachEndingSignal(F f) {
  for (int sig : kEndingSignals) f(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
}

// The interruptions among them, by name.
const char* interruption(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return nullptr;
  }
}

sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  forEachEndingSignal([&](int sig) { sigaddset(&set, sig); });
  return set;
}

// What each signal did before the handler took it over.
struct sigaction previous[NSIG];

void say(int fd, const char* text, std::size_t n) {
  while (n > 0) {
    const ssize_t k = write(fd, text, n);
    if (k <= 0) return;
    text += k;
    n -= static_cast<std::size_t>(k);
  }
}
void say(int fd, const char* text) { say(fd, text, std::strlen(text)); }

extern "C" void onEndingSignal(int sig, siginfo_t* info, void*) {
  const int saved = errno;
  const bool owner = getpid() == tempOwner;
  if (owner && tempPending != 0) unlink(tempPath);
  if (const char* name = interruption(sig); name != nullptr && owner) {
    // Begun on a line of its own: after a prompt, and after the ^C that a terminal shows.
    if (consoleLineOpen() || isatty(STDOUT_FILENO) == 1) say(STDOUT_FILENO, "\n");
    say(STDERR_FILENO, "ringex: the run was interrupted (");
    say(STDERR_FILENO, name);
    say(STDERR_FILENO, "); ");
    say(STDERR_FILENO, interruptNote, interruptNoteSize);
    say(STDERR_FILENO, "\n");
    _exit(128 + sig);
  }
  // Then the signal ends the process as it would have: a fault of an
  // instruction comes again when the handler returns, any other signal is
  // delivered again.
  sigaction(sig, &previous[sig], nullptr);
  const bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE) && info != nullptr &&
                     info->si_code > 0 && info->si_code != SI_KERNEL;
  if (!fault) raise(sig);
  errno = saved;
}

}  // namespace

SignalsHeld::SignalsHeld() {
  const sigset_t set = endingSignals();
  sigprocmask(SIG_BLOCK, &set, &old_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

bool tempRecorded() { return tempPending != 0; }

void recordTemp(const std::string& path) {
  const std::size_t n = std::min(path.size(), sizeof tempPath - 1);
  std::memcpy(tempPath, path.data(), n);
  tempPath[n] = '\0';
  tempOwner = getpid();
  tempPending = 1;
}

void clearTemp() { tempPending = 0; }

void setInterruptNote(std::string_view note) {
  SignalsHeld held;
  const std::size_t n = std::min(note.size(), sizeof interruptNote);
  std::memcpy(interruptNote, note.data(), n);
  interruptNoteSize = n;
}

void handleEndingSignals() {
  tempOwner = getpid();
  // A stack of the handler's own, so that an overflow of the run's stack
  // still removes the file.
  static char altStack[1 << 16];
  stack_t current {};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t mine {};
    mine.ss_sp = altStack;
    mine.ss_size = sizeof altStack;
    sigaltstack(&mine, nullptr);
  }
  struct sigaction action {};
  action.sa_sigaction = onEndingSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  action.sa_mask = endingSignals();
  forEachEndingSignal([&](int sig) {
    // A signal ignored from the start (as under nohup) stays ignored.
    if (sigaction(sig, nullptr, &previous[sig]) != 0 || previous[sig].sa_handler == SIG_IGN) return;
    sigaction(sig, &action, nullptr);
  });
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
