// The spline pass alone on the series of a Tucson measurement file.
//   ringex_bench FILE SERIES_OUT REPEATS
// Reads FILE as READALL and the year alignment do, writes every series as one
// line of values to SERIES_OUT (for the scipy side), then runs the spline pass
// REPEATS times on the same values and prints the fastest time in seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <vector>

#include "examine/examine.hpp"
#include "platform/console.hpp"
#include "platform/runend.hpp"
#include "platform/textunit.hpp"
#include "series/blocks.hpp"
#include "series/readers.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FILE SERIES_OUT REPEATS\n", argv[0]);
    return 2;
  }
  std::istringstream none;
  std::ostringstream shown;
  platform::con().attach(none, shown, false);
  ringex::SeriesTable& t = ringex::table();
  std::vector<float> work(ringex::MAXYR), curve(ringex::MAXYR);
  try {
    if (!platform::unit(10).openExisting(argv[1])) {
      std::fprintf(stderr, "cannot open %s\n", argv[1]);
      return 1;
    }
    t.DTYPE = "MR";
    ringex::READALL(t.XALL, work.data(), t.DTYPE, t.NC, t.IYRS, t.IDS, ringex::MAXYR, ringex::MAXSER);
    ringex::alignOnCommonAxis(t);
  } catch (const platform::RunEnd&) {
    std::cerr << shown.str();
    return 1;
  }
  t.XRAW = t.XALL;

  const int F0 = t.IYRS.first(t.NC + 1);
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) return 1;
  for (int j = 1; j <= t.NC; ++j) {
    for (int y = t.IYRS.first(j); y <= t.IYRS.last(j); ++y) std::fprintf(out, "%.9g ", t.XRAW(y - F0 + 1, j));
    std::fputc('\n', out);
  }
  std::fclose(out);

  double best = 1e30;
  for (int r = 0; r < std::atoi(argv[3]); ++r) {
    t.XALL = t.XRAW;
    const auto start = std::chrono::steady_clock::now();
    ringex::splineAll(t, curve.data());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  std::printf("%.6f\n", best);
  return 0;
}
