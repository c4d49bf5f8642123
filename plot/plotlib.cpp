#include "plot/plotlib.hpp"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <plplot/plplot.h>
#include <poll.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <utility>
#include <vector>

#include "platform/wholefile.hpp"
#include "plot/plot.hpp"

namespace ringex {

namespace {

// The child that draws one stream. PLplot and Xlib end their process on a
// fatal error (plexit, a broken X connection); in the child that ends only
// the drawing. It leaves with _exit, so that none of the run's exit handlers,
// destructors or buffers run there.
//
// The child and the run talk over one pipe, the child writing, in this order:
//   1. OPENED once plinit has opened the stream (on the screen: the window is up);
//   2. DRAWN once every call of the stream has been made: the page stands, and
//      on the screen the stream now waits for the user to dismiss it;
//   3. nothing more when it ends well (status 0), or why it failed, as text,
//      when it leaves for any other reason.
// The run reads up to DRAWN or the end of the pipe. No OPENED within the
// screen's time means the window did not open; no DRAWN within the drawing's
// time (running time: a stopped run does not count) means it would never end;
// either way the run kills the child. After DRAWN the wait has no limit. Then
// the child's end tells: a report is the reason it failed, a signal that ended
// it is named, and an end with status 0 and no report is a drawing that ended
// well (see outcome()).
namespace child {

int reportFd = -1;
// The page is drawn and the stream waits for the user to dismiss it.
bool waiting = false;

[[noreturn]] void leave(std::string why, int status) {
  if (why.size() > 512) why.resize(512);
  for (std::size_t done = 0; done < why.size();) {
    const ssize_t n = write(reportFd, why.data() + done, why.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

void send(char mark) {
  while (write(reportFd, &mark, 1) < 0 && errno == EINTR) {
  }
}

// The plotting library's entry points. PLplot and Xlib are loaded in the
// drawing child, at its first call: the run itself never maps them, nor the
// two dozen libraries that they pull in, which would lengthen every start.
// A library that cannot be loaded fails the drawing with the loader's reason.
#define RINGEX_PLPLOT_ENTRIES(X) \
  X(sdev, c_plsdev) \
  X(spage, c_plspage) \
  X(scol0, c_plscol0) \
  X(scolbg, c_plscolbg) \
  X(init, c_plinit) \
  X(fontld, c_plfontld) \
  X(font, c_plfont) \
  X(ssub, c_plssub) \
  X(adv, c_pladv) \
  X(vpor, c_plvpor) \
  X(wind, c_plwind) \
  X(col0, c_plcol0) \
  X(axes, c_plaxes) \
  X(lab, c_pllab) \
  X(lsty, c_pllsty) \
  X(width, c_plwidth) \
  X(line, c_plline) \
  X(schr, c_plschr) \
  X(mtex, c_plmtex) \
  X(end, c_plend) \
  X(sfile, plsfile) \
  X(sexit, plsexit) \
  X(gDevs, plgDevs)

struct Entries {
#define RINGEX_ENTRY(member, symbol) decltype(&::symbol) member = nullptr;
  RINGEX_PLPLOT_ENTRIES(RINGEX_ENTRY)
#undef RINGEX_ENTRY
  decltype(&::XSetIOErrorHandler) setIOErrorHandler = nullptr;
};

void* loaded(const char* soname) {
  void* lib = dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
  if (lib == nullptr) leave(std::string("the plotting library cannot be loaded: ") + dlerror(), 1);
  return lib;
}

template <class F>
void take(void* lib, const char* symbol, F& entry) {
  entry = reinterpret_cast<F>(dlsym(lib, symbol));
  if (entry == nullptr) leave(std::string("the plotting library has no ") + symbol, 1);
}

Entries load() {
  Entries e;
  void* plplot = loaded(RINGEX_PLPLOT_SONAME);
#define RINGEX_TAKE(member, symbol) take(plplot, #symbol, e.member);
  RINGEX_PLPLOT_ENTRIES(RINGEX_TAKE)
#undef RINGEX_TAKE
  take(loaded(RINGEX_X11_SONAME), "XSetIOErrorHandler", e.setIOErrorHandler);
  return e;
}

const Entries& pl() {
  static const Entries e = load();
  return e;
}

int onLibraryExit(const char* message) {
  if (message != nullptr && *message != '\0') leave(message, 1);
  // The screen device ends its stream without a word on Q typed in its window.
  leave(waiting ? "Q in the plot window closed it" : "the plotting library gave up", 1);
}

int onLostConnection(Display* d) {
  const char* name = d != nullptr ? DisplayString(d) : nullptr;
  leave(std::string("X connection to ") + (name != nullptr ? name : "the display") + " broken", 1);
}

// The file of a save, written through a stream of the child's own onto the
// temporary file that the run made for it, so that a write that fails (a full
// disk) is known: the library does not look.
struct PlotFile {
  int fd = -1;
  int error = 0;
} plotFile;

ssize_t writePlotFile(void* cookie, const char* buf, std::size_t n) {
  auto* f = static_cast<PlotFile*>(cookie);
  for (std::size_t done = 0; done < n;) {
    const ssize_t k = write(f->fd, buf + done, n - done);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      if (f->error == 0) f->error = k < 0 ? errno : EIO;
      return -1;
    }
    done += static_cast<std::size_t>(k);
  }
  return static_cast<ssize_t>(n);
}

int seekPlotFile(void* cookie, off64_t* pos, int whence) {
  const off64_t at = lseek64(static_cast<PlotFile*>(cookie)->fd, *pos, whence);
  if (at < 0) return -1;
  *pos = at;
  return 0;
}

int closePlotFile(void* cookie) {
  auto* f = static_cast<PlotFile*>(cookie);
  if (close(f->fd) != 0 && f->error == 0) f->error = errno;
  return 0;
}

void usePlotFile(int fd) {
  plotFile.fd = fd;
  std::FILE* f = fopencookie(&plotFile, "w", cookie_io_functions_t{nullptr, writePlotFile, seekPlotFile, closePlotFile});
  if (f == nullptr) leave(std::string("cannot write the plot file: ") + std::strerror(errno), 1);
  pl().sfile(f);
}

// After the end of the stream, which closes the file.
void checkPlotFile() {
  if (plotFile.error != 0) leave(std::string("the plot file was not written whole: ") + std::strerror(plotFile.error), 1);
}

void onOtherExit(int status, void*) {
  leave("the plotting library ended its process with status " + std::to_string(status), 1);
}

// The marks on the report pipe; a report's text holds neither.
constexpr char OPENED = '\1', DRAWN = '\0';

void opened() { send(OPENED); }

// The library would ask on the console for a device it does not have.
void requireDevice(const char* device) {
  const char* menuTexts[128];
  const char* names[128];
  const char** menu = menuTexts;
  const char** devices = names;
  int n = 128;
  pl().gDevs(&menu, &devices, &n);
  for (int i = 0; i < n; ++i)
    if (std::strcmp(devices[i], device) == 0) return;
  leave(std::string("the plotting library has no device \"") + device + "\" (its driver is missing or cannot be loaded)",
        1);
}

// The console belongs to the run: whatever the library would read (a device
// menu, a file name) it reads from nothing. Standard input is put on
// /dev/null before its stream lets go of what it read ahead, as a stream that
// lets go moves the file offset that the run shares.
void forgetTheConsole() {
  int null = open("/dev/null", O_RDONLY | O_NOCTTY);
  if (null < 0 && errno == EMFILE) {
    close(STDIN_FILENO);
    null = open("/dev/null", O_RDONLY | O_NOCTTY);
  }
  if (null < 0) leave(std::string("no /dev/null for the drawing's input: ") + std::strerror(errno), 1);
  if (null != STDIN_FILENO) {
    dup2(null, STDIN_FILENO);
    close(null);
  }
  __fpurge(stdin);
}

// Runs the drawing, tells the parent that it is drawn, then the end of the
// stream, which on the screen waits for the user. Signals stand as the run
// set them: one that the run ignores (as under nohup) is ignored here too.
[[noreturn]] void run(const std::function<void()>& draw, const std::function<void()>& finish) {
  forgetTheConsole();
  // Registered last, so it runs first at an exit() and leaves at once.
  on_exit(onOtherExit, nullptr);
  pl().sexit(onLibraryExit);
  pl().setIOErrorHandler(onLostConnection);
  draw();
  send(DRAWN);
  waiting = true;
  finish();
  leave("", 0);
}

}  // namespace child

// Why the child failed, from its report and its end; empty when it drew.
std::string outcome(const std::string& report, int status) {
  if (!report.empty()) return report;
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    return "ended by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  return "ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status);
}

using child::pl;

// PLplot's C API. The calls of one stream are kept until its end and then
// made in a child process of their own, which the run waits for. The screen
// device keyword "win3" stands for PLplot's X window device with a page of
// 720 by 540 pixels.
class Plplot final : public PlotLib {
 public:
  void sdev(const std::string& dev) override {
    screen_ = dev == "win3";
    keep([dev] {
      const char* device = dev == "win3" ? "xwin" : dev.c_str();
      child::requireDevice(device);
      pl().sdev(device);
      if (dev == "win3") pl().spage(0, 0, 720, 540, 0, 0);
    });
  }
  void scol0(int icol0, int r, int g, int b) override { keep([=] { pl().scol0(icol0, r, g, b); }); }
  void scolbg(int r, int g, int b) override { keep([=] { pl().scolbg(r, g, b); }); }
  void init() override {
    keep([] {
      pl().init();
      child::opened();
    });
  }
  void fontld(int fnt) override { keep([=] { pl().fontld(fnt); }); }
  void font(int ifont) override { keep([=] { pl().font(ifont); }); }
  void ssub(int nx, int ny) override { keep([=] { pl().ssub(nx, ny); }); }
  void adv(int page) override { keep([=] { pl().adv(page); }); }
  void vpor(double xmin, double xmax, double ymin, double ymax) override {
    keep([=] { pl().vpor(xmin, xmax, ymin, ymax); });
  }
  void wind(double xmin, double xmax, double ymin, double ymax) override {
    if (!std::isfinite(xmin) || !std::isfinite(xmax) || !std::isfinite(ymin) || !std::isfinite(ymax))
      refuse("an axis end is no finite number (x " + fmtEnd(xmin) + " to " + fmtEnd(xmax) + ", y " + fmtEnd(ymin) +
             " to " + fmtEnd(ymax) + ")");
    window_[0] = xmin;
    window_[1] = xmax;
    window_[2] = ymin;
    window_[3] = ymax;
    keep([=] { pl().wind(xmin, xmax, ymin, ymax); });
  }
  void col0(int icol0) override { keep([=] { pl().col0(icol0); }); }
  void axes(double x0, double y0, const std::string& xopt, double xtick, int nxsub, const std::string& yopt,
            double ytick, int nysub) override {
    checkTicks("x", window_[0], window_[1], xtick, nxsub);
    checkTicks("y", window_[2], window_[3], ytick, nysub);
    keep([=] { pl().axes(x0, y0, xopt.c_str(), xtick, nxsub, yopt.c_str(), ytick, nysub); });
  }
  void lab(const std::string& xlabel, const std::string& ylabel, const std::string& tlabel) override {
    keep([=] { pl().lab(xlabel.c_str(), ylabel.c_str(), tlabel.c_str()); });
  }
  void lsty(int lin) override { keep([=] { pl().lsty(lin); }); }
  void width(double width) override { keep([=] { pl().width(width); }); }
  void line(int n, const double* x, const double* y) override {
    std::vector<double> xs(x, x + (n > 0 ? n : 0)), ys(y, y + (n > 0 ? n : 0));
    keep([n, xs = std::move(xs), ys = std::move(ys)] { pl().line(n, xs.data(), ys.data()); });
  }
  void schr(double def, double scale) override { keep([=] { pl().schr(def, scale); }); }
  void mtex(const std::string& side, double disp, double pos, double just, const std::string& text) override {
    keep([=] { pl().mtex(side.c_str(), disp, pos, just, text.c_str()); });
  }
  // The page goes to a temporary file beside the name, which the drawing
  // writes and which takes the name only once the stream has ended well.
  void sfnam(const std::string& fnam) override {
    if (!page_.create(fnam)) {
      refuse("cannot create the plot file " + fnam + ": " + page_.refusal().why);
      return;
    }
    pageName_ = fnam;
    keep([fd = page_.fd()] { child::usePlotFile(fd); });
  }
  std::string end() override {
    std::vector<std::function<void()>> calls;
    calls.swap(calls_);
    std::string failed;
    failed.swap(refused_);
    const auto finish = [] {
      pl().end();
      child::checkPlotFile();
    };
    // A display that does not answer would hold the run in the connection for ever.
    if (failed.empty())
      failed = drawApart([&calls] { for (const auto& call : calls) call(); }, finish, DRAW_SECONDS,
                         screen_ ? SCREEN_SECONDS : 0);
    screen_ = false;
    if (page_.isOpen()) {
      if (failed.empty() && !page_.commit())
        failed = "cannot write the plot file " + pageName_ + ": " + std::strerror(errno);
      page_.discard();
    }
    return failed;
  }
  bool screenNamed() override {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
  }

 private:
  void keep(std::function<void()> call) { calls_.push_back(std::move(call)); }

  // The first reason to draw nothing of this stream: arguments on which the
  // library would go on drawing for ever.
  void refuse(std::string why) {
    if (refused_.empty()) refused_ = std::move(why);
  }
  void checkTicks(const char* axis, double from, double to, double tick, int nsub) {
    // A spacing of 0 and 0 subdivisions are the library's own choice, a few of each.
    const double majors = tick == 0.0 ? 10.0 : std::fabs((to - from) / tick) + 1.0;
    const double ticks = majors * std::max(1.0, std::fabs(static_cast<double>(nsub)));
    if (ticks > MAX_TICKS)
      refuse(std::string("the ") + axis + " axis would carry more than " + fmtCount(MAX_TICKS) + " tick marks");
  }
  static std::string fmtEnd(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  static std::string fmtCount(double n) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", n);
    return text;
  }

  static constexpr double MAX_TICKS = 1e7;  // a few seconds of drawing
  static constexpr int DRAW_SECONDS = 30;   // for a drawing up to its page
  static constexpr int SCREEN_SECONDS = 5;   // for the screen to open the window
  bool screen_ = false;                      // the stream is on the screen device
  double window_[4] = {0, 1, 0, 1};
  platform::WholeFile page_;
  std::string pageName_;
  std::string refused_;
  std::vector<std::function<void()>> calls_;
};

Plplot& plplot() {
  static Plplot lib;
  return lib;
}

PlotLib* current = nullptr;

// Reads what the child reports into `report` until it is drawn, its pipe
// ends, or a limit passes: `openMs` of running time for the stream to open
// (0: none of its own), `drawMs` for the drawing. The marks are no part of the
// report. `used` counts the time: a run stopped (Ctrl-Z) in the wait comes
// back long after it, and only the wait counts.
enum class Heard { Drawn, Ended, Late };
Heard listen(int fd, std::string& report, bool& opened, long& used, long openMs, long drawMs) {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    const long limit = opened || openMs <= 0 ? drawMs : std::min(openMs, drawMs);
    if (used >= limit) return Heard::Late;
    const int slice = static_cast<int>(std::min(limit - used, 200L));
    const auto from = Clock::now();
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, slice);
    const long took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
    used += std::min(took, static_cast<long>(slice));
    if (ready < 0 && errno != EINTR) return Heard::Ended;
    if (ready <= 0) continue;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Heard::Ended;
    bool drawn = false;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == child::DRAWN) drawn = true;
      else if (buf[i] == child::OPENED) opened = true;
      else report.push_back(buf[i]);
    }
    if (drawn) return Heard::Drawn;
  }
}

// The end of a child: false, with errno set, when it cannot be told.
bool reap(pid_t pid, int& status) {
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

std::string drawApart(const std::function<void()>& draw, const std::function<void()>& finish, int drawSeconds,
                      int openSeconds) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::string("no pipe for the drawing: ") + std::strerror(errno);
  // Nothing written so far may be written a second time by the child.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  // A child of an ignored SIGCHLD leaves no end to wait for: a drawing killed
  // by a signal would pass for one that ended well. The child and, once it is
  // reaped, the run keep the setting they had.
  struct sigaction keepChild {}, runs {};
  keepChild.sa_handler = SIG_DFL;
  sigemptyset(&keepChild.sa_mask);
  sigaction(SIGCHLD, &keepChild, &runs);
  struct Restore {
    const struct sigaction& was;
    ~Restore() { sigaction(SIGCHLD, &was, nullptr); }
  } restore{runs};
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    const std::string why = std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return "no process for the drawing: " + why;
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    sigaction(SIGCHLD, &runs, nullptr);
    close(fds[0]);
    child::reportFd = fds[1];
    child::run(draw, finish);
  }
  close(fds[1]);
  std::string report;
  // A drawing that goes on past its time would hold the run for ever: it is
  // ended. The wait for the user at the end of a screen page has no limit.
  bool opened = false;
  long used = 0;
  const Heard heard = listen(fds[0], report, opened, used, 1000L * openSeconds, 1000L * drawSeconds);
  int status = 0;
  if (heard == Heard::Late) {
    kill(pid, SIGKILL);
    reap(pid, status);
    close(fds[0]);
    if (!opened && openSeconds > 0 && openSeconds < drawSeconds)
      return "the plot window did not open within " + std::to_string(openSeconds) + " seconds";
    return "it did not end within " + std::to_string(drawSeconds) + " seconds";
  }
  const bool reaped = reap(pid, status);
  const int error = errno;
  bool rest = true;
  long none = 0;
  if (heard == Heard::Drawn) listen(fds[0], report, rest, none, 0, 5000);
  close(fds[0]);
  if (!reaped) return std::string("the end of the drawing cannot be told: ") + std::strerror(error);
  return outcome(report, status);
}

PlotLib& plotLib() { return current != nullptr ? *current : plplot(); }

void usePlotLib(PlotLib* lib) { current = lib; }

void SETPLIB() { setenv("PLPLOT_LIB", RINGEX_PLPLOT_FONT_DIR, 1); }

}  // namespace ringex
