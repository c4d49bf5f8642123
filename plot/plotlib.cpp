#include "plot/plotlib.hpp"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <plplot/plplot.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

void onOtherExit(int status, void*) {
  leave("the plotting library ended its process with status " + std::to_string(status), 1);
}

[[noreturn]] void draw(const std::vector<std::function<void()>>& calls) {
  // The run's own handlers of these signals belong to the run alone; a page
  // past the file size limit ends the drawing rather than leaving it cut short.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) signal(sig, SIG_DFL);
  // Registered last, so it runs first at an exit() and leaves at once.
  on_exit(onOtherExit, nullptr);
  plsexit(onLibraryExit);
  XSetIOErrorHandler(onLostConnection);
  for (const auto& call : calls) call();
  plend();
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
    keep([=] { plwind(xmin, xmax, ymin, ymax); });
  }
  void col0(int icol0) override { keep([=] { plcol0(icol0); }); }
  void axes(double x0, double y0, const std::string& xopt, double xtick, int nxsub, const std::string& yopt,
            double ytick, int nysub) override {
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
  void sfnam(const std::string& fnam) override { keep([=] { plsfnam(fnam.c_str()); }); }
  std::string end() override {
    std::vector<std::function<void()>> calls;
    calls.swap(calls_);
    return inChild(calls);
  }
  bool screenOpens() override {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return false;
    XCloseDisplay(d);
    return true;
  }

 private:
  void keep(std::function<void()> call) { calls_.push_back(std::move(call)); }

  static std::string inChild(const std::vector<std::function<void()>>& calls) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return std::string("no pipe for the drawing: ") + std::strerror(errno);
    // Nothing written so far may be written a second time by the child.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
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
      close(fds[0]);
      child::reportFd = fds[1];
      child::draw(calls);
    }
    close(fds[1]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::string report;
    char buf[256];
    for (;;) {
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n > 0) {
        report.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    close(fds[0]);
    return outcome(report, status);
  }

  std::vector<std::function<void()>> calls_;
};

Plplot& plplot() {
  static Plplot lib;
  return lib;
}

PlotLib* current = nullptr;

}  // namespace

PlotLib& plotLib() { return current != nullptr ? *current : plplot(); }

void usePlotLib(PlotLib* lib) { current = lib; }

void SETPLIB() { setenv("PLPLOT_LIB", RINGEX_PLPLOT_FONT_DIR, 1); }

}  // namespace ringex
