// A file read with READALL, its table turned into plain values.
#include "readback.hpp"

#include <cmath>

#include "platform/textunit.hpp"
#include "scripted.hpp"
#include "series/readers.hpp"

namespace testing_support {

// XALL is static, so r.table stays valid after the return, but the next readBack overwrites what
// it points at.
ReadBack readBack(const std::string& path, const char* dtype) {
  static ringex::Grid XALL;
  static ringex::Vec<float, ringex::MAXYR> SERBUF;
  static ringex::Vec<ringex::Field<8>, ringex::MAXSER> IDS;
  static ringex::YearTable IYRS;
  ReadBack r;
  r.table = &XALL;
  // The scripted console is in place while READALL runs, and its transcript is kept even when the
  // run ends.
  ScriptedConsole sc;
  platform::TextUnit& u = platform::unit(10);
  if (!u.openExisting(path)) {
    // A file that cannot be opened is never read and comes back as the RunEnd {false, -1}.
    r.end = platform::RunEnd{false, -1};
    return r;
  }
  int NC = 0;
  try {
    ringex::READALL(XALL, SERBUF.data(), ringex::Field<2>(dtype), NC, IYRS, IDS, ringex::MAXYR, ringex::MAXSER);
  } catch (const platform::RunEnd& e) {
    r.end = e;
  }
  u.close();
  r.transcript = sc.transcript();
  if (r.end) return r;
  for (int k = 1; k <= NC; ++k) {
    r.ids.push_back(IDS(k).str());
    r.first.push_back(IYRS.first(k));
    r.last.push_back(IYRS.last(k));
    std::vector<long> v;
    // Values are kept as thousandths rounded to the nearest integer, so 0.5126 becomes 513 and
    // halfway cases go away from zero.
    for (int i = 1; i <= IYRS.last(k) - IYRS.first(k) + 1; ++i) v.push_back(std::lround(XALL(i, k) * 1000.0));
    r.milli.push_back(std::move(v));
  }
  // The year table's entry after the last series is taken as the span of the whole table.
  r.spanFirst = IYRS.first(NC + 1);
  r.spanLast = IYRS.last(NC + 1);
  return r;
}

}  // namespace testing_support
