#include "platform/wholefile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "platform/console.hpp"
#include "platform/textunit.hpp"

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

// Holds the ending signals back while the temporary file and its record change together.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = endingSignals();
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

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

// A folder's name, for the entries beside `name`.
std::string folderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string baseOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

constexpr std::string_view kTempTail = ".XXXXXX";

Refusal uncreatable(int error) { return {Refusal::Kind::Uncreatable, std::strerror(error)}; }
Refusal standing(std::string why) { return {Refusal::Kind::Standing, std::move(why)}; }

// The permission bits of the older file, for the file that takes its place,
// and its owner and group where the run may give them (its owner only to a
// run of the superuser); a group that cannot be given gets no more than
// everyone.
mode_t takeOlderMode(int fd, const struct stat& older) {
  mode_t mode = older.st_mode & 0777;
  struct stat mine {};
  if (::fstat(fd, &mine) != 0) return mode;
  if (mine.st_uid != older.st_uid) ::fchown(fd, older.st_uid, older.st_gid);
  if (::fstat(fd, &mine) == 0 && mine.st_gid != older.st_gid && ::fchown(fd, static_cast<uid_t>(-1), older.st_gid) != 0)
    mode = (mode & ~static_cast<mode_t>(070)) | ((mode & 07) << 3);
  return mode;
}

}  // namespace

Refusal replaceRefusal(const std::string& name) {
  if (name.empty()) return uncreatable(ENOENT);
  if (name.find('\0') != std::string::npos) return uncreatable(EINVAL);
  struct stat there {};
  const bool exists = ::lstat(name.c_str(), &there) == 0;
  if (!exists && errno != ENOENT) return uncreatable(errno);
  if (exists) {
    const Same same = openUnitAt(name);
    if (same == Same::Unknown) return uncreatable(errno);
    if (same == Same::Yes) return {Refusal::Kind::DataFile, "it is the data file itself"};
    if (S_ISDIR(there.st_mode)) return standing(std::strerror(EISDIR));
    if (S_ISREG(there.st_mode)) {
      if ((there.st_mode & S_IWUSR) == 0) return standing("it is read-only");
      if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) return standing(std::strerror(errno));
    }
  }
  const std::string folder = folderOf(name);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return uncreatable(errno);
  const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (name.size() + kTempTail.size() >= PATH_MAX ||
      baseOf(name).size() + kTempTail.size() > static_cast<std::size_t>(nameMax > 0 ? nameMax : NAME_MAX))
    return uncreatable(ENAMETOOLONG);
  return {};
}

bool WholeFile::create(const std::string& name) {
  discard();
  refusal_ = replaceRefusal(name);
  if (refusal_.refused()) return false;
  if (tempPending != 0) {
    refusal_ = {Refusal::Kind::Uncreatable, "another file is being written"};
    return false;
  }
  const std::string pattern = name + std::string(kTempTail);
  int fd = -1;
  {
    SignalsHeld held;
    std::memcpy(tempPath, pattern.c_str(), pattern.size() + 1);
    fd = ::mkostemp(tempPath, O_CLOEXEC);
    if (fd >= 0) {
      tempOwner = getpid();
      tempPending = 1;
    }
  }
  if (fd < 0) {
    refusal_ = uncreatable(errno);
    return false;
  }
  fd_ = fd;
  name_ = name;
  temp_ = tempPath;
  struct stat older {};
  mode_t mode = 0;
  if (::lstat(name.c_str(), &older) == 0 && S_ISREG(older.st_mode)) {
    mode = takeOlderMode(fd, older);
  } else {
    // The mode that a file created by name gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    discard();
    refusal_ = uncreatable(error);
    return false;
  }
  return true;
}

std::FILE* WholeFile::stream() {
  if (stream_ == nullptr && fd_ >= 0) stream_ = ::fdopen(fd_, "wb");
  return stream_;
}

bool WholeFile::commit(std::string_view note) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  int error = 0;
  if (stream_ != nullptr && std::fflush(stream_) != 0) error = errno;
  if (::fsync(fd_) != 0 && error == 0) error = errno;
  const int closed = stream_ != nullptr ? std::fclose(stream_) : ::close(fd_);
  if (closed != 0 && error == 0) error = errno;
  stream_ = nullptr;
  fd_ = -1;
  if (error == 0) {
    SignalsHeld held;
    if (std::rename(temp_.c_str(), name_.c_str()) == 0) {
      tempPending = 0;
      temp_.clear();
      if (!note.empty()) setInterruptNote(note);
    } else {
      error = errno;
    }
  }
  if (error != 0) {
    discard();
    errno = error;
    return false;
  }
  // The new name itself on disk, where the folder lets it be.
  const int folder = ::open(folderOf(name_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

void WholeFile::discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  else if (fd_ >= 0) ::close(fd_);
  stream_ = nullptr;
  fd_ = -1;
  if (temp_.empty()) return;
  int error = 0;
  {
    SignalsHeld held;
    if (::unlink(temp_.c_str()) != 0 && errno != ENOENT) error = errno;
    tempPending = 0;
  }
  // A file that stands against the run's will is named.
  if (error != 0) con().line(" *** The unfinished file " + temp_ + " could not be removed: " + std::strerror(error));
  temp_.clear();
}

std::vector<std::string> leftoversOf(const std::string& name) {
  std::vector<std::string> found;
  const std::string folder = folderOf(name), base = baseOf(name) + ".";
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return found;
  const auto tempLetter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  while (const dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    if (entry.size() != base.size() + kTempTail.size() - 1 || !entry.starts_with(base)) continue;
    if (!std::all_of(entry.begin() + static_cast<long>(base.size()), entry.end(), tempLetter)) continue;
    const std::string path = name.find('/') == std::string::npos ? entry : folder + "/" + entry;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(path);
  }
  ::closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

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
