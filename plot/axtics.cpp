#include <climits>
#include <cmath>

#include "plot/plot.hpp"

namespace ringex {

namespace {

// A band of spans: every span up to `upTo` (and above the band before) takes
// this tick spacing and number of subdivisions.
struct Band {
  int upTo;
  float tick;
  int sub;
};

constexpr Band X_BANDS[] = {{50, 10.0f, 10},  {100, 20.0f, 5},   {200, 20.0f, 10},
                            {500, 50.0f, 5},  {1000, 100.0f, 10}, {INT_MAX, 250.0f, 5}};
constexpr Band Y_BANDS[] = {{2, 0.5f, 4},     {4, 1.0f, 4},      {10, 2.0f, 4},    {50, 5.0f, 5},
                            {100, 10.0f, 2},  {500, 100.0f, 5},  {2000, 500.0f, 2}, {INT_MAX, 1000.0f, 4}};

// The span of an axis: top - bottom truncated toward zero, held within 32 bits
// (a span that is not a number counts as the lowest).
int span(float bottom, float top) {
  const double d = std::trunc(static_cast<double>(top) - static_cast<double>(bottom));
  if (!(d > static_cast<double>(INT_MIN))) return INT_MIN;
  if (d > static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(d);
}

template <std::size_t N>
void ticks(const Band (&bands)[N], int s, float& tick, int& sub) {
  for (const Band& b : bands) {
    if (s <= b.upTo) {
      tick = b.tick;
      sub = b.sub;
      return;
    }
  }
}

// Rounds the top of an axis up: past the half step to the next whole step,
// else to the half step.
void roundTop(float& top) {
  const double step = top < 10.0f ? 1.0 : (top < 100.0f ? 10.0 : 100.0);
  const double r = std::fmod(static_cast<double>(top), step);  // exact, with the sign of top
  top = static_cast<float>(static_cast<double>(top) - r + (r > step / 2 ? step : step / 2));
}

}  // namespace

void AXTICS(float& XMIN, float& XMAX, float& YMIN, float& YMAX, float& ZMIN, float& ZMAX, int& NXSUB,
            int& NYSUB, int& NZSUB, float& XTICK, float& YTICK, float& ZTICK) {
  ticks(X_BANDS, span(XMIN, XMAX), XTICK, NXSUB);
  roundTop(YMAX);
  ticks(Y_BANDS, span(YMIN, YMAX), YTICK, NYSUB);
  roundTop(ZMAX);
  ticks(Y_BANDS, span(ZMIN, ZMAX), ZTICK, NZSUB);
}

}  // namespace ringex
