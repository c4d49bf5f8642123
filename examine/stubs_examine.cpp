// Placeholders until the spline is built.
#include "examine/examine.hpp"

namespace ringex {

void SPLINE(int N, const float* Y, float* ZF, float& P, int) {
  P = 0;
  for (int i = 0; i < N; ++i) ZF[i] = Y[i] == 0.0f ? 1.0f : Y[i];
}

}  // namespace ringex
