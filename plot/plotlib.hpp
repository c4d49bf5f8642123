#pragma once
#include <functional>
#include <string>

namespace ringex {

// The plotting library as the drawing uses it: one method for each library
// call, with the library's arguments. Texts come without trailing blanks.
// Whatever ends the library's process inside a stream ends only that stream.
class PlotLib {
 public:
  virtual ~PlotLib() = default;
  virtual void sdev(const std::string& dev) = 0;
  virtual void scol0(int icol0, int r, int g, int b) = 0;
  virtual void scolbg(int r, int g, int b) = 0;
  virtual void init() = 0;
  virtual void fontld(int fnt) = 0;
  virtual void font(int ifont) = 0;
  virtual void ssub(int nx, int ny) = 0;
  virtual void adv(int page) = 0;
  virtual void vpor(double xmin, double xmax, double ymin, double ymax) = 0;
  virtual void wind(double xmin, double xmax, double ymin, double ymax) = 0;
  virtual void col0(int icol0) = 0;
  virtual void axes(double x0, double y0, const std::string& xopt, double xtick, int nxsub,
                    const std::string& yopt, double ytick, int nysub) = 0;
  virtual void lab(const std::string& xlabel, const std::string& ylabel, const std::string& tlabel) = 0;
  virtual void lsty(int lin) = 0;
  virtual void width(double width) = 0;
  virtual void line(int n, const double* x, const double* y) = 0;
  virtual void schr(double def, double scale) = 0;
  virtual void mtex(const std::string& side, double disp, double pos, double just, const std::string& text) = 0;
  // The file that a file device writes: written whole or not at all, in
  // place of what stood at that name only once the stream has ended well.
  virtual void sfnam(const std::string& fnam) = 0;
  // Ends the stream. Empty when it ended normally, else why the drawing failed.
  virtual std::string end() = 0;
  // Whether a screen is named for the screen device (DISPLAY), so that a
  // drawing without one is passed over with a plain message.
  virtual bool screenNamed() { return true; }
};

// Runs `draw`, then `finish`, in one child process and waits for it: whatever
// ends that process ends only the drawing. The child reads nothing of the
// console and keeps the run's signal settings. `draw` that runs past
// `drawSeconds` is ended, and so is a stream that has not opened after
// `openSeconds` (0: no limit of its own); `finish` (on the screen: the wait
// for the user to dismiss the page) has no limit. Time that the run stands
// stopped (Ctrl-Z) does not count. Empty when both ended normally, else why not.
std::string drawApart(const std::function<void()>& draw, const std::function<void()>& finish, int drawSeconds,
                      int openSeconds = 0);

// The library that drawings go to: PLplot itself unless a test put another in its place.
PlotLib& plotLib();
// Puts `lib` in the library's place; nullptr puts PLplot back.
void usePlotLib(PlotLib* lib);

}  // namespace ringex
