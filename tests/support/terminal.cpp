// The binary started on a pseudo-terminal, each step typed once the output
// shows what it waits for.
#include "terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace testing_support {

// Keys are written to the master side as the output shows each step's waitFor text, and reading
// goes on until the terminal closes or the deadline passes.
TerminalRun runOnTerminal(const std::vector<Typed>& steps, const std::string& dir,
                          const std::map<std::string, std::string>& env, int timeoutSeconds) {
  // O_NOCTTY keeps the test process from taking the terminal as its own; grantpt and unlockpt must
  // succeed before the slave side can be opened.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pseudo-terminal");
  const std::string slave = ptsname(master);

  // Entries whose key is in `env` are replaced, as in runSession.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string kv = *e;
    if (env.count(kv.substr(0, kv.find('='))) == 0) envStrings.push_back(kv);
  }
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& kv : envStrings) envp.push_back(kv.data());
  envp.push_back(nullptr);

  // A session of its own, whose first terminal opened becomes its controlling one.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, slave.c_str(), O_RDWR, 0);
  // Standard output and error both go to the one terminal, so their text is interleaved in
  // TerminalRun::out in the order written.
  posix_spawn_file_actions_adddup2(&fa, 0, 1);
  posix_spawn_file_actions_adddup2(&fa, 0, 2);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  std::string binary = RINGEX_BINARY;
  char* argv[] = {binary.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn does not search PATH, so the binary's path is used as it stands.
  const int spawned = posix_spawn(&pid, binary.c_str(), &fa, &attr, argv, envp.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) {
    close(master);
    throw std::runtime_error("cannot start " + binary);
  }

  TerminalRun r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  std::size_t step = 0, from = 0;
  bool ended = false;
  while (!ended) {
    if (std::chrono::steady_clock::now() > deadline) {
      r.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    // Each waitFor is searched for only after the end of the previous step's match, so a prompt
    // that comes twice must show twice; a step with no keys only moves that point, and a failed
    // write leaves the step to be tried again.
    while (step < steps.size()) {
      const std::size_t at = r.out.find(steps[step].waitFor, from);
      if (at == std::string::npos) break;
      from = at + steps[step].waitFor.size();
      const std::string& keys = steps[step].keys;
      if (!keys.empty() && write(master, keys.data(), keys.size()) < 0) break;
      ++step;
    }
    // The 50 ms poll bounds how long a silent child delays the deadline check and the next round
    // of matching.
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) r.out.append(buf, static_cast<std::size_t>(n));
    else ended = true;  // EIO: the terminal's last user has gone
  }
  // The child is waited for even after a kill, so it never outlives the call; after a timeout,
  // status and signal keep their defaults.
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  if (!r.timedOut && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (!r.timedOut && WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

}  // namespace testing_support
