// The built binary started in a folder of its own with its input, environment
// and time limit, and what it wrote collected.
#include "session.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

// mkdtemp overwrites the six X characters in place, so the buffer then holds the created folder's
// name; the folder is new and empty, and failure throws.
std::string freshDir(const std::string& tag) {
  std::string pattern = (fs::temp_directory_path() / (tag + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// The file is read in binary, so carriage returns stay; a file that cannot be opened gives an
// empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Truncates any existing file; write errors are not reported.
void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

namespace {
// A test input that is not there fails the test with its path, before anything reads it.
std::string existing(const std::string& path) {
  if (!fs::exists(path)) throw std::runtime_error("test input missing: " + path);
  return path;
}
}  // namespace

// Only the soft limit is lowered, the hard one stays; set_ records whether it changed, so the
// destructor puts the old limits back only then.
NoCoreFiles::NoCoreFiles() {
  if (getrlimit(RLIMIT_CORE, &old_) != 0) {
    ADD_FAILURE() << "the limit of core files cannot be read: " << std::strerror(errno);
    return;
  }
  rlimit none = old_;
  none.rlim_cur = 0;
  set_ = setrlimit(RLIMIT_CORE, &none) == 0;
  EXPECT_TRUE(set_) << "the limit of core files cannot be set: " << std::strerror(errno);
}

NoCoreFiles::~NoCoreFiles() {
  if (set_) {
    EXPECT_EQ(setrlimit(RLIMIT_CORE, &old_), 0) << "the limit of core files cannot be put back";
  }
}

std::string sharedData() {
  const char* dir = std::getenv("RINGEX_SHARED_DATA");
  return dir != nullptr ? std::string(dir) : std::string();
}

std::string sharedPath(const std::string& relative) {
  const std::string dir = sharedData();
  // Throws with the reason and the relative path when the folder is not set; otherwise a missing
  // file throws with its full path.
  if (dir.empty()) throw std::runtime_error(std::string(NO_SHARED_DATA) + " (" + relative + ")");
  return existing(dir + "/" + relative);
}

std::string realPath(const std::string& name) { return sharedPath("real/" + name); }
std::string fixturePath(const std::string& name) { return existing(std::string(RINGEX_FIXTURES) + "/" + name); }
std::string fixture(const std::string& name) { return readFile(fixturePath(name)); }

std::vector<std::string> underStrace(const std::vector<std::string>& options) {
  // strace's -E sets that variable in the traced program only; the caller's options follow, and
  // runSession appends the binary after them.
  std::vector<std::string> command = {"strace", "-E",
                                      "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0"};
  command.insert(command.end(), options.begin(), options.end());
  return command;
}

// Zero only when the shell found strace and `strace -V` exited with 0.
bool haveStrace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

Session runSession(const std::string& input, std::string dir, const std::map<std::string, std::string>& env,
                   int timeoutSeconds, const Launch& launch) {
  Session s;
  if (dir.empty()) dir = freshDir();
  s.dir = dir;
  std::string inPath = dir + "/.stdin";
  const std::string outPath = dir + "/.stdout", errPath = dir + "/.stderr";
  // With Launch::stdinPath set, the input text is ignored and no .stdin file is written.
  if (launch.stdinPath.empty()) writeFile(inPath, input);
  else inPath = launch.stdinPath;

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order added, so the three opens above resolve their paths before the
  // child changes folder.
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  // The binary starts with the three standard descriptors alone, as from a shell.
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);

  // Inherited entries whose key is in `env` are dropped and the given ones appended, so {"LANG":
  // "C"} replaces any inherited LANG rather than adding a second one.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string kv = *e;
    std::string key = kv.substr(0, kv.find('='));
    if (env.count(key) == 0) envStrings.push_back(kv);
  }
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& kv : envStrings) envp.push_back(kv.data());
  envp.push_back(nullptr);

  // The command is Launch::under followed by the binary; posix_spawnp searches PATH for the first
  // word, so "strace" is found there.
  std::vector<std::string> command = launch.under;
  command.push_back(RINGEX_BINARY);
  std::vector<char*> argv;
  for (auto& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns its error number instead of setting errno.
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) {
    posix_spawn_file_actions_destroy(&fa);
    throw std::runtime_error("cannot start " + command.front());
  }
  posix_spawn_file_actions_destroy(&fa);

  // Polls every 5 ms; past the deadline the child is killed and then waited for, so it is always
  // reaped before the files are read.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int wstatus = 0;
  for (;;) {
    pid_t r = waitpid(pid, &wstatus, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      s.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // After a timeout, status stays -1 and signal 0; a run ended by a signal also keeps status at
  // -1.
  if (!s.timedOut && WIFEXITED(wstatus)) s.status = WEXITSTATUS(wstatus);
  if (!s.timedOut && WIFSIGNALED(wstatus)) s.signal = WTERMSIG(wstatus);
  s.out = readFile(outPath);
  s.err = readFile(errPath);
  return s;
}

// A final line feed adds no empty line: "a\n\nb\n" gives {"a", "", "b"}, and an empty text gives
// no lines.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// Matches do not overlap: "aa" in "aaaa" counts 2.
int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = 0; (p = text.find(what, p)) != std::string::npos; p += what.size()) ++n;
  return n;
}

int findLine(const std::vector<std::string>& lines, const std::string& line, int from) {
  for (int i = from < 0 ? 0 : from; i < static_cast<int>(lines.size()); ++i)
    if (lines[static_cast<std::size_t>(i)] == line) return i;
  return -1;
}

// rfind with position 0 checks only whether the line starts with the prefix.
int findPrefix(const std::vector<std::string>& lines, const std::string& prefix, int from) {
  for (int i = from < 0 ? 0 : from; i < static_cast<int>(lines.size()); ++i)
    if (lines[static_cast<std::size_t>(i)].rfind(prefix, 0) == 0) return i;
  return -1;
}

// Trailing empty lines are dropped first, so a transcript ending in blank lines gives its last
// line with text.
std::string lastShown(const Session& s) {
  std::vector<std::string> lines = splitLines(s.out);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines.empty() ? std::string() : lines.back();
}

}  // namespace testing_support
