#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "series/field.hpp"
#include "series/table.hpp"

namespace ringex {

// What a reader tells of its reading beside the series it returns.
struct ReadReport {
  long line = 0;      // the line the series begins on: its header or its first data line
  std::optional<long> cutShort;  // a series that the end of the file cut short began on this line; none was returned
  std::vector<std::string> notes;   // lines read away from their years, years left missing: shown when the series is stored
  std::vector<std::string> passed;  // lines passed over before the series: shown in any case
};

// Layout guess from the first lines of the file on IUNIT: 'C', 'I', 'M' or another character.
void DATFMT(int IUNIT, char& FMTCH);

// Reads every series of unit 10 into XALL (each from row 1 of its column), IDS, IYRS and NC.
void READALL(Grid& XALL, float* SERBUF, const Field<2>& DTYPE, int& NC, YearTable& IYRS,
             Vec<Field<8>, MAXSER>& IDS, int MAXYR, int MAXSER);

// One series in the Tucson layouts: CTYPE "MR"/"IR" (or any code but the write codes)
// reads, "MW", "IW" and "CR" write (and report nothing).
ReadReport TRRW(Field<8>& ID, int& IFY, int& N, float* X, const int* NSAMP, int& NREAD, int IUNIT,
                Field<2>& CTYPE, Field<80>& TITLE, const Field<3>& CEND, int MAXYR);
// The two sides of TRRW.
ReadReport TRRW_read(Field<8>& ID, int& IFY, int& N, float* X, int& NREAD, int IUNIT, Field<2>& CTYPE,
                     Field<80>& TITLE, int MAXYR);
void TRRW_write(const Field<8>& ID, int IFY, int N, const float* X, const int* NSAMP, int IUNIT,
                const Field<2>& CTYPE, const Field<3>& CEND);

// How the reading of a header-described series went.
enum class Described {
  Read,          // the series is in N, IFY and X
  NoHeader,      // the file ended before a header line (N is -999)
  PassedOver,    // a value did not read: the series is no series of the file,
                 // and the unit stands after its value lines
  LayoutUnread,  // its layout text is no layout: passed over, the unit stands
                 // after its header line and its value lines are unknown
};
struct DescribedRead {
  Described outcome = Described::NoHeader;
  long line = 0;  // the header line
};
// A header-described series ("#" in column 80 of its first line).
DescribedRead DATAR(Field<80>& TITLE, int& N, float* X, int& IFY, int IUNIT, int MAXYR);
// One series in the CRU layout.
ReadReport RINFRN(Field<8>& ID, int& IFY, int& N, float* X, int& NREAD, int IUNIT, Field<80>& TITLE, int MAXYR);
// One series in the compact layout.
ReadReport CDF(Field<8>& ID, float* X, int& IFY, int& N, int& NREAD, int IUNIT, int MAXYR, Field<80>& TITLE);
// One series in the compact layout, with its tilde, at-sign and bar header forms.
void DATR(std::string& NAME, int& N, std::span<float> X, int& IFY, int IUNIT);
// Writes one series in the compact layout.
void WRCDF(std::string_view NAME, const float* X, int* IX, int N, int IFY, int IUNIT, std::string_view TAG);
// A compact series without values, which WRCDF does not write: its header with
// the count 0, and the one line that the reader passes over after it.
void WRCDF_empty(std::string_view NAME, int IFY, int IUNIT, std::string_view TAG);

}  // namespace ringex
