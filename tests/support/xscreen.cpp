// Xvfb started on a free display, the PLplot windows on it watched and
// dismissed, and runs of the binary on that screen.
#include "xscreen.hpp"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the child up to `limit`, then kills it by its id.
int reap(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Starts a program found on PATH with its output thrown away; -1 when it cannot start.
pid_t start(std::vector<std::string> args, const std::vector<std::string>& env, posix_spawn_file_actions_t* fa) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = env;
  std::vector<char*> envp;
  for (auto& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], fa, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

std::vector<std::string> environment(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  return env;
}

// Xlib ends the process when a connection breaks; say why first.
int lostScreen(Display*) {
  std::fprintf(stderr, "*** The X screen went away (stopped after its time limit?)\n");
  std::_Exit(1);
}

// A window that went between its event and a question about it is no fault.
int passOver(Display*, XErrorEvent*) { return 0; }

void quiet(posix_spawn_file_actions_t* fa) {
  posix_spawn_file_actions_init(fa);
  posix_spawn_file_actions_addopen(fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(fa, 2, "/dev/null", O_WRONLY, 0);
}

// Whether a program of that name stands in a folder of PATH.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  for (std::size_t from = 0; from <= folders.size();) {
    std::size_t to = folders.find(':', from);
    if (to == std::string::npos) to = folders.size();
    const std::string dir = to > from ? folders.substr(from, to - from) : ".";
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

}  // namespace

ProcessDisplay::ProcessDisplay(const std::string& display) {
  if (const char* old = std::getenv("DISPLAY")) old_ = old;
  setenv("DISPLAY", display.c_str(), 1);
}

ProcessDisplay::~ProcessDisplay() {
  if (old_) setenv("DISPLAY", old_->c_str(), 1);
  else unsetenv("DISPLAY");
}

XScreen::XScreen(int timeLimitSeconds) {
  for (const char* program : {"Xvfb", "xdotool"}) {
    if (!onPath(program)) {
      error_ = std::string(program) + " is not installed (make deps)";
      return;
    }
  }
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "pipe failed";
    return;
  }
  posix_spawn_file_actions_t fa;
  quiet(&fa);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  server_ = start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                  environment({}), &fa);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (server_ < 0) {
    close(fds[0]);
    error_ = "cannot start Xvfb";
    return;
  }
  // The server writes its display number when it is ready for clients.
  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(15);
  while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[16];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    error_ = "Xvfb gave no display number";
    stopServer();
    return;
  }
  display_ = ":" + number.substr(0, number.find('\n'));

  watchdog_ = std::thread([this, timeLimitSeconds] {
    std::unique_lock<std::mutex> lock(m_);
    if (!cv_.wait_for(lock, std::chrono::seconds(timeLimitSeconds), [this] { return done_; })) {
      timedOut_ = true;
      lock.unlock();
      stopServer();
    }
  });
  // The watcher's connection and a drawing of this process (PLplot's window
  // driver runs a thread of its own) are used from two threads: Xlib must know
  // before its first call, or its later XInitThreads comes too late.
  XInitThreads();
  // The watcher listens from before the first window can appear.
  Display* d = XOpenDisplay(display_.c_str());
  if (d == nullptr) {
    error_ = "cannot open " + display_;
    return;
  }
  XSetIOErrorHandler(lostScreen);
  XSetErrorHandler(passOver);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  watcher_ = std::thread([this, d] { watch(d); });
}

XScreen::~XScreen() {
  finish();
  {
    std::lock_guard<std::mutex> lock(m_);
    done_ = true;
  }
  cv_.notify_all();
  if (watchdog_.joinable()) watchdog_.join();
  stopServer();
  inThisProcess_.reset();
}

void XScreen::useInThisProcess() {
  inThisProcess_.reset();
  inThisProcess_.emplace(display_);
}

void XScreen::killWindows(const std::set<int>& numbers) {
  std::map<int, Dismiss> how;
  for (int n : numbers) how[n] = Dismiss::Kill;
  dismissWith(std::move(how));
}

void XScreen::dismissWith(std::map<int, Dismiss> how) {
  std::lock_guard<std::mutex> lock(m_);
  how_ = std::move(how);
}

void XScreen::finish() {
  stop_ = true;
  if (watcher_.joinable()) watcher_.join();
}

void XScreen::stopServer() {
  const pid_t pid = server_.exchange(-1);
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  reap(pid, std::chrono::seconds(5));
}

namespace {

// What a window manager sends when the window's close button is pressed.
void closeButton(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

}  // namespace

void XScreen::watch(Display* d) {
  const std::vector<std::string> env = environment(display_);
  struct Shown {
    int number;                  // counted from 1 in the order of appearance
    Clock::time_point since, last;  // when it appeared; its last try
    Dismiss how = Dismiss::Click;
    bool killed = false;
  };
  std::map<Window, Shown> open;  // PLplot windows on the screen

  auto takeEvents = [&] {
    while (XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == MapNotify) {
        char* name = nullptr;
        if (XFetchName(d, ev.xmap.window, &name) != 0 && name != nullptr) {
          if (std::strstr(name, "PLplot") != nullptr && open.count(ev.xmap.window) == 0) {
            const int number = ++appeared_;
            std::lock_guard<std::mutex> lock(m_);
            const auto how = how_.find(number);
            open[ev.xmap.window] =
                Shown{number, Clock::now(), Clock::time_point{}, how != how_.end() ? how->second : Dismiss::Click};
            XWindowAttributes a;
            if (XGetWindowAttributes(d, ev.xmap.window, &a) != 0) sizes_.emplace_back(a.width, a.height);
          }
          XFree(name);
        }
      } else if (ev.type == UnmapNotify || ev.type == DestroyNotify) {
        const Window w = ev.type == UnmapNotify ? ev.xunmap.window : ev.xdestroywindow.window;
        if (open.erase(w) > 0) ++dismissed_;
      }
    }
  };

  while (!stop_) {
    takeEvents();
    for (auto& [w, shown] : open) {
      std::vector<std::string> command;
      const std::string window = std::to_string(w);
      if (shown.how == Dismiss::Kill) {
        // The page is up a moment before its connection goes.
        if (shown.killed || Clock::now() - shown.since < std::chrono::milliseconds(300)) continue;
        shown.killed = true;
        ++killed_;
        command = {"xdotool", "windowkill", window};
      } else {
        // Q ends the stream at once, even while it draws: it waits for the page too.
        if (shown.how == Dismiss::ShiftQ && Clock::now() - shown.since < std::chrono::milliseconds(300)) continue;
        if (Clock::now() - shown.last < std::chrono::milliseconds(200)) continue;
        shown.last = Clock::now();
        switch (shown.how) {
          case Dismiss::Return: command = {"xdotool", "key", "--window", window, "Return"}; break;
          case Dismiss::ShiftQ: command = {"xdotool", "key", "--window", window, "shift+q"}; break;
          case Dismiss::CloseButton: closeButton(d, w); continue;
          default: command = {"xdotool", "mousemove", "--window", window, "360", "270", "click", "3"};
        }
      }
      posix_spawn_file_actions_t fa;
      quiet(&fa);
      pid_t pid = start(command, env, &fa);
      posix_spawn_file_actions_destroy(&fa);
      if (pid > 0) reap(pid, std::chrono::seconds(5));
    }
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 50);
  }
  // A round trip brings in every event of what happened before.
  XSync(d, False);
  takeEvents();
  XCloseDisplay(d);
}

ScreenSession runSessionOnScreen(const std::string& input, std::string dir, std::map<std::string, std::string> env,
                                 int timeoutSeconds, std::set<int> kill) {
  OnScreen on;
  for (int n : kill) on.how[n] = Dismiss::Kill;
  return runSessionOnScreen(input, dir, std::move(env), timeoutSeconds, on);
}

ScreenSession runSessionOnScreen(const std::string& input, const std::string& dir,
                                 std::map<std::string, std::string> env, int timeoutSeconds, const OnScreen& on) {
  ScreenSession s;
  XScreen screen(timeoutSeconds + 30);
  if (!screen.ok()) {
    s.screenError = screen.error();
    return s;
  }
  screen.dismissWith(on.how);
  env["DISPLAY"] = screen.display();
  static_cast<Session&>(s) = runSession(input, dir, env, timeoutSeconds, on.launch);
  screen.finish();
  s.windowsAppeared = screen.windowsAppeared();
  s.windowsDismissed = screen.windowsDismissed();
  s.windowsKilled = screen.windowsKilled();
  if (!screen.ok()) s.screenError = screen.error();
  return s;
}

testing::AssertionResult screenUp(const XScreen& screen) {
  if (screen.ok()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no screen of the test's own: " << screen.error();
}

testing::AssertionResult screenUp(const ScreenSession& run) {
  if (run.screenError.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no screen of the test's own: " << run.screenError;
}

}  // namespace testing_support
