#include "fuzz/harness.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>

#include "examine/examine.hpp"
#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/freeform.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "platform/valuelayout.hpp"
#include "plot/plotlib.hpp"
#include "series/blocks.hpp"
#include "series/readers.hpp"
#include "series/tucson.hpp"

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

// The data file of this process, rewritten for every input. Its name is short,
// as a typed data file name is, so that the corrected file's first line keeps
// to the columns that the readers pass over.
const std::string& dataPath() {
  static const std::string path = "/tmp/ringex-fuzz-" + std::to_string(static_cast<long>(getpid())) + ".dat";
  return path;
}

// One input: the bytes as the data file on unit 10, the console on a script.
class Run {
 public:
  Run(const std::uint8_t* data, std::size_t size, const std::string& script, std::string path = dataPath())
      : in_(script), path_(std::move(path)) {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    require(f != nullptr, "cannot write " + path_);
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    platform::con().attach(in_, out_, false);
    require(unit(DATA_UNIT).openExisting(path_), "cannot open " + path_);
  }
  ~Run() {
    platform::closeAllUnits();
    platform::con().attach(std::cin, std::cout, false);
    for (const char* suffix : {"", "_COR", "_DATA.PLTS"}) std::remove((path_ + suffix).c_str());
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Runs `body`; true when it ended the run. A broken internal bound is a fault.
  bool ends(const std::function<void()>& body) {
    try {
      body();
    } catch (const platform::RunEnd& end) {
      require(end.status != platform::INTERNAL_FAULT, "internal bound broken:\n" + out_.str());
      // A closed console is said on standard error by main, which no target runs.
      require(end.status == 0 || end.status == platform::INPUT_ENDED || saidWhy(),
              "the run ended without its message:\n" + out_.str());
      return true;
    }
    return false;
  }

 private:
  // A fatal end shows its message among the last lines: a "***" or "Sbr" line,
  // followed at most by the lines it shows with it.
  bool saidWhy() const {
    std::vector<std::string> shown;
    std::istringstream lines(out_.str());
    for (std::string l; std::getline(lines, l);)
      if (!l.empty()) shown.push_back(l);
    for (std::size_t k = 0; k < 3 && k < shown.size(); ++k) {
      const std::string& l = shown[shown.size() - 1 - k];
      if (l.find("***") != std::string::npos || l.find("Sbr ") != std::string::npos) return true;
    }
    return false;
  }

  std::istringstream in_;
  std::ostringstream out_;
  std::string path_;
};

// True when a temporary file of the file `name` stands in its folder.
bool temporaryLeft(const std::string& name) {
  const std::filesystem::path path(name);
  const std::string prefix = path.filename().string() + ".";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(path.has_parent_path() ? path.parent_path() : ".", ec))
    if (e.path().filename().string().starts_with(prefix)) return true;
  return false;
}

// Lines of the data file as the unit delivers them.
std::vector<std::string> unitLines() {
  std::vector<std::string> lines;
  std::string line;
  platform::TextUnit& u = unit(DATA_UNIT);
  while (u.readLine(line) == Rd::Line) lines.push_back(line);
  u.rewind();
  return lines;
}

// Every series stands in its own rows of its column (an empty compact series
// in none); every other cell of the column, and of the column after the last
// series, holds the missing value.
void checkTable(const ringex::SeriesTable& t) {
  static const std::vector<float> missing(MAXYR, MISSING);
  auto allMissing = [](const float* from, int rows) {
    return rows <= 0 || std::memcmp(from, missing.data(), sizeof(float) * static_cast<std::size_t>(rows)) == 0;
  };
  require(t.NC >= 1 && t.NC <= MAXSER, "series count " + std::to_string(t.NC));
  const int F0 = t.axisFirst();
  for (int j = 1; j <= t.NC + 1 && j <= MAXSER; ++j) {
    int from = MAXYR + 1, to = MAXYR;  // the rows of the series
    if (j <= t.NC) {
      from = t.IYRS.first(j) - F0 + 1;
      to = t.IYRS.last(j) - F0 + 1;
      require(from >= 1 && to <= MAXYR && to >= from - 1, "rows of series " + std::to_string(j));
    }
    const float* column = t.XALL.column(j);
    require(allMissing(column, from - 1) && allMissing(column + to, MAXYR - to),
            "value outside the rows of series " + std::to_string(j));
  }
}

// A stored series as plain values: identifier, years and values.
struct Stored {
  std::string id;  // without trailing blanks
  int first = 0, last = 0;
  std::vector<float> values;
};

std::vector<Stored> stored(const ringex::SeriesTable& t, const ringex::Grid& table) {
  std::vector<Stored> all;
  const int F0 = t.axisFirst();
  for (int j = 1; j <= t.NC; ++j) {
    Stored s{t.IDS(j).trimmed(), t.IYRS.first(j), t.IYRS.last(j), {}};
    for (int y = s.first; y <= s.last; ++y) s.values.push_back(table(y - F0 + 1, j));
    all.push_back(std::move(s));
  }
  return all;
}

bool finiteValues(const std::vector<Stored>& series) {
  for (const Stored& s : series)
    for (float v : s.values)
      if (!std::isfinite(v)) return false;
  return true;
}

// READALL, alignment, spline pass and corrected file for one layout, then the
// round trip: the corrected file reads back to the series that were written,
// each value to its thousandths and each identifier as far as the layout's
// columns keep it (a year below -999 takes columns from it); written again,
// it reads back the same. A value that is no finite number is no corrected file.
void tableRoad(const std::uint8_t* data, std::size_t size, const char* code) {
  Run run(data, size, "");
  ringex::SeriesTable& t = ringex::table();
  t.DTYPE = code;
  std::vector<float> serbuf(MAXYR), curve(MAXYR);
  auto readAndAlign = [&] {
    ringex::READALL(t.XALL, serbuf.data(), t.DTYPE, t.NC, t.IYRS, t.IDS, MAXYR, MAXSER);
    ringex::alignOnCommonAxis(t);
  };
  if (run.ends(readAndAlign)) return;
  checkTable(t);
  for (int j = 1; j <= t.NC; ++j) std::memcpy(t.XRAW.column(j), t.XALL.column(j), sizeof(float) * MAXYR);
  if (run.ends([&] { ringex::splineAll(t, curve.data()); })) return;
  checkTable(t);

  const std::vector<Stored> before = stored(t, t.XRAW);
  const std::string cor = dataPath() + "_COR";
  const bool written = !run.ends([&] { ringex::writeCorrectedFile(t, cor); });
  if (!finiteValues(before)) require(!written, "corrected file of values that are no numbers");
  if (!written) {
    require(!std::ifstream(cor).good(), "corrected file left behind");
    require(!temporaryLeft(cor), "temporary file of a corrected file not written");
    return;
  }

  // Every series stands in the corrected file but those it cannot carry:
  // empty ones, which only the compact layout writes.
  const bool compact = std::string(code) == "CD";
  std::vector<Stored> expected;
  for (const Stored& s : before)
    if (compact || s.last >= s.first) expected.push_back(s);
  require(unit(DATA_UNIT).openExisting(cor), "cannot open " + cor);
  if (expected.empty()) {
    require(run.ends(readAndAlign), "corrected file without series reads a series");
    return;
  }
  require(!run.ends(readAndAlign), "corrected file does not read back");
  const std::vector<Stored> back = stored(t, t.XALL);
  require(back.size() == expected.size(), "series count read back");
  for (std::size_t k = 0; k < back.size(); ++k) {
    const Stored &b = back[k], &e = expected[k];
    const std::string which = "series " + std::to_string(k + 1) + " read back: ";
    require(e.id.compare(0, b.id.size(), b.id) == 0, which + "identifier " + b.id + " for " + e.id);
    require(b.first == e.first && b.last == e.last, which + "years");
    for (std::size_t i = 0; i < b.values.size(); ++i) {
      const double x = e.values[i], y = b.values[i];
      require(std::fabs(y - x) <= 1e-3 + 1e-6 * std::fabs(x),
              which + "value " + std::to_string(i + 1) + " " + std::to_string(y) + " for " + std::to_string(x));
    }
  }

  // What the corrected file holds is written again as it stands, and reads
  // back the same: identifiers, years and every value.
  for (int j = 1; j <= t.NC; ++j) std::memcpy(t.XRAW.column(j), t.XALL.column(j), sizeof(float) * MAXYR);
  const std::string again = dataPath() + "_AGAIN";
  require(!run.ends([&] { ringex::writeCorrectedFile(t, again); }), "a corrected file read back is refused");
  require(unit(DATA_UNIT).openExisting(again), "cannot open " + again);
  require(!run.ends(readAndAlign), "a corrected file written again does not read back");
  std::remove(again.c_str());
  const std::vector<Stored> twice = stored(t, t.XALL);
  require(twice.size() == back.size(), "series count written again");
  for (std::size_t k = 0; k < back.size(); ++k) {
    const Stored &a = back[k], &b = twice[k];
    require(a.id == b.id && a.first == b.first && a.last == b.last && a.values == b.values,
            "series " + std::to_string(k + 1) + " written again reads back otherwise");
  }
}

// Calls `read` until it reports no further series. Each call reads at least
// one line, so there are never more calls than lines and one more.
void inTurn(Run& run, std::size_t lines, const std::function<bool()>& read) {
  std::size_t calls = 0;
  run.ends([&] {
    while (read()) require(++calls <= lines, "reader does not stop");
  });
}

}  // namespace

void tucson(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const bool index = data[0] == 'I';
  tableRoad(data + 1, size - 1, index ? "IR" : "MR");
}

void rinfrn(const std::uint8_t* data, std::size_t size) { tableRoad(data, size, "CR"); }

void cdf(const std::uint8_t* data, std::size_t size) { tableRoad(data, size, "CD"); }

void datar(const std::uint8_t* data, std::size_t size) {
  Run run(data, size, "");
  const std::size_t lines = unitLines().size();
  std::vector<float> X(MAXYR);
  ringex::Field<80> TITLE;
  inTurn(run, lines, [&] {
    int N = 0, IFY = 0;
    ringex::DATAR(TITLE, N, X.data(), IFY, DATA_UNIT, MAXYR);
    return N > 0;
  });
}

void datr(const std::uint8_t* data, std::size_t size) {
  Run run(data, size, "");
  const std::size_t lines = unitLines().size();
  std::vector<float> X(MAXYR);
  std::string NAME(40, ' ');
  inTurn(run, lines, [&] {
    int N = 0, IFY = 0;
    ringex::DATR(NAME, N, X, IFY, DATA_UNIT);
    require(NAME.size() == 40, "name changed its length");
    return N != 0;
  });
}

void valueLayout(const std::uint8_t* data, std::size_t size) {
  Run run(data, size, "");
  const std::vector<std::string> lines = unitLines();
  if (lines.empty()) return;
  const std::string& first = lines.front();
  const int n = std::clamp(platform::readInt(platform::cols(first, 1, 8)).value_or(0), -5, 3 * MAXYR);
  const std::string text = first.size() > 8 ? first.substr(8) : std::string();
  std::vector<float> X(MAXYR);
  std::string line;
  for (int pass = 0; pass < 2; ++pass) {
    unit(DATA_UNIT).rewind();
    unit(DATA_UNIT).readLine(line);
    const platform::ValuesOutcome o = pass == 0 ? platform::readUnderLayout(unit(DATA_UNIT), text, n, X)
                                                : platform::readFreeNumbers(unit(DATA_UNIT), n, X);
    require(o.count >= 0 && o.count <= std::max(n, 0), "values read beyond the count");
    if (o.status == platform::ValuesRead::Ok) require(o.count == std::max(n, 0), "values short of the count");
    if (o.status == platform::ValuesRead::BadLayout) {
      require(pass == 0 && n > 0 && !platform::parseValueLayout(text), "layout refused");
    }
    if (o.status == platform::ValuesRead::BadField) {
      require(std::find(lines.begin() + 1, lines.end(), o.line) != lines.end(), "bad field on no line of the file");
    }
  }
}

namespace {

// The plotting library's place taken by one that draws nothing.
class NoPlot final : public ringex::PlotLib {
 public:
  void sdev(const std::string&) override {}
  void scol0(int, int, int, int) override {}
  void scolbg(int, int, int) override {}
  void init() override {}
  void fontld(int) override {}
  void font(int) override {}
  void ssub(int, int) override {}
  void adv(int) override {}
  void vpor(double, double, double, double) override {}
  void wind(double, double, double, double) override {}
  void col0(int) override {}
  void axes(double, double, const std::string&, double, int, const std::string&, double, int) override {}
  void lab(const std::string&, const std::string&, const std::string&) override {}
  void lsty(int) override {}
  void width(double) override {}
  void line(int, const double*, const double*) override {}
  void schr(double, double) override {}
  void mtex(const std::string&, double, double, double, const std::string&) override {}
  void sfnam(const std::string&) override {}
  std::string end() override { return {}; }
};

// The file of the dialogue target: a series over the table's whole 2000 rows,
// one of six years near its end and one of four years, in 0.01 mm.
std::string dialogueFile() {
  std::string text;
  auto series = [&text](const char* id, int first, int n) {
    int year = first, done = 0;
    while (done <= n) {
      std::string line = id;
      line.resize(8, ' ');
      line += platform::fmtInt(year, 4);
      const int fields = year == first ? ringex::decadeCount(year) : 10;
      for (int k = 0; k < fields && done <= n; ++k, ++done)
        line += platform::fmtInt(done == n ? 999 : 50 + (done * 37) % 200, 6);
      text += line + "\n";
      year += fields;
    }
  };
  series("LONG01", 1, ringex::MAXYR);
  series("SHORT2", 1990, 6);
  series("FOUR03", 1000, 4);
  return text;
}

}  // namespace

void dialogue(const std::uint8_t* data, std::size_t size) {
  static const std::string file = dialogueFile();
  static NoPlot noPlot;
  // The file stands in the working directory, under a name of this process.
  static const std::string name = "ringex-fuzz-" + std::to_string(static_cast<long>(getpid())) + ".rwl";
  const std::string typed = name + "\n" + std::string(reinterpret_cast<const char*>(data), size);
  ringex::usePlotLib(&noPlot);
  ringex::SeriesTable& t = ringex::table();
  t.NC = 0;
  {
    Run run(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), typed, name);
    run.ends([] { ringex::MAIN(); });
    require(!temporaryLeft(name + "_COR"), "temporary file of the corrected file left behind");
    // Whatever was corrected, every series still stands in its own rows.
    if (t.NC > 0) checkTable(t);
    const std::string cor = name + "_COR";
    if (std::ifstream(cor).good()) {
      require(unit(DATA_UNIT).openExisting(cor), "cannot open " + cor);
      // The corrected file is in the layout the file was read in.
      std::vector<float> serbuf(MAXYR);
      const int before = t.NC;
      require(!run.ends([&] {
        ringex::READALL(t.XALL, serbuf.data(), t.DTYPE, t.NC, t.IYRS, t.IDS, MAXYR, MAXSER);
      }),
              "corrected file does not read back");
      require(t.NC == before, "series count read back");
    }
  }
  ringex::usePlotLib(nullptr);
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
      const std::optional<double> whole = platform::readReal(field, 0);
      // Without a point, a field that reads as a real of 32 bits reads as that integer.
      if (whole && field.find('.') == std::string::npos && std::fabs(*whole) <= 2147483647.0) {
        require(i && *i == *whole, "real field '" + field + "' is no such integer");
      }
      if (i) {
        require(whole && *whole == *i, "integer field '" + field + "' is no such real");
        for (int w : {1, 4, 6, 8, 11}) {
          const std::string out = platform::fmtInt(*i, w);
          require(out.size() == static_cast<std::size_t>(w), "integer output width");
          // A number that fits its field reads back as itself; one that does not is asterisks.
          if (platform::fitsInt(*i, w))
            require(platform::readInt(out) == i, "integer output '" + out + "' reads otherwise");
          else
            require(out == std::string(static_cast<std::size_t>(w), '*'), "integer too wide shows '" + out + "'");
        }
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
  static const std::vector<Named> all = {{"tucson", tucson}, {"rinfrn", rinfrn}, {"cdf", cdf},
                                         {"datar", datar},   {"datr", datr},     {"datfmt", datfmt},
                                         {"numbers", numbers}, {"valuelayout", valueLayout},
                                         {"dialogue", dialogue}};
  return all;
}

Target target(const std::string& name) {
  for (const Named& n : targets())
    if (name == n.name) return n.run;
  return nullptr;
}

}  // namespace fuzzing
