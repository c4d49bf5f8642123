#pragma once
#include <optional>
#include <string>

#include "series/blocks.hpp"
#include "series/field.hpp"
#include "series/writefit.hpp"

namespace ringex {

// Units of the data file and of the corrected file.
constexpr int DATA_UNIT = 10;
constexpr int COR_UNIT = 12;

// The first character of a typed answer; a blank for an empty one.
inline char firstChar(const std::string& answer) { return answer.empty() ? ' ' : answer[0]; }
// The answer letter in upper or lower case.
inline bool isLetter(char c, char upper) { return c == upper || c == upper + ('a' - 'A'); }

// The main program: the whole dialogue from the file name to the corrected file.
void MAIN();

// The format menu: returns 1 to 4; "/" ends the run at once.
void FMTMENU(int& ICHOICE);
// Moves a typed answer to the left of its field and builds "(In)", n being
// its number of non-blank characters.
void MKIFMT(std::string& STR, std::string& FMT);
// Reads the integer field that an "(In)" layout describes from the start of STR.
std::optional<int> readIntLayout(const std::string& STR, const std::string& FMT);

// Cubic smoothing spline with 50 % response at NSTIFF years; the curve goes to
// ZF. It fails with one of these codes in ZF[0] and the rest of ZF as it was.
constexpr float SPLINE_TOO_SHORT = -9998.0f;    // fewer than four values
constexpr float SPLINE_NOT_DEFINITE = -9999.0f; // the band matrix is not positive definite
void SPLINE(int N, const float* Y, float* ZF, float& P, int NSTIFF);
// SPLINE in two halves: the curve, which says nothing on the console and may
// run in any thread, and the console lines (and for TooLong the end of the
// run) that SPLINE shows after it.
enum class SplineFit { Curve, TooShort, TooLong, NotDefinite };
SplineFit splineCurve(int N, const float* Y, float* ZF, float& P, int NSTIFF);
void tellSplineFit(SplineFit fit);

// The examination dialogue on the selection block.
void EXAMIN(const FileName& FNAME, const Field<9>& TITSFX, const Field<5>& XTEXT, const Field<20>& UNITS);

// Moves every series of the table from row 1 of its column to its place on the
// common year axis. A span above MAXYR years ends the run before anything moves.
void alignOnCommonAxis(SeriesTable& t);

// The spline pass: every series of the table divided by its spline curve, in XALL
// only. A series is cut at its missing years into runs of measured values, each
// with a curve of its own; a missing year, and every year of a run that the
// spline gives no curve (fewer than 4 values), keeps no index: MISSING, with a
// console line for each such run. `curve` holds MAXYR values.
void splineAll(SeriesTable& t, float* curve);
// The spline prompt: "/" ends the run, yes (or an empty answer) runs the spline
// pass with UNITS "INDICES", any other answer leaves the table with "MILLIMETERS".
void splinePrompt(SeriesTable& t);

// The corrected file's name: the data file's whole name followed by "_COR".
std::string correctedName(const FileName& FNAME);
// The name of the saved plot: the data file's whole name and "_DATA.PLTS".
std::string plotFileName(const FileName& FNAME);
// Everything that would keep the corrected file `name` from being written, as
// far as the table and the file system tell now: values, years and
// identifiers that its columns cannot hold, and a name that it cannot take.
// Each is named, and then the run ends without a corrected file.
void checkCorrectedFile(const SeriesTable& t, const std::string& name);
// Ends the run, after saying why, when no saved plot could ever take the name
// `name` (its length, its folder); what stands there now is left to the save.
void checkPlotFile(const std::string& name);
// Creates the corrected file `name` on unit 12 and writes every series of the
// table. False, after saying why, when the file could not take the name or be
// written whole: an older file stands as it was, and another name may do.
// Values that the file cannot hold end the run: those of the series that
// `which` names, every series unless it names fewer.
bool writeCorrectedFile(SeriesTable& t, const std::string& name, const SeriesToCheck& which = SeriesToCheck::every());

// The insertions and deletions carried into the series table in this run.
int& correctionsCarried();

}  // namespace ringex
