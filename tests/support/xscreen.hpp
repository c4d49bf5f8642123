#pragma once
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "session.hpp"

struct _XDisplay;

namespace testing_support {

// A virtual X screen of the test's own: Xvfb started on a free display
// (-displayfd), and a watcher that right-clicks (xdotool) every PLplot window
// that appears, again and again until it goes, so that every plot page is
// dismissed; a window named by killWindows has its X connection killed
// instead. After the time limit the server is stopped, so that nothing waits
// on it for ever. Every process is stopped by its id.
class XScreen {
 public:
  explicit XScreen(int timeLimitSeconds = 90);
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }  // ":N"

  // Points this process's DISPLAY at the screen until the object goes.
  void useInThisProcess();
  // Takes in every window event so far and stops clicking.
  void finish();
  // The windows, counted from 1 in the order in which they appear, whose
  // client is killed (xdotool windowkill) instead of clicked.
  void killWindows(std::set<int> numbers);

  int windowsAppeared() const { return appeared_; }
  int windowsDismissed() const { return dismissed_; }
  int windowsKilled() const { return killed_; }
  bool timedOut() const { return timedOut_; }
  // Width and height of every window that appeared; complete after finish().
  const std::vector<std::pair<int, int>>& windowSizes() const { return sizes_; }

 private:
  void watch(::_XDisplay* d);
  void stopServer();

  std::string error_;
  std::string display_;
  std::atomic<pid_t> server_{-1};
  std::thread watcher_, watchdog_;
  std::atomic<bool> stop_{false};
  std::atomic<int> appeared_{0}, dismissed_{0}, killed_{0};
  std::set<int> kill_;
  std::atomic<bool> timedOut_{false};
  std::vector<std::pair<int, int>> sizes_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  bool displaySet_ = false;
  bool hadDisplay_ = false;
  std::string oldDisplay_;
};

// A run of the binary on a screen of its own, every plot window dismissed.
struct ScreenSession : Session {
  int windowsAppeared = 0;
  int windowsDismissed = 0;
  int windowsKilled = 0;
  std::string screenError;  // empty when the screen came up
};

// runSession under a fresh XScreen: the binary's DISPLAY is the screen's; the
// windows numbered in `kill` have their X connection killed.
ScreenSession runSessionOnScreen(const std::string& input, std::string dir = {},
                                 std::map<std::string, std::string> env = {}, int timeoutSeconds = 60,
                                 std::set<int> kill = {});

}  // namespace testing_support
