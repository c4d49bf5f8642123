#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/runend.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "series/readnotes.hpp"

namespace ringex {

namespace {

using platform::con;
using platform::fmtInt;

constexpr int DATA_UNIT = 10;

enum class Reader { Tucson, Cru, Compact, None };

bool codeIs(const Field<2>& DTYPE, const char* upper) {
  for (int i = 1; i <= 2; ++i) {
    char c = DTYPE(i);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i - 1]) return false;
  }
  return true;
}

// The line of a series whose count stopped the reading, when lines of the
// file remain after it.
std::optional<long> stoppedAtSeries(long line) {
  platform::TextUnit& u = platform::unit(DATA_UNIT);
  std::string rest;
  if (!platform::nextLine(u, rest, -1)) return std::nullopt;
  return line;
}

// Shown between empty lines, then the run ends after a wait for Return.
[[noreturn]] void endWithLimit(const std::string& message) {
  con().line();
  con().line(message);
  con().line();
  throw platform::RunEnd{true, 1};
}

}  // namespace

void READALL(Grid& XALL, float* SERBUF, const Field<2>& DTYPE, int& NC, YearTable& IYRS,
             Vec<Field<8>, MAXSER>& IDS, int MAXYR, int MAXSER) {
  Reader reader = Reader::None;
  Field<2> code;  // the type code handed to TRRW
  if (codeIs(DTYPE, "MR") || codeIs(DTYPE, "IR")) {
    reader = Reader::Tucson;
    code = codeIs(DTYPE, "MR") ? "MR" : "IR";
  } else if (codeIs(DTYPE, "CR")) {
    reader = Reader::Cru;
  } else if (codeIs(DTYPE, "CD")) {
    reader = Reader::Compact;
  }
  if (reader == Reader::None) platform::fail(" *** Sbr READALL: unknown data type code " + DTYPE.str());

  XALL.fill(MISSING);
  NC = 0;
  int earliest = 0, latest = 0;  // set by the first series
  int NREAD = 0;
  Field<8> ID;
  Field<80> TITLE;
  int IFY = 0, N = 0;
  const Field<3> CEND;
  std::optional<long> stoppedAt;  // the line of a series below the bound, with lines after it
  ReadReport report;
  std::vector<std::string> notes;  // shown after the summary line
  for (;;) {
    BLANK(ID);
    if (reader == Reader::Tucson) {
      Field<2> CTYPE = code;  // TRRW writes the type of its last line back
      report = TRRW(ID, IFY, N, SERBUF, nullptr, NREAD, DATA_UNIT, CTYPE, TITLE, CEND, MAXYR);
    } else if (reader == Reader::Cru) {
      report = RINFRN(ID, IFY, N, SERBUF, NREAD, DATA_UNIT, TITLE, MAXYR);
    } else {
      report = CDF(ID, SERBUF, IFY, N, NREAD, DATA_UNIT, MAXYR, TITLE);
    }
    // An empty compact series is still a series.
    if (N < (reader == Reader::Compact ? 0 : 1)) {
      notes.insert(notes.end(), report.passed.begin(), report.passed.end());
      if (NREAD != -999) stoppedAt = stoppedAtSeries(report.line);
      break;
    }
    notes.insert(notes.end(), report.notes.begin(), report.notes.end());
    notes.insert(notes.end(), report.passed.begin(), report.passed.end());
    if (N > MAXYR) {
      // The lines that took the series past the table, where its lines name them.
      for (const std::string& n : report.notes) con().line(n);
      endWithLimit(" *** Series read in exceeds maximum allowable length: " + ID.str() + "  " + fmtInt(N, 5) +
                   " > " + fmtInt(MAXYR, 5) + " MAX ***");
    }
    if (NREAD > MAXSER) {
      endWithLimit(" *** Number of series exceeds maximum allowed: " + fmtInt(MAXSER, 3) + " MAX ***");
    }
    NC += 1;
    IDS(NC) = ID;
    IYRS.first(NC) = IFY;
    IYRS.last(NC) = IFY + N - 1;
    earliest = NC == 1 ? IFY : std::min(earliest, IFY);
    latest = NC == 1 ? IFY + N - 1 : std::max(latest, IFY + N - 1);
    for (int i = 1; i <= N; ++i) XALL(i, NC) = SERBUF[i - 1];
  }
  // The lines after a series that stopped the reading are lost to the corrected file.
  std::string stopped;
  if (const std::optional<long> at = stoppedAt ? stoppedAt : report.cutShort) {
    stopped = " *** Reading stopped at series " + ID.trimmed() + " (line " + std::to_string(*at) + "): " +
              (stoppedAt ? "the lines after it are not read" : "the file ends inside it; it is not read") +
              " and will not stand in the corrected file";
  }
  if (NC == 0) {
    if (!stopped.empty()) con().line(stopped);
    con().line(" *** NC .LE. 0 AFTER READING TREE-RING DATA");
    throw platform::RunEnd{true, 1};
  }
  IYRS.first(NC + 1) = earliest;
  IYRS.last(NC + 1) = latest;
  con().line();
  con().line(" " + fmtInt(NC, 6) + " series from" + platform::fmtYear(earliest, 7) + " to" +
             platform::fmtYear(latest, 7) + fmtInt(static_cast<long long>(latest) - earliest + 1, 8) + " years");
  for (const std::string& n : notes) con().line(n);
  if (!stopped.empty()) con().line(stopped);
}

}  // namespace ringex
