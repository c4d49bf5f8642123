#include "plot/plotlib.hpp"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <plplot/plplot.h>
#include <poll.h>
#include <signal.h>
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

#include "plot/plot.hpp"

namespace ringex {

namespace {

// The child that draws one stream. PLplot and Xlib end their process on a
// fatal error (plexit, a broken X connection); in the child that ends only
// the drawing. The child reports why on a pipe and leaves with _exit, so that
// none of the run's exit handlers, destructors or buffers run there.
namespace child {

int reportFd = -1;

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

int onLibraryExit(const char* message) {
  leave(message != nullptr && *message != '\0' ? message : "the plotting library gave up", 1);
}

int onLostConnection(Display* d) {
  const char* name = d != nullptr ? DisplayString(d) : nullptr;
  leave(std::string("X connection to ") + (name != nullptr ? name : "the display") + " broken", 1);
}

// The file of a save, written through a stream of the child's own, so that a
// write that fails (a full disk) is known: the library does not look.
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

void usePlotFile(const std::string& name) {
  plotFile.fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (plotFile.fd < 0) leave("cannot create the plot file " + name + ": " + std::strerror(errno), 1);
  std::FILE* f = fopencookie(&plotFile, "w", cookie_io_functions_t{nullptr, writePlotFile, seekPlotFile, closePlotFile});
  if (f == nullptr) leave("cannot write the plot file " + name + ": " + std::strerror(errno), 1);
  plsfile(f);
}

// After the end of the stream, which closes the file.
void checkPlotFile() {
  if (plotFile.error != 0) leave(std::string("the plot file was not written whole: ") + std::strerror(plotFile.error), 1);
}

void onOtherExit(int status, void*) {
  leave("the plotting library ended its process with status " + std::to_string(status), 1);
}

// Runs the drawing, tells the parent that it is drawn (a zero byte), then
// the end of the stream, which on the screen waits for the user.
[[noreturn]] void run(const std::function<void()>& draw, const std::function<void()>& finish) {
  // The run's own handlers of these signals belong to the run alone. A page
  // past the file size limit fails its writes, which the plot file reports.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
  // Registered last, so it runs first at an exit() and leaves at once.
  on_exit(onOtherExit, nullptr);
  plsexit(onLibraryExit);
  XSetIOErrorHandler(onLostConnection);
  draw();
  const char drawn = '\0';
  while (write(reportFd, &drawn, 1) < 0 && errno == EINTR) {
  }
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

// PLplot's C API. The calls of one stream are kept until its end and then
// made in a child process of their own, which the run waits for. The screen
// device keyword "win3" stands for PLplot's X window device with a page of
// 720 by 540 pixels.
class Plplot final : public PlotLib {
 public:
  void sdev(const std::string& dev) override {
    keep([dev] {
      if (dev == "win3") {
        plsdev("xwin");
        plspage(0, 0, 720, 540, 0, 0);
      } else {
        plsdev(dev.c_str());
      }
    });
  }
  void scol0(int icol0, int r, int g, int b) override { keep([=] { plscol0(icol0, r, g, b); }); }
  void scolbg(int r, int g, int b) override { keep([=] { plscolbg(r, g, b); }); }
  void init() override { keep([] { plinit(); }); }
  void fontld(int fnt) override { keep([=] { plfontld(fnt); }); }
  void font(int ifont) override { keep([=] { plfont(ifont); }); }
  void ssub(int nx, int ny) override { keep([=] { plssub(nx, ny); }); }
  void adv(int page) override { keep([=] { pladv(page); }); }
  void vpor(double xmin, double xmax, double ymin, double ymax) override {
    keep([=] { plvpor(xmin, xmax, ymin, ymax); });
  }
  void wind(double xmin, double xmax, double ymin, double ymax) override {
    if (!std::isfinite(xmin) || !std::isfinite(xmax) || !std::isfinite(ymin) || !std::isfinite(ymax))
      refuse("an axis end is no finite number (x " + fmtEnd(xmin) + " to " + fmtEnd(xmax) + ", y " + fmtEnd(ymin) +
             " to " + fmtEnd(ymax) + ")");
    window_[0] = xmin;
    window_[1] = xmax;
    window_[2] = ymin;
    window_[3] = ymax;
    keep([=] { plwind(xmin, xmax, ymin, ymax); });
  }
  void col0(int icol0) override { keep([=] { plcol0(icol0); }); }
  void axes(double x0, double y0, const std::string& xopt, double xtick, int nxsub, const std::string& yopt,
            double ytick, int nysub) override {
    checkTicks("x", window_[0], window_[1], xtick, nxsub);
    checkTicks("y", window_[2], window_[3], ytick, nysub);
    keep([=] { plaxes(x0, y0, xopt.c_str(), xtick, nxsub, yopt.c_str(), ytick, nysub); });
  }
  void lab(const std::string& xlabel, const std::string& ylabel, const std::string& tlabel) override {
    keep([=] { pllab(xlabel.c_str(), ylabel.c_str(), tlabel.c_str()); });
  }
  void lsty(int lin) override { keep([=] { pllsty(lin); }); }
  void width(double width) override { keep([=] { plwidth(width); }); }
  void line(int n, const double* x, const double* y) override {
    std::vector<double> xs(x, x + (n > 0 ? n : 0)), ys(y, y + (n > 0 ? n : 0));
    keep([n, xs = std::move(xs), ys = std::move(ys)] { plline(n, xs.data(), ys.data()); });
  }
  void schr(double def, double scale) override { keep([=] { plschr(def, scale); }); }
  void mtex(const std::string& side, double disp, double pos, double just, const std::string& text) override {
    keep([=] { plmtex(side.c_str(), disp, pos, just, text.c_str()); });
  }
  void sfnam(const std::string& fnam) override { keep([=] { child::usePlotFile(fnam); }); }
  std::string end() override {
    std::vector<std::function<void()>> calls;
    calls.swap(calls_);
    std::string refused;
    refused.swap(refused_);
    if (!refused.empty()) return refused;
    const auto finish = [] {
      plend();
      child::checkPlotFile();
    };
    return drawApart([&calls] { for (const auto& call : calls) call(); }, finish, DRAW_SECONDS);
  }
  // Tried apart too: a display that does not answer would hold the run in the
  // connection for ever.
  bool screenOpens() override {
    const auto open = [] {
      Display* d = XOpenDisplay(nullptr);
      if (d == nullptr) child::leave("no display", 1);
      XCloseDisplay(d);
    };
    return drawApart(open, [] {}, SCREEN_SECONDS).empty();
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
  static constexpr int SCREEN_SECONDS = 5;   // for the screen to answer
  double window_[4] = {0, 1, 0, 1};
  std::string refused_;
  std::vector<std::function<void()>> calls_;
};

Plplot& plplot() {
  static Plplot lib;
  return lib;
}

PlotLib* current = nullptr;

// Reads what the child reports into `report` until its zero byte (drawn), the
// end of the pipe or the deadline; a zero byte is no part of the report.
enum class Heard { Drawn, Ended, Late };
Heard listen(int fd, std::string& report, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Heard::Late;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
    if (ready < 0 && errno != EINTR) return Heard::Ended;
    if (ready <= 0) continue;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Heard::Ended;
    bool drawn = false;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == '\0') drawn = true;
      else report.push_back(buf[i]);
    }
    if (drawn) return Heard::Drawn;
  }
}

}  // namespace

std::string drawApart(const std::function<void()>& draw, const std::function<void()>& finish, int drawSeconds) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::string("no pipe for the drawing: ") + std::strerror(errno);
  // Nothing written so far may be written a second time by the child.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t parent = getpid();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(drawSeconds);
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
    close(fds[0]);
    child::reportFd = fds[1];
    child::run(draw, finish);
  }
  close(fds[1]);
  std::string report;
  // A drawing that goes on past its time would hold the run for ever: it is
  // ended. The wait for the user at the end of a screen page has no limit.
  const Heard heard = listen(fds[0], report, deadline);
  int status = 0;
  if (heard == Heard::Late) {
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    return "it did not end within " + std::to_string(drawSeconds) + " seconds";
  }
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (heard == Heard::Drawn) listen(fds[0], report, std::chrono::steady_clock::now() + std::chrono::seconds(5));
  close(fds[0]);
  return outcome(report, status);
}

PlotLib& plotLib() { return current != nullptr ? *current : plplot(); }

void usePlotLib(PlotLib* lib) { current = lib; }

void SETPLIB() { setenv("PLPLOT_LIB", RINGEX_PLPLOT_FONT_DIR, 1); }

}  // namespace ringex
