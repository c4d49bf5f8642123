/*
 * Routes one Tucson-layout series call, by its type code, to the writer or to the reader.
 */
#include "series/readers.hpp"

namespace ringex {

ReadReport TRRW(Field<8>& ID, int& IFY, int& N, float* X, const int* NSAMP, int& NREAD, int IUNIT,
                Field<2>& CTYPE, Field<80>& TITLE, const Field<3>& CEND, int MAXYR) {
  // On a write code, NREAD and TITLE are left untouched, since TRRW_write never takes them.
  if (CTYPE.sameText("MW") || CTYPE.sameText("IW") || CTYPE.sameText("CR")) {
    TRRW_write(ID, IFY, N, X, NSAMP, IUNIT, CTYPE, CEND);
    return {};
  }
  return TRRW_read(ID, IFY, N, X, NREAD, IUNIT, CTYPE, TITLE, MAXYR);
}

}  // namespace ringex
