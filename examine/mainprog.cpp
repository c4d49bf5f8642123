#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "examine/apply.hpp"
#include "examine/examine.hpp"
#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "platform/wholefile.hpp"
#include "series/readers.hpp"
#include "series/readnotes.hpp"

namespace ringex {

using platform::con;
using platform::fmtInt;
using platform::fmtYear;
using platform::padTo;
using platform::RunEnd;
using platform::unit;

namespace {

// One-series buffer kept for the whole run, with room for one insertion.
Vec<float, MAXYR + 1>& SERBUF() {
  static Vec<float, MAXYR + 1> b;
  return b;
}

// Closes both files, says goodbye and ends the run after a wait for Return.
[[noreturn]] void farewell(int status = 0) {
  unit(DATA_UNIT).close();
  unit(COR_UNIT).close();
  con().line(" HASTA LA BYE BYE, BABY!");
  throw RunEnd{true, status};
}

// The lock of this run on its data file, taken when the file opens.
platform::Lock dataLock = platform::Lock::Unavailable;

// "/" alone, blanks and tabs aside, leaves the dialogue; any other answer is a name.
bool leaves(std::string_view typed) {
  const std::size_t first = typed.find_first_not_of(" \t");
  return first != std::string_view::npos && typed[first] == '/' &&
         typed.find_first_not_of(" \t", first + 1) == std::string_view::npos;
}

// A typed file name: the line as typed, tabs included, without its trailing blanks.
std::string typedName(const std::string& typed) { return typed.substr(0, typed.find_last_not_of(' ') + 1); }

// Asks until a data file opens, and holds it. The whole typed name, up to the
// system's limit, names it; its trailing blanks are no part of it.
void askFileName(FileName& FNAME) {
  for (;;) {
    BLANK(FNAME);
    con().line();
    con().line();
    platform::promptArrow(" FILE NAME TO EXAMINE (/ TO EXIT)");
    const std::string typed = con().readLineAsTyped();
    if (leaves(typed)) farewell();
    const std::string name = typedName(typed);
    platform::Opened opened = platform::Opened::NotFound;
    // A name that fills the field is longer than any name the system takes.
    if (name.size() < static_cast<std::size_t>(FileName::size())) {
      FNAME.assign(name);
      opened = unit(DATA_UNIT).openForReading(name);
    }
    if (opened == platform::Opened::Ok) {
      dataLock = unit(DATA_UNIT).lockFile();
      return;
    }
    if (opened == platform::Opened::ReadError) platform::readFailure(unit(DATA_UNIT));
    con().line();
    if (opened == platform::Opened::NotAFile)
      con().line(" NOT A REGULAR FILE (A DIRECTORY, DEVICE, FIFO OR SOCKET): " + name);
    else
      con().line(" FILE NOT FOUND: " + platform::padOut(name, 40));
  }
}

// Temporary files that a run which did not end left beside the files of this
// one: they are named, not removed.
void tellLeftovers(const FileName& FNAME) {
  for (const std::string& name : {correctedName(FNAME), plotFileName(FNAME)})
    for (const std::string& left : platform::leftoversOf(name))
      con().line(" *** Left unfinished by an earlier run, and not removed: " + left);
}

// Before any work: the run ends when another run holds the data file (its
// corrected file would replace the other's, or the other's this one's), or
// when the corrected file or a saved plot could not be written. A file system
// that takes no lock does not stop it.
void checkTheStart(const SeriesTable& t, const FileName& FNAME) {
  if (dataLock == platform::Lock::Busy) dataLock = unit(DATA_UNIT).lockFile();
  if (dataLock == platform::Lock::Busy) platform::fail(" *** Another run is using " + FNAME.trimmed() + "; this one ends here");
  tellLeftovers(FNAME);
  checkCorrectedFile(t, correctedName(FNAME));
  checkPlotFile(plotFileName(FNAME));
}

// Asks for another name for the corrected file after one that could not take
// it; none at "/".
std::optional<std::string> askCorrectedName() {
  for (;;) {
    con().line();
    platform::promptArrow(" NAME FOR THE CORRECTED FILE (/ TO EXIT)");
    const std::string typed = con().readLineAsTyped();
    if (leaves(typed)) return std::nullopt;
    const std::string name = typedName(typed);
    if (!name.empty()) return name;
  }
}

void rewindData() {
  if (!unit(DATA_UNIT).rewind())
    platform::fail(" *** Cannot rewind " + unit(DATA_UNIT).name() + ": " + std::strerror(errno));
}

void preview() {
  rewindData();
  con().line();
  con().line(" FIRST 10 LINES OF DATA FILE:");
  std::string line;
  for (int i = 1; i <= 10; ++i) {
    if (!platform::nextLine(unit(DATA_UNIT), line)) break;
    con().line(" " + line);
  }
  rewindData();
}

// Asks until the answer is yes or no; an empty answer counts as yes when allowed.
bool confirm(const char* text, bool emptyIsYes) {
  for (;;) {
    con().line();
    platform::promptArrow(text);
    char a = firstChar(con().readLine());
    if (a == ' ' && emptyIsYes) a = 'Y';
    if (a == 'Y' || a == 'y') return true;
    if (a == 'N' || a == 'n') return false;
  }
}

void chooseLayout(char FMTCH, Field<2>& DTYPE) {
  bool yes = false;
  if (FMTCH == 'M') {
    yes = confirm(" TUCSON MEASUREMENT FORMAT? <Y>/N", true);
    if (yes) DTYPE = "MR";
  } else if (FMTCH == 'I') {
    yes = confirm(" TUCSON INDEX FORMAT? <Y>/N", true);
    if (yes) DTYPE = "IR";
  } else if (FMTCH == 'C') {
    yes = confirm(" QMZ COMPACT FORMAT? Y/N", false);
    if (yes) DTYPE = "CD";
  }
  if (yes) return;
  int ICHOICE = 0;
  FMTMENU(ICHOICE);
  static const char* const codes[] = {"MR", "IR", "CR", "CD"};
  DTYPE = codes[ICHOICE - 1];
}

void listSeries(SeriesTable& t) {
  con().line();
  con().line("     TREE-RING SERIES READ IN FOR EXAMINATION");
  for (int j = 1; j <= t.NC; ++j) {
    const int F = t.IYRS.first(j), L = t.IYRS.last(j);
    con().line("      " + fmtInt(j, 5) + "  " + t.IDS(j).str() + fmtYear(F, 7) + fmtYear(L, 7) +
               fmtInt(static_cast<long long>(L) - F + 1, 7));
  }
}

// Reads the picks; false when the run is to end ("/").
bool pickSeries(SeriesTable& t) {
  SelectionBlock& s = selection();
  s.NSEL = 0;
  int MINF = 0, MAXL = 0;  // set by the first pick
  con().line();
  con().line(" OKAY, ENTER SEQUENCE NUMBERS OF THE SERIES TO COMPARE:");
  std::string ANS(10, ' ');
  std::string IFMT(10, ' ');
  for (;;) {
    BLANK(ANS);
    platform::promptArrow(" Sequence number (<RET> to DO WHATEVER)");
    ANS = padTo(con().readLine(), 10);
    if (ANS[0] == ' ') break;
    if (ANS[0] == '/') return false;
    MKIFMT(ANS, IFMT);
    std::optional<int> ISEQ = readIntLayout(ANS, IFMT);
    if (!ISEQ || *ISEQ < 1 || *ISEQ > t.NC) continue;
    if (s.NSEL == MAXSER) {
      con().line(" *** No more than " + std::to_string(MAXSER) + " picks: this one is passed over");
      continue;
    }
    s.NSEL += 1;
    s.ISEL(s.NSEL) = *ISEQ;
    s.SERID(s.NSEL) = t.IDS(*ISEQ);
    s.IFIRST(s.NSEL) = t.IYRS.first(*ISEQ);
    s.ILAST(s.NSEL) = t.IYRS.last(*ISEQ);
    MINF = s.NSEL == 1 ? s.IFIRST(1) : std::min(MINF, s.IFIRST(s.NSEL));
    MAXL = s.NSEL == 1 ? s.ILAST(1) : std::max(MAXL, s.ILAST(s.NSEL));
  }
  if (s.NSEL > 0) {
    s.axisFirst() = MINF;
    s.axisLast() = MAXL;
  }
  return s.NSEL > 0;
}

void fillSelection(SeriesTable& t) {
  SelectionBlock& s = selection();
  con().line();
  con().line(" YO, THE TREE-RING SERIES SELECTED FOR EXAMINATION");
  for (int k = 1; k <= s.NSEL; ++k) {
    const int F = s.IFIRST(k), L = s.ILAST(k), N = s.length(k), D = t.offset(s.ISEL(k));
    for (int i = 1; i <= N; ++i) s.XSEL(i, k) = t.XALL(D + i, s.ISEL(k));
    con().line(" " + fmtInt(k, 5) + "  " + s.SERID(k).str() + fmtYear(F, 7) + fmtYear(L, 7) + fmtInt(N, 7));
  }
  for (int k = 1; k <= s.NSEL; ++k) {
    const int N = s.length(k), E = s.IFIRST(k) - s.axisFirst();
    for (int i = N; i >= 1; --i) s.XSEL(i + E, k) = s.XSEL(i, k);
    for (int i = 1; i <= E; ++i) s.XSEL(i, k) = MISSING;
  }
}

}  // namespace

void alignOnCommonAxis(SeriesTable& t) {
  const long long span = static_cast<long long>(t.axisLast()) - t.axisFirst() + 1;
  if (span > MAXYR) {
    con().line();
    con().line(" *** Years of the file span more than the table holds: " + fmtInt(span, 5) + " > " +
               fmtInt(MAXYR, 5) + " MAX ***");
    con().line();
    throw RunEnd{true, 1};
  }
  for (int j = 1; j <= t.NC; ++j) {
    const int N = t.length(j), D = t.offset(j);
    if (D == 0) continue;  // a series of the earliest first year stands in its rows
    for (int i = N; i >= 1; --i) t.XALL(i + D, j) = t.XALL(i, j);
    for (int i = 1; i <= D; ++i) t.XALL(i, j) = MISSING;
  }
}

namespace {

// " *** No indices for series ..." for places b to e - 1 of series j: named
// by its identifier when they are the whole series, else with their years.
void tellNoIndices(const SeriesTable& t, int j, int b, int e, const char* why) {
  std::string which = t.IDS(j).str();
  if (b > 0 || e < t.length(j)) {
    const int F = t.IYRS.first(j) + b, L = t.IYRS.first(j) + e - 1;
    which = t.IDS(j).trimmed() + ", " + std::to_string(F) + (L > F ? " to " + std::to_string(L) : "");
  }
  con().line(" *** No indices for series " + which + why);
}

// A run of places b to e - 1 of series j that the spline gave no curve.
struct Unfitted {
  int j, b, e;
  SplineFit fit;
};

// The places 0 to N - 1 of series j, at `rows`, on which the spline works.
struct SplineColumn {
  int j, N;
  float* rows;
};

// Places b to e - 1 of a series, at `rows`, divided in place by their curve,
// or MISSING, noted in `unfitted`, when the spline gives none.
void divideRun(int j, float* rows, float* curve, int b, int e, std::vector<Unfitted>& unfitted) {
  const int NSTIFF = 20;
  float P = 0;
  const SplineFit fit = splineCurve(e - b, rows + b, curve + b, P, NSTIFF);
  if (fit == SplineFit::Curve) {
    for (int i = b; i < e; ++i) rows[i] = static_cast<float>(static_cast<double>(rows[i]) / curve[i]);
  } else {
    std::fill(rows + b, rows + e, MISSING);
    unfitted.push_back({j, b, e, fit});
  }
}

// The columns divided by their curves, the runs without one noted in order.
// Touches nothing but the columns' rows and `curve`, so that columns apart
// may be smoothed in threads apart.
void splineColumns(const SplineColumn* from, const SplineColumn* to, float* curve, std::vector<Unfitted>& unfitted) {
  for (const SplineColumn* c = from; c != to; ++c) {
    const int N = c->N;
    float* rows = c->rows;
    // The series is cut at its missing years into runs of measured values,
    // each smoothed on its own, so that no missing value pulls a curve; a
    // missing year keeps its mark. A series without one is one run.
    int b = 0;
    while (b < N && rows[b] == MISSING) ++b;
    if (b == N) unfitted.push_back({c->j, 0, N, SplineFit::TooShort});  // not one measured value
    while (b < N) {
      int e = b;
      while (e < N && rows[e] != MISSING) ++e;
      divideRun(c->j, rows, curve, b, e, unfitted);
      b = e;
      while (b < N && rows[b] == MISSING) ++b;
    }
  }
}

// What SPLINE and the pass say of a run without a curve.
void tellUnfitted(const SeriesTable& t, const Unfitted& u) {
  tellSplineFit(u.fit);
  tellNoIndices(t, u.j, u.b, u.e, u.fit == SplineFit::NotDefinite ? ": the spline failed" : ": fewer than 4 values");
}

// Values from which the pass is shared among threads, and the most threads.
constexpr long long VALUES_PER_THREAD = 100000;
constexpr unsigned MAX_THREADS = 4;

}  // namespace

void splineAll(SeriesTable& t, float* curve) {
  // Rows D + 1 to D + N of each series' column, both ends checked here; the
  // spline reads them where they stand and the indices replace them.
  std::vector<SplineColumn> columns;
  long long values = 0;
  for (int j = 1; j <= t.NC; ++j) {
    const int N = std::max(t.length(j), 0), D = t.offset(j);
    float* rows = nullptr;
    if (N > 0) {
      rows = &t.XALL(D + 1, j);
      static_cast<void>(t.XALL(D + N, j));
    }
    columns.push_back({j, N, rows});
    values += N;
  }
  // Consecutive series, about as many values in each share. Each share's
  // console lines follow those of the shares before it, so that the lines
  // come in the order of the series, as one pass gives them.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const auto shares = static_cast<std::size_t>(
      std::clamp<long long>(values / VALUES_PER_THREAD, 1, std::min(cores, MAX_THREADS)));
  std::vector<std::size_t> bounds{0};
  long long sum = 0;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    sum += columns[c].N;
    if (bounds.size() < shares && sum * static_cast<long long>(shares) >= values * static_cast<long long>(bounds.size()))
      bounds.push_back(c + 1);
  }
  while (bounds.size() <= shares) bounds.push_back(columns.size());

  std::vector<std::vector<Unfitted>> unfitted(shares);
  std::vector<std::exception_ptr> failed(shares);
  std::vector<std::vector<float>> curves(shares - 1, std::vector<float>(MAXYR));
  const auto smooth = [&](std::size_t k) {
    try {
      splineColumns(columns.data() + bounds[k], columns.data() + bounds[k + 1], k == 0 ? curve : curves[k - 1].data(),
                    unfitted[k]);
    } catch (...) {
      failed[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<std::size_t> here{0};  // the shares smoothed in this thread
  for (std::size_t k = 1; k < shares; ++k) {
    try {
      threads.emplace_back(smooth, k);
    } catch (const std::system_error&) {
      here.push_back(k);
    }
  }
  for (std::size_t k : here) smooth(k);
  for (std::thread& th : threads) th.join();
  for (std::size_t k = 0; k < shares; ++k) {
    for (const Unfitted& u : unfitted[k]) tellUnfitted(t, u);
    if (failed[k]) std::rethrow_exception(failed[k]);
  }
}

void splinePrompt(SeriesTable& t) {
  con().line();
  platform::promptArrow(" SPLINE BEFORE EXAMINATION? <Y>/N (/ TO EXIT)");
  char a = firstChar(con().readLine());
  if (a == '/') farewell();
  if (a != ' ' && a != 'Y' && a != 'y') {
    t.UNITS = "MILLIMETERS";
    return;
  }
  t.UNITS = "INDICES";
  splineAll(t, SERBUF().data());
  con().line();
  con().line(" OKAY, THE SPLINING IS DONE");
}

int& correctionsCarried() {
  static int carried = 0;
  return carried;
}

void MAIN() {
  SeriesTable& t = table();
  correctionsCarried() = 0;
  t.XALL.fill(MISSING);
  selection().XSEL.fill(MISSING);
  correction() = CorrectionRecord{};

  FileName FNAME;
  askFileName(FNAME);

  char FMTCH = ' ';
  DATFMT(DATA_UNIT, FMTCH);
  preview();
  chooseLayout(FMTCH, t.DTYPE);

  READALL(t.XALL, SERBUF().data(), t.DTYPE, t.NC, t.IYRS, t.IDS, MAXYR, MAXSER);
  alignOnCommonAxis(t);
  t.XRAW = t.XALL;
  // What would keep the corrected file from being written is told before any work.
  checkTheStart(t, FNAME);
  // The series that carried corrections change: the end checks them again.
  SeriesToCheck changed = SeriesToCheck::marked();
  splinePrompt(t);

  for (;;) {
    listSeries(t);
    if (!pickSeries(t)) break;
    fillSelection(t);
    con().prompt("HIT RETURN TO CONTINUE");
    con().readLine();
    EXAMIN(FNAME, "DATA FILE", "YEARS", t.UNITS);
    // An insertion or deletion that the examination handed back goes into the table.
    if (carryCorrection(t, WORK().data(), SERBUF().data(), &changed) == Applied::Carried) ++correctionsCarried();
  }
  // A name that does not take the file asks for another: the session's work is not lost.
  std::string COR = correctedName(FNAME);
  while (!writeCorrectedFile(t, COR, changed)) {
    const std::optional<std::string> other = askCorrectedName();
    if (!other) farewell(1);
    COR = *other;
  }
  farewell();
}

}  // namespace ringex
