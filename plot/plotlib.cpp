#include "plot/plotlib.hpp"

#include <X11/Xlib.h>
#include <plplot/plplot.h>

#include <cstdlib>

#include "plot/plot.hpp"

namespace ringex {

namespace {

// Forwards every call to PLplot's C API. The screen device keyword "win3"
// stands for PLplot's X window device with a page of 720 by 540 pixels.
class Plplot final : public PlotLib {
 public:
  void sdev(const std::string& dev) override {
    if (dev == "win3") {
      plsdev("xwin");
      plspage(0, 0, 720, 540, 0, 0);
    } else {
      plsdev(dev.c_str());
    }
  }
  void scol0(int icol0, int r, int g, int b) override { plscol0(icol0, r, g, b); }
  void scolbg(int r, int g, int b) override { plscolbg(r, g, b); }
  void init() override { plinit(); }
  void fontld(int fnt) override { plfontld(fnt); }
  void font(int ifont) override { plfont(ifont); }
  void ssub(int nx, int ny) override { plssub(nx, ny); }
  void adv(int page) override { pladv(page); }
  void vpor(double xmin, double xmax, double ymin, double ymax) override { plvpor(xmin, xmax, ymin, ymax); }
  void wind(double xmin, double xmax, double ymin, double ymax) override { plwind(xmin, xmax, ymin, ymax); }
  void col0(int icol0) override { plcol0(icol0); }
  void axes(double x0, double y0, const std::string& xopt, double xtick, int nxsub, const std::string& yopt,
            double ytick, int nysub) override {
    plaxes(x0, y0, xopt.c_str(), xtick, nxsub, yopt.c_str(), ytick, nysub);
  }
  void lab(const std::string& xlabel, const std::string& ylabel, const std::string& tlabel) override {
    pllab(xlabel.c_str(), ylabel.c_str(), tlabel.c_str());
  }
  void lsty(int lin) override { pllsty(lin); }
  void width(double width) override { plwidth(width); }
  void line(int n, const double* x, const double* y) override { plline(n, x, y); }
  void schr(double def, double scale) override { plschr(def, scale); }
  void mtex(const std::string& side, double disp, double pos, double just, const std::string& text) override {
    plmtex(side.c_str(), disp, pos, just, text.c_str());
  }
  void sfnam(const std::string& fnam) override { plsfnam(fnam.c_str()); }
  void end() override { plend(); }
  bool screenOpens() override {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return false;
    XCloseDisplay(d);
    return true;
  }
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
