#include "fuzz/harness.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>

#include "examine/examine.hpp"
#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/freeform.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/blocks.hpp"
#include "series/readers.hpp"

namespace fuzzing {

namespace {

using platform::Rd;
using platform::unit;
using ringex::MAXSER;
using ringex::MAXYR;
using ringex::MISSING;

constexpr int DATA_UNIT = 10;

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "*** fuzz fault: %s\n", what.c_str());
  std::fflush(stderr);
  __builtin_trap();
}

void require(bool ok, const std::string& what) {
  if (!ok) fault(what);
}

// The data file of this process, rewritten for every input.
const std::string& dataPath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ringex-fuzz-" +
           std::to_string(static_cast<long>(getpid())) + ".dat";
  }();
  return path;
}

// One input: the bytes as the data file on unit 10, the console on a script.
class Run {
 public:
  Run(const std::uint8_t* data, std::size_t size, const std::string& script) : in_(script) {
    std::FILE* f = std::fopen(dataPath().c_str(), "wb");
    require(f != nullptr, "cannot write " + dataPath());
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    platform::con().attach(in_, out_, false);
    require(unit(DATA_UNIT).openExisting(dataPath()), "cannot open " + dataPath());
  }
  ~Run() {
    platform::closeAllUnits();
    platform::con().attach(std::cin, std::cout, false);
    std::remove(dataPath().c_str());
    std::remove((dataPath() + "_COR").c_str());
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Runs `body`; true when it ended the run. A broken internal bound is a fault.
  bool ends(const std::function<void()>& body) {
    try {
      body();
    } catch (const platform::RunEnd& end) {
      require(end.status != platform::INTERNAL_FAULT, "internal bound broken:\n" + out_.str());
      return true;
    }
    return false;
  }

 private:
  std::istringstream in_;
  std::ostringstream out_;
};

// Lines of the data file as the unit delivers them.
std::vector<std::string> unitLines() {
  std::vector<std::string> lines;
  std::string line;
  platform::TextUnit& u = unit(DATA_UNIT);
  while (u.readLine(line) == Rd::Line) lines.push_back(line);
  u.rewind();
  return lines;
}

// Every series stands in its own rows of its column; every other cell of the
// column, and of the column after the last series, holds the missing value.
void checkTable(const ringex::SeriesTable& t) {
  require(t.NC >= 1 && t.NC <= MAXSER, "series count " + std::to_string(t.NC));
  const int F0 = t.IYRS.first(t.NC + 1);
  for (int j = 1; j <= t.NC + 1 && j <= MAXSER; ++j) {
    int from = 1, to = 0;
    if (j <= t.NC) {
      from = t.IYRS.first(j) - F0 + 1;
      to = t.IYRS.last(j) - F0 + 1;
      require(from >= 1 && to <= MAXYR && to >= from, "rows of series " + std::to_string(j));
    }
    for (int r = 1; r <= MAXYR; ++r) {
      if (r >= from && r <= to) continue;
      const float v = t.XALL(r, j);
      require(std::memcmp(&v, &MISSING, sizeof v) == 0,
              "value outside series " + std::to_string(j) + " in row " + std::to_string(r));
    }
  }
}

// A stored series as the corrected file should carry it.
struct Written {
  ringex::Field<8> id;
  int first = 0;
  std::vector<long long> thousandths;  // the integers the writer puts in the file
};

// The integer the Tucson writers put for a value, or nothing when the field
// cannot hold it or it would not read back as a value.
bool writtenInteger(float v, bool index, long long& out) {
  const float p = v * 1000.0f;
  if (!std::isfinite(p) || std::fabs(p) > 1e7f) return false;
  long long iv = std::llround(p);
  if (index) {
    if (iv < -999 || iv >= 9990) return false;
  } else {
    if (iv == 999) iv = 1000;
    if (iv == -9999) iv = -10000;
    if (iv < -99999 || iv > 999999) return false;
  }
  out = iv;
  return true;
}

// Identifier columns that a line of the year keeps, as the writers choose them.
int idWidth(int year, bool index) {
  const int full = index ? 6 : 8;
  if (year == -1000 || year <= -10000) return full - 2;
  if (year < -1000) return full - 1;
  return full;
}

// The series of the table in the form the corrected file should read back in;
// false when some value, year or identifier cannot make the round trip.
bool expectedBack(const ringex::SeriesTable& t, bool index, std::vector<Written>& out) {
  const int F0 = t.IYRS.first(t.NC + 1);
  for (int j = 1; j <= t.NC; ++j) {
    Written w;
    w.first = t.IYRS.first(j);
    const int last = t.IYRS.last(j);
    if (w.first < -99999 || last + 10 > 9999) return false;
    const int keep = idWidth(w.first, index);
    // A "-" where the reader looks for the sign of a long year moves the fields.
    const int signCol = index ? 6 : 8;
    if (last > -1000 && (t.IDS(j)(signCol) == '-' || t.IDS(j)(signCol - 1) == '-')) return false;
    w.id = std::string(t.IDS(j).cols(1, keep));
    for (int y = w.first; y <= last; ++y) {
      long long iv = 0;
      if (!writtenInteger(t.XRAW(y - F0 + 1, j), index, iv)) return false;
      w.thousandths.push_back(iv);
    }
    out.push_back(std::move(w));
  }
  return true;
}

}  // namespace

void tucson(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const bool index = data[0] == 'I';
  Run run(data + 1, size - 1, "");
  ringex::SeriesTable& t = ringex::table();
  t.DTYPE = index ? "IR" : "MR";
  std::vector<float> serbuf(MAXYR), curve(MAXYR);
  if (run.ends([&] {
        ringex::READALL(t.XALL, serbuf.data(), t.DTYPE, t.NC, t.IYRS, t.IDS, MAXYR, MAXSER);
        ringex::alignOnCommonAxis(t);
      }))
    return;
  checkTable(t);
  for (int j = 1; j <= t.NC; ++j) std::memcpy(t.XRAW.column(j), t.XALL.column(j), sizeof(float) * MAXYR);
  if (run.ends([&] { ringex::splineAll(t, serbuf.data(), curve.data()); })) return;
  checkTable(t);

  std::vector<Written> expected;
  const bool roundTrip = expectedBack(t, index, expected);
  const std::string cor = dataPath() + "_COR";
  require(!run.ends([&] { ringex::writeCorrectedFile(t, cor); }), "corrected file not written");
  if (!roundTrip) return;

  require(unit(DATA_UNIT).openExisting(cor), "cannot open " + cor);
  t.DTYPE = index ? "IR" : "MR";
  require(!run.ends([&] {
    ringex::READALL(t.XALL, serbuf.data(), t.DTYPE, t.NC, t.IYRS, t.IDS, MAXYR, MAXSER);
  }),
          "corrected file does not read back");
  require(t.NC == static_cast<int>(expected.size()), "series count read back");
  for (int j = 1; j <= t.NC; ++j) {
    const Written& w = expected[static_cast<std::size_t>(j - 1)];
    const std::string which = "series " + std::to_string(j) + " read back: ";
    require(t.IDS(j) == w.id, which + "identifier");
    require(t.IYRS.first(j) == w.first, which + "first year");
    require(t.IYRS.last(j) - t.IYRS.first(j) + 1 == static_cast<int>(w.thousandths.size()), which + "length");
    for (int i = 1; i <= static_cast<int>(w.thousandths.size()); ++i) {
      const long long back = std::llround(static_cast<double>(t.XALL(i, j)) * 1000.0);
      require(back == w.thousandths[static_cast<std::size_t>(i - 1)], which + "value " + std::to_string(i));
    }
  }
}

void datfmt(const std::uint8_t* data, std::size_t size) {
  Run run(data, size, "");
  const std::vector<std::string> lines = unitLines();
  // A file without lines leaves the guess as it was: try two starting values.
  char guess[2] = {'\x01', '\x02'};
  int read = 0;
  for (char& FMTCH : guess) {
    unit(DATA_UNIT).rewind();
    run.ends([&] { ringex::DATFMT(DATA_UNIT, FMTCH); });
    std::string rest;
    int left = 0;
    while (unit(DATA_UNIT).readLine(rest) == Rd::Line) ++left;
    read = static_cast<int>(lines.size()) - left;
  }
  if (lines.empty()) {
    require(guess[0] == '\x01' && guess[1] == '\x02', "guess without any line");
    return;
  }
  require(guess[0] == guess[1], "guess depends on its starting value");
  require(read >= 1 && read <= 8, "guess read " + std::to_string(read) + " lines");
}

void numbers(const std::uint8_t* data, std::size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  Run run(data, size, typed);
  for (const std::string& line : unitLines()) {
    for (const std::string& item : platform::freeItems(line)) {
      require(!item.empty() && item.find_first_of(" ,") == std::string::npos, "free-form item '" + item + "'");
      const std::optional<int> i = platform::parseFreeInt(item);
      const std::optional<double> r = platform::parseFreeReal(item);
      if (i) require(r && *r == *i, "free-form whole number '" + item + "' is no such real");
    }
    for (int from = 1; from <= 80; from += 7) {
      const std::string field = platform::cols(line, from, from + 7);
      const std::optional<int> i = platform::readInt(field);
      if (i) {
        const std::optional<double> r = platform::readReal(field, 0);
        require(r && *r == *i, "integer field '" + field + "' is no such real");
        for (int w : {1, 4, 6, 8})
          require(platform::fmtInt(*i, w).size() == static_cast<std::size_t>(w), "integer output width");
      }
      for (int d = 0; d <= 3; ++d) {
        const std::optional<double> r = platform::readReal(field, d);
        if (!r) continue;
        for (int w : {1, 6, 8})
          require(platform::fmtFixed(*r, w, d).size() == static_cast<std::size_t>(w), "real output width");
      }
    }
    std::string ans = platform::padTo(line, 10), fmt(10, ' ');
    ringex::MKIFMT(ans, fmt);
    require(ans.size() == 10 && fmt.size() == 10, "typed answer field");
    (void)ringex::readIntLayout(ans, fmt);
  }
  // The console's free-form reads: each takes at least one typed line.
  const std::size_t typedLines = static_cast<std::size_t>(std::count(typed.begin(), typed.end(), '\n')) + 2;
  bool ended = false;
  for (std::size_t k = 0; k <= typedLines && !ended; ++k) {
    ended = run.ends([&] {
      if (k % 2 == 0) (void)platform::askInt();
      else (void)platform::askReal();
    });
  }
  require(ended, "free-form console reads do not stop");
}

const std::vector<Named>& targets() {
  static const std::vector<Named> all = {{"tucson", tucson}, {"datfmt", datfmt}, {"numbers", numbers}};
  return all;
}

Target target(const std::string& name) {
  for (const Named& n : targets())
    if (name == n.name) return n.run;
  return nullptr;
}

}  // namespace fuzzing
