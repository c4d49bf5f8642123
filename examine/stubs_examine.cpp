// Placeholders until the examination dialogue is built.
#include "examine/examine.hpp"

namespace ringex {

void EXAMIN(const Field<40>&, const Field<9>&, const Field<5>&, const Field<20>&) {}

}  // namespace ringex
