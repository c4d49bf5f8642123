#pragma once
#include <span>
#include <string>
#include <string_view>

#include "series/field.hpp"
#include "series/table.hpp"

namespace ringex {

// Layout guess from the first lines of the file on IUNIT: 'C', 'I', 'M' or another character.
void DATFMT(int IUNIT, char& FMTCH);

// Reads every series of unit 10 into XALL (each from row 1 of its column), IDS, IYRS and NC.
void READALL(Grid& XALL, float* SERBUF, const Field<2>& DTYPE, int& NC, YearTable& IYRS,
             Vec<Field<8>, MAXSER>& IDS, int MAXYR, int MAXSER);

// One series in the Tucson layouts: CTYPE "MR"/"IR" (or any code but the write codes)
// reads, "MW", "IW" and "CR" write.
void TRRW(Field<8>& ID, int& IFY, int& N, float* X, const int* NSAMP, int& NREAD, int IUNIT,
          Field<2>& CTYPE, Field<80>& TITLE, const Field<3>& CEND, int MAXYR);
// The two sides of TRRW.
void TRRW_read(Field<8>& ID, int& IFY, int& N, float* X, int& NREAD, int IUNIT, Field<2>& CTYPE,
               Field<80>& TITLE, int MAXYR);
void TRRW_write(const Field<8>& ID, int IFY, int N, const float* X, const int* NSAMP, int IUNIT,
                const Field<2>& CTYPE, const Field<3>& CEND);

// A header-described series ("#" in column 80 of its first line). A series whose
// values do not read is passed over and N is one of the flags below: the unit
// stands after its value lines, or, when its layout text is no layout, right
// after its header line. Neither is a count a header can hold.
constexpr int DATAR_PASSED_OVER = -100000000;
constexpr int DATAR_LAYOUT_UNREAD = -100000001;
void DATAR(Field<80>& TITLE, int& N, float* X, int& IFY, int IUNIT, int MAXYR);
// One series in the CRU layout.
void RINFRN(Field<8>& ID, int& IFY, int& N, float* X, int& NREAD, int IUNIT, Field<80>& TITLE, int MAXYR);
// One series in the compact layout.
void CDF(Field<8>& ID, float* X, int& IFY, int& N, int& NREAD, int IUNIT, int MAXYR, Field<80>& TITLE);
// One series in the compact layout, with its tilde, at-sign and bar header forms.
void DATR(std::string& NAME, int& N, std::span<float> X, int& IFY, int IUNIT);
// Writes one series in the compact layout.
void WRCDF(std::string_view NAME, const float* X, int* IX, int N, int IFY, int IUNIT, std::string_view TAG);
// A compact series without values, which WRCDF does not write: its header with
// the count 0, and the one line that the reader passes over after it.
void WRCDF_empty(std::string_view NAME, int IFY, int IUNIT, std::string_view TAG);

}  // namespace ringex
