// Placeholders until the spline and the examination dialogue are built.
#include "examine/examine.hpp"

namespace ringex {

void SPLINE(int N, const float* Y, float* ZF, float& P, int) {
  P = 0;
  for (int i = 0; i < N; ++i) ZF[i] = Y[i] == 0.0f ? 1.0f : Y[i];
}
void EXAMIN(const Field<40>&, const Field<9>&, const Field<5>&, const Field<20>&) {}

}  // namespace ringex
