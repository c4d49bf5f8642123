// Placeholders until the readers and writers are built.
#include "platform/runend.hpp"
#include "series/readers.hpp"

namespace ringex {

void READALL(Grid&, float*, const Field<2>&, int& NC, YearTable&, Vec<Field<8>, MAXSER>&, int, int) {
  NC = 0;
  platform::fail(" *** reading is not built yet");
}
void TRRW_read(Field<8>&, int&, int& N, float*, int& NREAD, int, Field<2>&, Field<80>&, int) {
  N = NREAD = -999;
}
void TRRW_write(const Field<8>&, int, int, const float*, const int*, int, const Field<2>&, const Field<3>&) {}

}  // namespace ringex
