// A virtual X screen of the test's own with a watcher that dismisses every plot
// window, and runs of the binary on it.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "session.hpp"

struct _XDisplay;

namespace testing_support {

// The environment of a run without a screen: DISPLAY is empty, so that no
// plot window opens and each drawing says why.
inline const std::map<std::string, std::string> NO_SCREEN = {{"DISPLAY", ""}};

// Sets this process's DISPLAY (empty: no screen) until the object goes, then
// puts back what stood there.
class ProcessDisplay {
 public:
  explicit ProcessDisplay(const std::string& display);
  ~ProcessDisplay();
  ProcessDisplay(const ProcessDisplay&) = delete;
  ProcessDisplay& operator=(const ProcessDisplay&) = delete;

 private:
  std::optional<std::string> old_;
};

// What the watcher does to a PLplot window: a right click (xdotool), Return or
// Q typed in it, or its close button (a WM_DELETE_WINDOW message) again and
// again until it goes; or its X connection killed (xdotool windowkill), once.
// Q and the kill wait until the page has been up a moment.
enum class Dismiss { Click, Return, ShiftQ, CloseButton, Kill };

// A virtual X screen of the test's own: Xvfb started on a free display
// (-displayfd), and a watcher that dismisses every PLplot window that
// appears, with a right click unless told otherwise (dismissWith). After the
// time limit the server is stopped, so that nothing waits on it for ever.
// Every process is stopped by its id. Without Xvfb or xdotool it does not
// come up, and says which is missing.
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
  void killWindows(const std::set<int>& numbers);
  // How the windows of these numbers are dismissed; the others are clicked.
  void dismissWith(std::map<int, Dismiss> how);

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
  std::map<int, Dismiss> how_;
  std::atomic<bool> timedOut_{false};
  std::vector<std::pair<int, int>> sizes_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::optional<ProcessDisplay> inThisProcess_;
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

// The same, with the windows dismissed as `how` says and the binary started as
// `launch` says.
struct OnScreen {
  std::map<int, Dismiss> how;
  Launch launch;
};
ScreenSession runSessionOnScreen(const std::string& input, const std::string& dir,
                                 std::map<std::string, std::string> env, int timeoutSeconds, const OnScreen& on);

// Whether the test's own screen came up, with the reason as the failure's
// message where it did not. Every test that needs a screen begins with
//   ASSERT_TRUE(screenUp(screen));  or  ASSERT_TRUE(screenUp(run));
testing::AssertionResult screenUp(const XScreen& screen);
testing::AssertionResult screenUp(const ScreenSession& run);

}  // namespace testing_support
