// Cubic smoothing spline at unit spacing: solves (Q'Q + p R) u = Q'y for the
// n = N - 2 values u and returns y - Q u, Q being the second-difference matrix
// and R the tridiagonal matrix with 4/3 on its diagonal and 1/3 beside it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "examine/examine.hpp"
#include "platform/console.hpp"
#include "platform/runend.hpp"

namespace ringex {

namespace {

constexpr int MXY = 2000;
constexpr double PI = 3.1415926535897936;

// 50 % response at a period of NSTIFF years.
double smoothingParameter(int NSTIFF) {
  const double a = (PI + PI) / static_cast<double>(NSTIFF);
  const double c = std::cos(a);
  return ((c - 1.0) * (c - 1.0) * 6.0) / (c + 2.0);
}

// The band matrix L L' of order n, factorised in place row by row: row I holds
// the elements (I, I-2), (I, I-1) and (I, I) of the lower triangle, and after
// the factorisation those of L, with the reciprocal of L's diagonal in place
// of (I, I). Every row of the matrix holds the same three elements (the first
// rows without those left of the first column), and the factor's row I needs
// only rows I-2 to I, so the factor of order n is the first n rows of the
// factor of any larger order. The rows are kept for the smoothing parameter of
// the last call and extended when a longer series needs more of them; each call
// makes its own positive-definiteness test on its n rows.
struct BandFactor {
  double p = 0.0;
  bool known = false;  // rows 1 to `rows` belong to p
  int rows = 0;
  double diagonal = 0.0;  // element (I, I) before the factorisation
  std::array<std::array<double, 3>, MXY> a;
  std::array<double, MXY> reduced;  // (I, I) after the updates, before its root

  double& A(int i, int j) { return a[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]; }

  void extendTo(double pNew, int n) {
    if (!known || std::memcmp(&p, &pNew, sizeof p) != 0) {
      p = pNew;
      known = true;
      rows = 0;
      diagonal = p * 1.33333333333333 + 6.0;
    }
    for (int I = rows + 1; I <= n; ++I) {
      A(I, 1) = I <= 2 ? 0.0 : p * 0.0 + 1.0;
      A(I, 2) = I <= 1 ? 0.0 : p * 0.33333333333333 + (-4.0);
      A(I, 3) = diagonal;
      for (int J = std::max(1, 4 - I); J <= 3; ++J) {
        const int r = I - 3 + J;
        double y = A(I, J);
        for (int K = 1; K <= J - 1; ++K) y = y - A(I, K) * A(r, 3 - J + K);
        if (J < 3) {
          A(I, J) = y * A(r, 3);
        } else {
          reduced[static_cast<std::size_t>(I - 1)] = y;
          A(I, 3) = 1.0 / std::sqrt(y);
        }
      }
    }
    rows = std::max(rows, n);
  }

  // A reduced diagonal value must be clearly positive beside the diagonal
  // element: y ε has to show when added to it. A value that is not a number fails.
  bool positiveDefinite(int n) const {
    const double eps = 1.0 / (16.0 * n);
    for (int I = 1; I <= n; ++I)
      if (!(diagonal + reduced[static_cast<std::size_t>(I - 1)] * eps > diagonal)) return false;
    return true;
  }
};

// Each thread that smooths keeps a factor of its own.
BandFactor& factor() {
  thread_local BandFactor f;
  return f;
}

// The right-hand side and then the solution u, for one call.
std::array<double, MXY>& rhs() {
  thread_local std::array<double, MXY> u;
  return u;
}

// Forward and back substitution with the factor: u from the right-hand side.
// Each sum takes its terms in the order of the rows, the earlier row first.
void solve(BandFactor& f, std::array<double, MXY>& u, int n) {
  auto U = [&u](int i) -> double& { return u[static_cast<std::size_t>(i - 1)]; };
  // Entries before the first non-zero right-hand side stay zero.
  int first = 1;
  while (first <= n && U(first) == 0.0) ++first;
  if (first <= n) U(first) = U(first) * f.A(first, 3);
  if (first + 1 <= n) U(first + 1) = (U(first + 1) - U(first) * f.A(first + 1, 2)) * f.A(first + 1, 3);
  for (int I = first + 2; I <= n; ++I) U(I) = ((U(I) - U(I - 2) * f.A(I, 1)) - U(I - 1) * f.A(I, 2)) * f.A(I, 3);
  U(n) = U(n) * f.A(n, 3);
  if (n >= 2) U(n - 1) = (U(n - 1) - U(n) * f.A(n, 2)) * f.A(n - 1, 3);
  for (int I = n - 2; I >= 1; --I) U(I) = ((U(I) - U(I + 1) * f.A(I + 1, 2)) - U(I + 2) * f.A(I + 2, 1)) * f.A(I, 3);
}

}  // namespace

SplineFit splineCurve(int N, const float* Y, float* ZF, float& P, int NSTIFF) {
  if (N < 4) {
    ZF[0] = SPLINE_TOO_SHORT;
    return SplineFit::TooShort;
  }
  if (N > MXY) return SplineFit::TooLong;
  const double p = smoothingParameter(NSTIFF);
  P = static_cast<float>(p);

  const int n = N - 2;
  BandFactor& f = factor();
  f.extendTo(p, n);
  if (!f.positiveDefinite(n)) {
    ZF[0] = SPLINE_NOT_DEFINITE;
    return SplineFit::NotDefinite;
  }
  std::array<double, MXY>& u = rhs();
  auto y = [Y](int i) { return static_cast<double>(Y[i - 1]); };
  for (int i = 1; i <= n; ++i) u[static_cast<std::size_t>(i - 1)] = (y(i) + (-2.0) * y(i + 1)) + y(i + 2);
  solve(f, u, n);

  // Second differences of u (zero outside 1..n), the absent terms left out:
  // d(i) = (-2 u(i-1) + u(i-2)) + u(i).
  auto U = [&u](int k) { return u[static_cast<std::size_t>(k - 1)]; };
  ZF[0] = static_cast<float>(U(1));
  ZF[1] = static_cast<float>(-2.0 * U(1) + U(2));
  for (int i = 3; i <= n; ++i) ZF[i - 1] = static_cast<float>((-2.0 * U(i - 1) + U(i - 2)) + U(i));
  ZF[N - 2] = static_cast<float>(-2.0 * U(n) + U(n - 1));
  ZF[N - 1] = static_cast<float>(U(n));
  for (int i = 1; i <= N; ++i) ZF[i - 1] = static_cast<float>(y(i) - static_cast<double>(ZF[i - 1]));
  return SplineFit::Curve;
}

void tellSplineFit(SplineFit fit) {
  if (fit == SplineFit::NotDefinite) platform::con().line(">> Sbr SPLINE: Matrix not positive definite");
  if (fit != SplineFit::TooLong) return;
  platform::con().line();
  platform::con().line(" *** SERIES TOO LONG FOR SPLINE SUBROUTINE ***");
  platform::con().line("  *** ENLARGE MXY PARAMETER IN SUBROUTINE ***");
  platform::con().line();
  platform::con().flush();
  throw platform::RunEnd{false, 1};
}

void SPLINE(int N, const float* Y, float* ZF, float& P, int NSTIFF) { tellSplineFit(splineCurve(N, Y, ZF, P, NSTIFF)); }

}  // namespace ringex
