// AXTICS: the spacing of the major ticks and the number of minor ticks of each
// axis from its span, and the top of the value axis rounded up once.
#include <gtest/gtest.h>

#include <cmath>

#include "plot/plot.hpp"

using ringex::AXTICS;

namespace {
// Each field is passed to AXTICS by reference. The ticks and sub-counts start at -1, so a check
// can tell whether the call wrote them. All limits start at zero, so any axis a test leaves alone
// has an empty span.
struct Axes {
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
  int nxsub = -1, nysub = -1, nzsub = -1;
  float xtick = -1, ytick = -1, ztick = -1;
  // The argument order is the six limits (x, y, z as min/max pairs), then the three sub-counts,
  // then the three tick spacings.
  void run() { AXTICS(xmin, xmax, ymin, ymax, zmin, zmax, nxsub, nysub, nzsub, xtick, ytick, ztick); }
};
}  // namespace

TEST(AxisTicks, XTicksFromTheTruncatedSpan) {
  struct Case {
    float xmin, xmax, tick;
    int sub;
  } cases[] = {
      {1950, 2000, 10, 10},   {1950, 2001, 20, 5},    {1950, 2000.9f, 10, 10}, {1800, 1900, 20, 5},
      {1800, 2000, 20, 10},   {1500, 1701, 50, 5},    {1500, 2000, 50, 5},     {1000, 1501, 100, 10},
      {1000, 2000, 100, 10},  {999, 2000, 250, 5},    {2000, 1950, 10, 10},    {1990, 1990, 10, 10},
  };
  for (const auto& c : cases) {
    Axes a;
    a.xmin = c.xmin;
    a.xmax = c.xmax;
    // A nonzero top keeps the value axis away from its all-zero default; only x results are
    // checked.
    a.ymax = 1;
    a.run();
    EXPECT_EQ(a.xtick, c.tick) << c.xmin << ".." << c.xmax;
    EXPECT_EQ(a.nxsub, c.sub) << c.xmin << ".." << c.xmax;
    // The x limits pass through unchanged: only the value axis is rounded.
    EXPECT_EQ(a.xmin, c.xmin);
    EXPECT_EQ(a.xmax, c.xmax);
  }
}

// The top moves up to its next step even when already on a whole number. 3.0 becomes 3.5 and 10
// becomes 15, while 2.5 and 150 stay. Negative tops follow the same rule: -2.7 becomes -1.5.
TEST(AxisTicks, TopOfTheValueAxisIsRoundedUpOnce) {
  struct Case {
    float in, out;
  } cases[] = {
      {3.0f, 3.5f},   {10.0f, 15.0f},  {100.0f, 150.0f}, {2.5f, 2.5f},     {150.0f, 150.0f}, {2.7f, 3.0f},
      {9.6f, 10.0f},  {99.5f, 100.0f}, {-2.7f, -1.5f},   {-0.3f, 0.5f},    {0.0f, 0.5f},     {0.2f, 0.5f},
      {0.51f, 1.0f},  {17.0f, 20.0f},  {151.0f, 200.0f}, {1234.5f, 1250.0f}, {2.3f, 2.5f},   {-9.99f, -8.5f},
  };
  for (const auto& c : cases) {
    Axes a;
    a.ymax = c.in;
    a.run();
    EXPECT_FLOAT_EQ(a.ymax, c.out) << c.in;
    EXPECT_EQ(a.ymin, 0.0f);
  }
}

// The y tick is chosen from the rounded top, not the input. 0..2.6 rounds to 3.0 and gets tick 1
// with 4 minor. 0..520 rounds to 550 and gets tick 500 with 2 minor.
TEST(AxisTicks, YTicksFromTheRoundedTop) {
  struct Case {
    float ymin, ymax, top, tick;
    int sub;
  } cases[] = {
      {0, 2.0f, 2.5f, 0.5f, 4},        {0, 2.6f, 3.0f, 1.0f, 4},       {0.5f, 2.9f, 3.0f, 0.5f, 4},
      {0, 10.0f, 15.0f, 5.0f, 5},      {0, 460.0f, 500.0f, 100.0f, 5}, {0, 520.0f, 550.0f, 500.0f, 2},
      {-1.2f, 1.2f, 1.5f, 0.5f, 4},    {0, -9.99f, -8.5f, 0.5f, 4},    {0, 4.2f, 4.5f, 1.0f, 4},
      {0, 9.0f, 9.5f, 2.0f, 4},        {0, 60.0f, 65.0f, 10.0f, 2},    {0, 1990.0f, 2000.0f, 500.0f, 2},
      {0, 2001.0f, 2050.0f, 1000.0f, 4}, {9999.0f, -9999.0f, -9998.5f, 0.5f, 4},
  };
  for (const auto& c : cases) {
    Axes a;
    a.ymin = c.ymin;
    a.ymax = c.ymax;
    a.run();
    EXPECT_FLOAT_EQ(a.ymax, c.top) << c.ymin << ".." << c.ymax;
    EXPECT_EQ(a.ytick, c.tick) << c.ymin << ".." << c.ymax;
    EXPECT_EQ(a.nysub, c.sub) << c.ymin << ".." << c.ymax;
  }
}

// A second call rounds the new top again. 2.7 goes to 3.0 and then to 3.5, while 3.5 and 2.5 stay
// put.
TEST(AxisTicks, SecondCallOnTheSameSettings) {
  struct Case {
    float ymax, first, second;
  } cases[] = {{2.5f, 2.5f, 2.5f}, {3.0f, 3.5f, 3.5f}, {2.7f, 3.0f, 3.5f}};
  for (const auto& c : cases) {
    Axes a;
    a.ymax = c.ymax;
    a.run();
    EXPECT_FLOAT_EQ(a.ymax, c.first);
    a.run();
    EXPECT_FLOAT_EQ(a.ymax, c.second);
  }
}

// The z axis starts at 0..0 and comes out with top 0.5, tick 0.5 and 4 minor. A second call leaves
// it at 0.5.
TEST(AxisTicks, ZAxisSettlesAtHalfWithItsOwnTicks) {
  Axes a;
  a.ymax = 1;
  a.run();
  EXPECT_EQ(a.zmax, 0.5f);
  EXPECT_EQ(a.ztick, 0.5f);
  EXPECT_EQ(a.nzsub, 4);
  a.run();
  EXPECT_EQ(a.zmax, 0.5f);
  EXPECT_EQ(a.zmin, 0.0f);
}

// Spans outside every band still set a tick. Infinite, NaN and reversed y give 0.5, and ±3e9 gives
// 1000.
TEST(AxisTicks, ValuesBeyondEveryBandStillGiveTicks) {
  struct Case {
    float ymin, ymax;
    float tick;
  } cases[] = {{0, INFINITY, 0.5f}, {0, NAN, 0.5f}, {-3e9f, 3e9f, 1000.0f}, {3e9f, -3e9f, 0.5f}};
  for (const auto& c : cases) {
    Axes a;
    a.xmin = -3e9f;
    a.xmax = 3e9f;
    a.ymin = c.ymin;
    a.ymax = c.ymax;
    a.run();
    EXPECT_EQ(a.xtick, 250.0f);
    EXPECT_EQ(a.ytick, c.tick) << c.ymin << ".." << c.ymax;
  }
}
