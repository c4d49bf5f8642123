// Cubic smoothing spline at unit spacing: solves (Q'Q + p R) u = Q'y for the
// n = N - 2 values u and returns y - Q u, Q being the second-difference matrix
// and R the tridiagonal matrix with 4/3 on its diagonal and 1/3 beside it.
#include <algorithm>
#include <array>
#include <cmath>

#include "examine/examine.hpp"
#include "platform/console.hpp"
#include "platform/runend.hpp"

namespace ringex {

namespace {

constexpr int MXY = 2000;
constexpr double PI = 3.1415926535897936;

// Work storage shared by every call: the band matrix (row i: elements
// (i, i-2), (i, i-1), (i, i) of the lower triangle) and the right-hand side.
struct SplineWork {
  std::array<std::array<double, 3>, MXY> a;
  std::array<double, MXY> u;
  double& A(int i, int j) { return a[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]; }
  double& U(int i) { return u[static_cast<std::size_t>(i - 1)]; }
};

SplineWork& work() {
  static SplineWork w;
  return w;
}

// 50 % response at a period of NSTIFF years.
double smoothingParameter(int NSTIFF) {
  const double a = (PI + PI) / static_cast<double>(NSTIFF);
  const double c = std::cos(a);
  return ((c - 1.0) * (c - 1.0) * 6.0) / (c + 2.0);
}

// L L' in place; column 3 receives the reciprocals of L's diagonal.
// False when a reduced diagonal value is not clearly positive.
bool factorise(SplineWork& w, int n) {
  const double eps = 1.0 / (16.0 * n);
  for (int I = 1; I <= n; ++I) {
    for (int J = std::max(1, 4 - I); J <= 3; ++J) {
      const int r = I - 3 + J;
      double y = w.A(I, J);
      for (int K = 1; K <= J - 1; ++K) y = y - w.A(I, K) * w.A(r, 3 - J + K);
      if (J < 3) {
        w.A(I, J) = y * w.A(r, 3);
      } else {
        if (!(w.A(I, 3) + y * eps > w.A(I, 3))) return false;
        w.A(I, 3) = 1.0 / std::sqrt(y);
      }
    }
  }
  return true;
}

void solve(SplineWork& w, int n) {
  // Entries before the first non-zero right-hand side stay zero.
  int first = 1;
  while (first <= n && w.U(first) == 0.0) ++first;
  for (int I = first; I <= n; ++I) {
    double y = w.U(I);
    for (int c = std::max(first, I - 2); c <= I - 1; ++c) y = y - w.U(c) * w.A(I, 3 - (I - c));
    w.U(I) = y * w.A(I, 3);
  }
  w.U(n) = w.U(n) * w.A(n, 3);
  for (int I = n - 1; I >= 1; --I) {
    double y = w.U(I);
    for (int J = I + 1; J <= std::min(I + 2, n); ++J) y = y - w.U(J) * w.A(J, 3 - (J - I));
    w.U(I) = y * w.A(I, 3);
  }
}

}  // namespace

void SPLINE(int N, const float* Y, float* ZF, float& P, int NSTIFF) {
  if (N < 4) {
    ZF[0] = -9998.0f;
    return;
  }
  if (N > MXY) {
    platform::con().line();
    platform::con().line(" *** SERIES TOO LONG FOR SPLINE SUBROUTINE ***");
    platform::con().line("  *** ENLARGE MXY PARAMETER IN SUBROUTINE ***");
    platform::con().line();
    platform::con().flush();
    throw platform::RunEnd{false, 1};
  }
  const double p = smoothingParameter(NSTIFF);
  P = static_cast<float>(p);

  SplineWork& w = work();
  const int n = N - 2;
  auto y = [Y](int i) { return static_cast<double>(Y[i - 1]); };
  for (int i = 1; i <= n; ++i) {
    w.U(i) = (y(i) + (-2.0) * y(i + 1)) + y(i + 2);
    w.A(i, 1) = p * 0.0 + 1.0;
    w.A(i, 2) = p * 0.33333333333333 + (-4.0);
    w.A(i, 3) = p * 1.33333333333333 + 6.0;
  }
  w.A(1, 1) = 0.0;
  w.A(1, 2) = 0.0;
  w.A(2, 1) = 0.0;

  if (!factorise(w, n)) {
    ZF[0] = -9999.0f;
    platform::con().line(">> Sbr SPLINE: Matrix not positive definite");
    return;
  }
  solve(w, n);

  // Second differences of u (zero outside 1..n), the absent terms left out.
  auto inside = [n](int k) { return k >= 1 && k <= n; };
  for (int i = 1; i <= N; ++i) {
    double d = 0.0;
    bool any = false;
    auto add = [&](double v) {
      d = any ? d + v : v;
      any = true;
    };
    if (inside(i - 1)) add(-2.0 * w.U(i - 1));
    if (inside(i - 2)) add(w.U(i - 2));
    if (inside(i)) add(w.U(i));
    ZF[i - 1] = static_cast<float>(d);
  }
  for (int i = 1; i <= N; ++i) ZF[i - 1] = static_cast<float>(y(i) - static_cast<double>(ZF[i - 1]));
}

}  // namespace ringex
