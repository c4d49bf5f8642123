// Placeholders until the readers and writers are built.
#include "platform/runend.hpp"
#include "series/readers.hpp"

namespace ringex {

void DATAR(Field<80>&, int& N, float*, int&, int, int) { N = -999; }
void RINFRN(Field<8>&, int&, int& N, float*, int& NREAD, int, Field<80>&, int) { N = NREAD = -999; }
void CDF(Field<8>&, float*, int&, int& N, int& NREAD, int, int, Field<80>&) { N = NREAD = -999; }
void DATR(std::string&, int& N, std::span<float>, int&, int) { N = 0; }
void WRCDF(std::string_view, const float*, int*, int, int, int, std::string_view) {}

}  // namespace ringex
