// A plotting library that draws nothing and records every call as a line of text.
#pragma once
#include <string>
#include <vector>

#include "plot/plotlib.hpp"

namespace testing_support {

// Stands in for the plotting library while it lives: every call becomes one
// line of text, "plname arg arg ...", reals in %g form, texts in quotes.
class PlotRecorder final : public ringex::PlotLib {
 public:
  PlotRecorder() { ringex::usePlotLib(this); }
  ~PlotRecorder() override { ringex::usePlotLib(nullptr); }
  PlotRecorder(const PlotRecorder&) = delete;
  PlotRecorder& operator=(const PlotRecorder&) = delete;

  std::vector<std::string> calls;
  // The calls that start with `prefix` ("plline", "plmtex", ...).
  std::vector<std::string> only(const std::string& prefix) const;
  // The calls of the n-th drawing (from 1): from its plsdev to its plend.
  std::vector<std::string> drawing(int n) const;
  int drawings() const;

  void sdev(const std::string& dev) override;
  void scol0(int icol0, int r, int g, int b) override;
  void scolbg(int r, int g, int b) override;
  void init() override;
  void fontld(int fnt) override;
  void font(int ifont) override;
  void ssub(int nx, int ny) override;
  void adv(int page) override;
  void vpor(double xmin, double xmax, double ymin, double ymax) override;
  void wind(double xmin, double xmax, double ymin, double ymax) override;
  void col0(int icol0) override;
  void axes(double x0, double y0, const std::string& xopt, double xtick, int nxsub, const std::string& yopt,
            double ytick, int nysub) override;
  void lab(const std::string& xlabel, const std::string& ylabel, const std::string& tlabel) override;
  void lsty(int lin) override;
  void width(double width) override;
  void line(int n, const double* x, const double* y) override;
  void schr(double def, double scale) override;
  void mtex(const std::string& side, double disp, double pos, double just, const std::string& text) override;
  void sfnam(const std::string& fnam) override;
  std::string end() override;
};

}  // namespace testing_support
