// Every call of the plotting library written down as one line of text.
#include "plot_recorder.hpp"

#include <cstdio>

namespace testing_support {

namespace {
// %g keeps at most six significant digits, so 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
std::string num(int v) { return std::to_string(v); }
std::string num(const std::string& s) { return '"' + s + '"'; }

// The fold adds a space and one formatted argument for each argument, in order, and each
// argument's type picks its num overload. For example, call("plssub", 2, 1) gives "plssub 2 1".
template <class... A>
std::string call(const char* name, const A&... args) {
  std::string s = name;
  ((s += ' ', s += num(args)), ...);
  return s;
}
}  // namespace

// Only the whole name matches. "plline 3 ..." and "plline" match the prefix "plline", but "pllsty
// 1" does not match "pl".
std::vector<std::string> PlotRecorder::only(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.rfind(prefix + ' ', 0) == 0 || c == prefix) out.push_back(c);
  return out;
}

// Lines are collected while exactly n plsdev lines have been seen, up to and including the first
// plend. A drawing with no plend ends just before the next plsdev, and n = 0 gives the calls
// before any plsdev.
std::vector<std::string> PlotRecorder::drawing(int n) const {
  std::vector<std::string> out;
  int seen = 0;
  for (const auto& c : calls) {
    if (c.rfind("plsdev ", 0) == 0) ++seen;
    if (seen == n) out.push_back(c);
    if (seen == n && c == "plend") break;
  }
  return out;
}

// Each drawing is counted by its plsdev line, whether or not it reached plend.
int PlotRecorder::drawings() const { return static_cast<int>(only("plsdev").size()); }

void PlotRecorder::sdev(const std::string& dev) { calls.push_back(call("plsdev", dev)); }
void PlotRecorder::scol0(int icol0, int r, int g, int b) { calls.push_back(call("plscol0", icol0, r, g, b)); }
void PlotRecorder::scolbg(int r, int g, int b) { calls.push_back(call("plscolbg", r, g, b)); }
void PlotRecorder::init() { calls.push_back("plinit"); }
void PlotRecorder::fontld(int fnt) { calls.push_back(call("plfontld", fnt)); }
void PlotRecorder::font(int ifont) { calls.push_back(call("plfont", ifont)); }
void PlotRecorder::ssub(int nx, int ny) { calls.push_back(call("plssub", nx, ny)); }
void PlotRecorder::adv(int page) { calls.push_back(call("pladv", page)); }
void PlotRecorder::vpor(double xmin, double xmax, double ymin, double ymax) {
  calls.push_back(call("plvpor", xmin, xmax, ymin, ymax));
}
void PlotRecorder::wind(double xmin, double xmax, double ymin, double ymax) {
  calls.push_back(call("plwind", xmin, xmax, ymin, ymax));
}
void PlotRecorder::col0(int icol0) { calls.push_back(call("plcol0", icol0)); }
void PlotRecorder::axes(double x0, double y0, const std::string& xopt, double xtick, int nxsub,
                        const std::string& yopt, double ytick, int nysub) {
  calls.push_back(call("plaxes", x0, y0, xopt, xtick, nxsub, yopt, ytick, nysub));
}
void PlotRecorder::lab(const std::string& xlabel, const std::string& ylabel, const std::string& tlabel) {
  calls.push_back(call("pllab", xlabel, ylabel, tlabel));
}
void PlotRecorder::lsty(int lin) { calls.push_back(call("pllsty", lin)); }
void PlotRecorder::width(double width) { calls.push_back(call("plwidth", width)); }
// The points follow the count as x,y pairs in %g form, so all n points stand on one line in order.
void PlotRecorder::line(int n, const double* x, const double* y) {
  std::string s = call("plline", n);
  for (int i = 0; i < n; ++i) s += ' ' + num(x[i]) + ',' + num(y[i]);
  calls.push_back(s);
}
void PlotRecorder::schr(double def, double scale) { calls.push_back(call("plschr", def, scale)); }
void PlotRecorder::mtex(const std::string& side, double disp, double pos, double just, const std::string& text) {
  calls.push_back(call("plmtex", side, disp, pos, just, text));
}
void PlotRecorder::sfnam(const std::string& fnam) { calls.push_back(call("plsfnam", fnam)); }
// The returned text is always empty; only the plend line is recorded.
std::string PlotRecorder::end() {
  calls.push_back("plend");
  return {};
}

}  // namespace testing_support
