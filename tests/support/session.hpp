// Runs of the built binary fed on standard input, the files they are driven on,
// and the lines of their transcripts.
#pragma once
#include <sys/resource.h>

#include <map>
#include <string>
#include <vector>

namespace testing_support {

// A run of the built binary: what it wrote to the console, and how it ended.
struct Session {
  std::string out;     // standard output: the transcript (typed answers are echoed)
  std::string err;
  int status = -1;     // exit status; -1 when it had to be killed or a signal ended it
  int signal = 0;      // the signal that ended it
  bool timedOut = false;
  std::string dir;     // the working directory of the run
};

// How a run is started beyond its input: a command that the binary runs under
// (a program and its options, such as strace), and a file that standard input
// comes from in place of the input text.
struct Launch {
  std::vector<std::string> under;
  std::string stdinPath;
};

// strace, with these options of its own (what to trace or inject, where its
// log goes), for Launch::under. LeakSanitizer (of the sanitizer build) cannot
// work under a tracer, and the sanitizers leave the faults that strace injects
// to the run's own handling.
std::vector<std::string> underStrace(const std::vector<std::string>& options);
// Whether strace runs here (make deps installs it).
bool haveStrace();

// A fresh empty directory under the system's temporary directory.
std::string freshDir(const std::string& tag = "ringex");

// Runs the binary in `dir` (a fresh one when empty) with `input` on standard
// input. `env` entries are added to the environment.
Session runSession(const std::string& input, std::string dir = {},
                   const std::map<std::string, std::string>& env = {}, int timeoutSeconds = 60,
                   const Launch& launch = {});

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// The folder of the public data files (its real/ and outside/ folders), which
// .ci/run hands the tests in RINGEX_SHARED_DATA; empty when that is not set.
// The files are read where they stand, never copied into the project.
std::string sharedData();
// A file of that folder by its path within it ("outside/turk044.rwl"); a
// missing one throws with its path, as does a call while the folder is not set.
std::string sharedPath(const std::string& relative);
// A file of its real/ folder by its name.
std::string realPath(const std::string& name);
// Paths of the project's own fixtures; a missing one throws with its path.
std::string fixturePath(const std::string& name);
// The bytes of one of them.
std::string fixture(const std::string& name);

// While it lives, a process that a signal ends leaves no core file in its
// folder: the soft limit of core files is 0, and the old limits come back at
// its end. A limit that cannot be read or set fails the test.
class NoCoreFiles {
 public:
  NoCoreFiles();
  ~NoCoreFiles();
  NoCoreFiles(const NoCoreFiles&) = delete;
  NoCoreFiles& operator=(const NoCoreFiles&) = delete;

 private:
  rlimit old_{};
  bool set_ = false;
};

// The reason a test that reads the public data files is skipped.
inline constexpr const char* NO_SHARED_DATA = "RINGEX_SHARED_DATA is not set: the public data files are not read";

}  // namespace testing_support

// Skips the test, with the line that says why, when the public data files are not at hand.
#define SKIP_WITHOUT_SHARED_DATA()                         \
  if (testing_support::sharedData().empty()) GTEST_SKIP() \
      << testing_support::NO_SHARED_DATA

namespace testing_support {

// The lines of a text, line feeds removed (carriage returns kept).
std::vector<std::string> splitLines(const std::string& text);
// How often `what` stands in `text`.
int countOf(const std::string& text, const std::string& what);
// Index of the first line at or after `from` that equals `line`; -1 when none.
int findLine(const std::vector<std::string>& lines, const std::string& line, int from = 0);
// Index of the first line at or after `from` that starts with `prefix`; -1 when none.
int findPrefix(const std::vector<std::string>& lines, const std::string& prefix, int from = 0);
// The last line of the transcript that is not empty.
std::string lastShown(const Session& s);

}  // namespace testing_support
