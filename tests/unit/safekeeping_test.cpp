// Runs of the binary that must leave the data file byte for byte as it was and
// the corrected file absent, the older one or whole: failing reads (injected
// with strace), endless lines, values the corrected file cannot hold, compact
// headers past single precision, and readings that stop before the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/fields.hpp"
#include "platform/textline.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/steps.hpp"
#include "support/textfiles.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string OLDER = "CORRECTED RING-WIDTH DATA: an older file\r\n";

// A data file in a fresh directory, and an older corrected file beside it.
struct Site {
  std::string dir, name, data;
  std::string path() const { return dir + "/" + name; }
  std::string cor() const { return path() + "_COR"; }
};

Site site(const std::string& name, const std::string& data, bool older = true) {
  Site s{freshDir(), name, data};
  writeFile(s.path(), data);
  if (older) writeFile(s.cor(), OLDER);
  return s;
}

std::string fixture(const std::string& name) { return readFile(fixturePath(name)); }

// The lines of a text with line `n` (from 1) replaced, or dropped when `by` is empty.
std::string withLine(const std::string& text, int n, const std::string& by) {
  std::vector<std::string> lines = splitLines(text);
  if (by.empty()) lines.erase(lines.begin() + (n - 1));
  else lines[static_cast<std::size_t>(n - 1)] = by;
  return joinLines(lines);
}
std::string withoutLastLine(const std::string& text) {
  return withLine(text, static_cast<int>(splitLines(text).size()), "");
}

// The data file is what it was; the older corrected file stands untouched, and
// nothing else was left in the directory.
void expectOlderKept(const Site& s, const std::string& what) {
  EXPECT_TRUE(readFile(s.path()) == s.data) << what << ": the data file changed";
  EXPECT_EQ(readFile(s.cor()), OLDER) << what;
  const std::set<std::string> allowed{s.name, s.name + "_COR", ".stdin", ".stdout", ".stderr"};
  for (const auto& e : fs::directory_iterator(s.dir))
    EXPECT_EQ(allowed.count(e.path().filename().string()), 1u) << what << ": " << e.path();
}

// The last line of the transcript that is not empty.
std::string lastShown(const Session& s) {
  std::vector<std::string> lines = splitLines(s.out);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines.empty() ? std::string() : lines.back();
}

// --- Failing reads --------------------------------------------------------

// Which read of the data file fails first: the first one that starts at or
// past the file's first 64 KiB (what one buffer fill holds), or the last one.
enum class Failing { PastFirstBuffer, Last };

// The number (from 1) of the chosen read of the data file, from a run under
// strace that fails nothing and logs every read of that file.
int readNumber(const std::string& name, const std::string& data, const std::string& input, Failing which) {
  Site dry = site(name, data, false);
  const std::string log = dry.dir + "/.strace";
  runSession(input, dry.dir, {}, 60, {underStrace({"-f", "-o", log, "-P", dry.path(), "-e", "trace=read,lseek"}), {}});
  long offset = 0;
  int reads = 0, chosen = 0;
  for (const std::string& l : splitLines(readFile(log))) {
    const std::size_t eq = l.rfind("= ");
    if (eq == std::string::npos) continue;
    const long result = std::atol(l.c_str() + eq + 2);
    if (l.find(" lseek(") != std::string::npos) {
      offset = result;
    } else if (l.find(" read(") != std::string::npos) {
      ++reads;
      if (chosen == 0 && which == Failing::PastFirstBuffer && offset >= 65536) chosen = reads;
      offset += result > 0 ? result : 0;
    }
  }
  return which == Failing::Last ? reads : chosen;
}

struct ReadErrorCase {
  const char* what;
  std::string name, data, input;
  Failing failing;
};

// The Tucson reader's cases, on a run file of more than 64 KiB.
std::vector<ReadErrorCase> tucsonReadErrors(const RunFile& f) {
  const std::string tucson = typed(readAndWrite(f.name));
  // A text line longer than one buffer fill: the format guess reads past 64 KiB
  // on line 1; with it as line 9, the preview does.
  const std::string longText = "A TEXT LINE " + std::string(70000, 'x');
  return {
      {"Tucson reader, in the middle of the file", f.name, f.text, tucson, Failing::PastFirstBuffer},
      {"Tucson reader, where the end of the file would be", f.name, f.text, tucson, Failing::Last},
      {"format guess", f.name, longText + "\n" + f.text, tucson, Failing::PastFirstBuffer},
      {"preview", f.name, withLine(f.text, 9, longText + "\n" + splitLines(f.text)[8]), tucson,
       Failing::PastFirstBuffer},
  };
}

void expectReadErrorsEndTheRun(const std::vector<ReadErrorCase>& cases) {
  ASSERT_TRUE(haveStrace()) << "strace is needed (make deps)";
  for (const auto& c : cases) {
    const int n = readNumber(c.name, c.data, c.input, c.failing);
    ASSERT_GT(n, 0) << c.what;
    Site s = site(c.name, c.data);
    const Session r = runSession(c.input, s.dir, {}, 60,
                                 {underStrace({"-f", "-o", "/dev/null", "-P", s.path(), "-e", "trace=read", "-e",
                                               "inject=read:error=EIO:when=" + std::to_string(n) + "+"}),
                                  {}});
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    EXPECT_EQ(lastShown(r), " *** Read error on " + c.name + ": Input/output error") << c.what << "\n" << r.out;
    EXPECT_EQ(countOf(r.out, "series from"), 0) << c.what;
    expectOlderKept(s, c.what);
  }
}

}  // namespace

TEST(Safekeeping, AReadErrorEndsTheRunInEveryReader) {
  const std::vector<std::string> hashed = splitLines(fixture("layouts/hashed.rwl"));
  std::vector<ReadErrorCase> cases = tucsonReadErrors(madeUpSite());
  const ReadErrorCase others[] = {
      {"header-described series, looking for its header", "hashed.rwl", joinLines({hashed.begin(), hashed.begin() + 4}),
       typed(readAndWrite("hashed.rwl", MEASUREMENTS_MENU)), Failing::Last},
      {"header-described series, in its values", "hashed.rwl",
       joinLines({hashed.begin(), hashed.begin() + 6}), typed(readAndWrite("hashed.rwl", MEASUREMENTS_MENU)),
       Failing::Last},
      {"CRU reader, looking for a header", "site.cru", fixture("layouts/site.cru"),
       typed(readAndWrite("site.cru", CRU_MENU)), Failing::Last},
      {"CRU reader, in the data lines", "site.cru", withoutLastLine(fixture("layouts/site.cru")),
       typed(readAndWrite("site.cru", CRU_MENU)), Failing::Last},
      {"compact reader, looking for a header", "site.cdf", fixture("layouts/site.cdf"),
       typed(readAndWrite("site.cdf", COMPACT_GUESS)), Failing::Last},
      {"compact reader, in the values", "site.cdf", withoutLastLine(fixture("layouts/site.cdf")),
       typed(readAndWrite("site.cdf", COMPACT_GUESS)), Failing::Last},
  };
  cases.insert(cases.end(), std::begin(others), std::end(others));
  expectReadErrorsEndTheRun(cases);
}

TEST(Safekeeping, AReadErrorEndsTheRunInEveryReaderOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  expectReadErrorsEndTheRun(tucsonReadErrors(publicSite()));
}

// --- Memory ---------------------------------------------------------------

namespace {

constexpr long PEAK_KB = 40 * 1024;

// A run of the binary from a small process that forks it and keeps its peak
// resident memory (its own, not that of the test process that starts it).
struct Measured {
  Session session;
  long peakKb = 0;
};

Measured measured(const std::string& input, const std::string& dir,
                  const std::map<std::string, std::string>& env = {}, const std::string& stdinPath = {}) {
  static const char* const FORK_AND_KEEP_PEAK =
      "import os, sys\n"
      "pid = os.fork()\n"
      "if pid == 0:\n"
      "    os.execv(sys.argv[2], sys.argv[2:])\n"
      "_, status, usage = os.wait4(pid, 0)\n"
      "open(sys.argv[1], 'w').write(str(usage.ru_maxrss))\n"
      "code = os.waitstatus_to_exitcode(status)\n"
      "sys.exit(code if code >= 0 else 128 - code)\n";
  const std::string peak = freshDir() + "/peak";
  Measured m;
  m.session = runSession(input, dir, env, 60, {{"python3", "-c", FORK_AND_KEEP_PEAK, peak}, stdinPath});
  m.peakKb = std::atol(readFile(peak).c_str());
  return m;
}

// Under the address sanitizer the binary's memory is mostly the sanitizer's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

void expectBounded(const Measured& m, const std::string& what) {
  EXPECT_GT(m.peakKb, 0) << what;
  if (!SANITIZED) {
    EXPECT_LT(m.peakKb, PEAK_KB) << what;
  }
}

// The console an endless line, and lines of endless tabs, on the run file.
void endlessLinesOn(const RunFile& f) {
  {
    // The console is an endless line of zero bytes: no answer ever comes.
    Site s = site(f.name, f.text);
    const Measured m = measured("", s.dir, {}, "/dev/zero");
    const Session& r = m.session;
    EXPECT_FALSE(r.timedOut);
    expectBounded(m, "endless console line");
    EXPECT_EQ(countOf(r.out, " FILE NAME TO EXAMINE (/ TO EXIT)"), 1);
    expectOlderKept(s, "endless console line");
  }
  {
    // Tabs 99999 wide: a title line of tabs in the data file and an answer of
    // tabs on the console, each expanded only as far as the kept columns.
    const std::string tabs(100000, '\t');
    Site s = site(f.name, "SITE TITLE" + tabs + "x\n" + f.text);
    const Measured m = measured(typed(Steps{f.name,       // file name
                                            "",           // Tucson measurements: yes
                                            "n" + tabs} +  // no spline, tabs after the answer
                                      WRITE_AND_LEAVE),
                                s.dir, {{"TABSIZE", "99999"}});
    const Session& r = m.session;
    EXPECT_EQ(r.status, 0) << lastShown(r);
    expectBounded(m, "tabs");
    EXPECT_TRUE(readFile(s.path()) == s.data);
    const ReadBack back = readBack(s.cor()), original = readBack(place(f, freshDir()));
    ASSERT_EQ(back.ids.size(), static_cast<std::size_t>(f.count));
    EXPECT_EQ(back.ids, original.ids);
    EXPECT_TRUE(back.milli == original.milli);
  }
}

}  // namespace

TEST(Safekeeping, EndlessLinesTakeBoundedMemory) {
  {
    // A data file of one line of 64 MiB of zero bytes: read past, never stored.
    Site s = site("zero.dat", std::string(std::size_t{64} << 20, '\0'));
    const Measured m = measured(typed(readAndWrite("zero.dat", MEASUREMENTS_MENU)), s.dir);
    const Session& r = m.session;
    expectBounded(m, "endless data line");
    EXPECT_NE(findLine(splitLines(r.out), " *** NC .LE. 0 AFTER READING TREE-RING DATA"), -1) << r.out.size();
    expectOlderKept(s, "endless data line");
  }
  endlessLinesOn(madeUpSite());
}

TEST(Safekeeping, EndlessLinesTakeBoundedMemoryOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  endlessLinesOn(publicSite());
}

// --- Values the corrected file cannot hold --------------------------------

namespace {

// A Tucson file with one more header-described series, HDR00002 (or `id`), of
// three values from 1905 on one line.
std::string withDescribed(const std::string& before, const std::string& values, const std::string& id = "HDR00002") {
  return before + platform::padTo(id + " DESCRIBED SERIES", 79) + "#\n" + "N        3      1905  (3F10.4)\n" + values +
         "\n";
}

struct UnfitCase {
  const char* what;
  std::string name, data, input;
  std::vector<std::string> named;  // the console lines that name what does not fit
  std::string counted = {};        // how the last line counts them, when not as numbers
};

}  // namespace

TEST(Safekeeping, ValuesTheCorrectedFileCannotHoldEndTheRunBeforeItIsCreated) {
  const std::string hashed = fixture("layouts/hashed.rwl");
  const std::string indices = fixture("tucson/indices.rwl");
  const std::string tail = " does not fit the columns of the corrected file";
  UnfitCase cases[] = {
      {"a measurement of 1000 mm or more in six columns of thousandths", "hashed.rwl",
       withDescribed(hashed, "    1.2345 1234.5678  999.9994"), typed(readAndWrite("hashed.rwl")),
       {" *** Series HDR00002, year 1906: the value 1234.5677" + tail}},
      {"an index that would read back as the end of its series, and one too wide", "indices.rwl",
       withDescribed(indices, "    9.9890    9.9950   12.5000"), typed(readAndWrite("indices.rwl")),
       {" *** Series HDR00002, year 1906: the value 9.995" + tail,
        " *** Series HDR00002, year 1907: the value 12.5" + tail}},
      {"a year of five digits where the line's year has four columns", "late.rwl",
       "LATE01  9990   100   100   100   100   100   100   100   100   100   100\nLATE01     0   999\n",
       typed(readAndWrite("late.rwl", MEASUREMENTS_MENU)), {" *** Series LATE01, year 10000: the year" + tail}},
      {"identifiers with a \"-\" where the reader looks for the sign of a long year: the year or the line would change",
       "hashed.rwl",
       withDescribed(withDescribed(hashed, "    1.0000    2.0000    3.0000", "HDR0001-"), "    1.0000    2.0000    3.0000",
                     "HDR001-1"),
       typed(readAndWrite("hashed.rwl")),
       {" *** Series HDR0001-, year 1905: the identifier HDR0001-" + tail,
        " *** Series HDR001-1, year 1905: the identifier HDR001-1" + tail},
       "2 identifiers do"},
      {"a compact value that the largest of its series leaves without its thousandths", "small.cdf",
       "COMPACT SITE\n       3=N    1850=I ABC12345" + std::string(39, ' ') + " -3(10F8.0)~\n 1000000       1   12345\n",
       typed(readAndWrite("small.cdf", COMPACT_GUESS)),
       {" *** Series ABC12345, year 1851: the value 0.001" + tail,
        " *** Series ABC12345, year 1852: the value 12.345" + tail}},
  };
  for (const auto& c : cases) {
    Site s = site(c.name, c.data);
    const Session r = runSession(c.input, s.dir);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    const std::vector<std::string> lines = splitLines(r.out);
    int at = findLine(lines, c.named.front());
    ASSERT_GE(at, 0) << c.what << "\n" << r.out;
    for (const std::string& line : c.named) EXPECT_EQ(lines[static_cast<std::size_t>(at++)], line) << c.what;
    const std::string count = !c.counted.empty()   ? c.counted
                              : c.named.size() == 1 ? "1 number does"
                                                    : std::to_string(c.named.size()) + " numbers do";
    EXPECT_EQ(lines[static_cast<std::size_t>(at)], " *** No corrected file is written: " + count + " not fit its layout")
        << c.what;
    EXPECT_EQ(countOf(r.out, "HASTA LA BYE BYE"), 0) << c.what;
    expectOlderKept(s, c.what);
  }
}

TEST(Safekeeping, ValuesAtTheEdgeOfTheColumnsAreWrittenWhole) {
  // 999.9994 mm is 999999 thousandths; 9.989 is the largest index that is no filler.
  struct Case {
    std::string name, data, code;
    int idColumns;  // of the identifiers in the corrected file
  } cases[] = {{"hashed.rwl", withDescribed(fixture("layouts/hashed.rwl"), "  999.9994  -99.9990    0.0010"), "MR", 8},
               {"indices.rwl", withDescribed(fixture("tucson/indices.rwl"), "    9.9890   -0.9990    0.0000"), "IR",
                6}};
  auto cut = [](std::vector<std::string> ids, int w) {
    for (std::string& id : ids) id = platform::padTo(id.substr(0, static_cast<std::size_t>(w)), 8);
    return ids;
  };
  for (const auto& c : cases) {
    Site s = site(c.name, c.data);
    const Session r = runSession(typed(readAndWrite(c.name)), s.dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(readFile(s.path()) == s.data);
    const ReadBack back = readBack(s.cor(), c.code.c_str()), original = readBack(s.path(), c.code.c_str());
    ASSERT_FALSE(back.end) << back.transcript;
    ASSERT_EQ(original.ids.back(), "HDR00002");
    EXPECT_EQ(back.ids, cut(original.ids, c.idColumns));
    EXPECT_EQ(back.first, original.first);
    EXPECT_TRUE(back.milli == original.milli) << c.name;
  }
}

// --- Compact headers past single precision --------------------------------

TEST(Safekeeping, ACompactPowerOfTenPastSinglePrecisionIsAHeaderError) {
  struct Case {
    const char* what;
    const char* exponent;
    const char* values;
  } cases[] = {{"10^99 is no single-precision number", " 99", "12345  700    1"},
               {"10^38 takes 12345 past single precision", " 38", "12345  700    1"},
               {"10^-99 would make every value 0", "-99", "12345  700    1"},
               {"10^-42 would make 700 and 1 zero", "-42", "12345  700    1"}};
  for (const auto& c : cases) {
    const std::string header =
        "       3=N    1850=I ABC12345" + std::string(39, ' ') + c.exponent + "(16F5.0)~";
    Site s = site("big.cdf", "COMPACT SITE\n" + header + "\n" + c.values + "\n");
    const Session r = runSession(typed(readAndWrite("big.cdf", COMPACT_GUESS)), s.dir);
    EXPECT_EQ(r.status, 1) << c.what;
    const std::vector<std::string> lines = splitLines(r.out);
    const int at = findLine(lines, " *** Header line read error in Sbr CDF: ");
    ASSERT_GE(at, 0) << c.what << "\n" << r.out;
    EXPECT_EQ(lines[static_cast<std::size_t>(at) + 1], " ABC12345   1850     3  (16F5.0)") << c.what;
    EXPECT_EQ(lines[static_cast<std::size_t>(at) + 2], " " + header) << c.what;
    EXPECT_EQ(countOf(r.out, "series from"), 0) << c.what;
    expectOlderKept(s, c.what);
  }
  {
    // A value past single precision is no value: the read fails as the file is read.
    const std::string header = "       2=N    1850=I ABC12345" + std::string(39, ' ') + "  0(1F80.0)~";
    Site s = site("big.cdf", header + "\n" + std::string(80, '9') + "\n1\n");
    const Session r = runSession(typed(readAndWrite("big.cdf", COMPACT_GUESS)), s.dir);
    EXPECT_EQ(r.status, 1) << r.out;
    const std::vector<std::string> lines = splitLines(r.out);
    const int at = findLine(lines, " *** Error reading data in Sbr CDF: ");
    ASSERT_GE(at, 0) << r.out;
    EXPECT_EQ(lines[static_cast<std::size_t>(at) + 2], " " + std::string(80, '9'));
    expectOlderKept(s, "a value past single precision");
  }
  // 10^38 itself, times 3, is still a number: the series reads and is written.
  const std::string header = "       1=N    1850=I ABC12345" + std::string(39, ' ') + " 38(16F5.0)~";
  Site s = site("big.cdf", header + "\n    3\n");
  const Session r = runSession(typed(readAndWrite("big.cdf", COMPACT_GUESS)), s.dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(readFile(s.cor()).find(" 38("), std::string::npos) << readFile(s.cor());
}

// --- Lines that hold no data ----------------------------------------------

namespace {

struct NoDataCase {
  std::string name, data, input, code, original;
};

// The lines of a Tucson text on which a series begins: those whose identifier
// is not that of the line before.
std::vector<std::size_t> seriesStarts(const std::vector<std::string>& lines) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (i == 0 || lines[i].substr(0, 8) != lines[i - 1].substr(0, 8)) starts.push_back(i);
  return starts;
}

// The run file with a title of a few letters, an empty line inside its first
// series and a line of blanks and a tab between its first two.
NoDataCase tucsonWithoutData(const RunFile& f, const std::string& title) {
  std::vector<std::string> tucson = splitLines(f.text);
  tucson.insert(tucson.begin() + static_cast<long>(seriesStarts(tucson)[1]), " \t ");  // between series 1 and 2
  tucson.insert(tucson.begin() + 1, "");                             // inside series 1
  tucson.insert(tucson.begin(), title);
  return {f.name, joinLines(tucson), typed(readAndWrite(f.name)), "MR", place(f, freshDir())};
}

void expectNoSeriesOfTheirOwn(const std::vector<NoDataCase>& cases) {
  for (const auto& c : cases) {
    Site s = site(c.name, c.data);
    const Session r = runSession(c.input, s.dir);
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.out;
    EXPECT_EQ(countOf(r.out, "Reading stopped"), 0) << c.name;
    const ReadBack original = readBack(c.original, c.code.c_str());
    for (const std::string& path : {s.path(), s.cor()}) {
      const ReadBack got = readBack(path, c.code.c_str());
      ASSERT_FALSE(got.end) << path << got.transcript;
      EXPECT_EQ(got.ids, original.ids) << path;
      EXPECT_EQ(got.first, original.first) << path;
      EXPECT_EQ(got.last, original.last) << path;
      EXPECT_TRUE(got.milli == original.milli) << path;
    }
  }
}

}  // namespace

TEST(Safekeeping, LinesWithoutDataBeginNoSeries) {
  // Blank lines, a title of a few letters, a line with an identifier alone:
  // none of them is a series of year 0 that swallows the next one.
  std::vector<std::string> cdf = splitLines(fixture("layouts/site.cdf"));
  cdf.insert(cdf.begin() + 4, "");
  cdf.insert(cdf.begin(), "X");
  cdf.push_back("");
  std::vector<std::string> cru = splitLines(fixture("layouts/site.cru"));
  cru.insert(cru.begin() + 5, "ZERO01");
  cru.insert(cru.begin() + 5, "");
  const RunFile kettle = madeUpSite();
  // Empty lines between series, as some files have them.
  std::vector<std::string> spaced = splitLines(kettle.text);
  const std::vector<std::size_t> starts = seriesStarts(spaced);
  for (std::size_t k : {29, 24, 1}) spaced.insert(spaced.begin() + static_cast<long>(starts[k]), "");  // before series 30, 25, 2
  expectNoSeriesOfTheirOwn(
      {tucsonWithoutData(kettle, "KETTLE"),
       {"spaced.rwl", joinLines(spaced), typed(readAndWrite("spaced.rwl")), "MR", place(kettle, freshDir())},
       {"site.cdf", joinLines(cdf), typed(readAndWrite("site.cdf", COMPACT_GUESS)), "CD", fixturePath("layouts/site.cdf")},
       {"site.cru", joinLines(cru), typed(readAndWrite("site.cru", CRU_MENU)), "CR", fixturePath("layouts/site.cru")}});
}

TEST(Safekeeping, LinesWithoutDataBeginNoSeriesOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  expectNoSeriesOfTheirOwn({tucsonWithoutData(publicSite(), "CA533")});
  // nm580.rwl has blank lines between series: each series keeps its own name and years.
  const ReadBack nm580 = readBack(realPath("nm580.rwl"));
  ASSERT_EQ(nm580.ids.size(), 119u);
  for (std::size_t k = 0; k < nm580.ids.size(); ++k) EXPECT_NE(nm580.ids[k], "        ") << k + 1;
  EXPECT_EQ(nm580.first[88], 1613);  // TUB16B, after the first blank line
}

// --- Readings that stop before the end of the file --------------------------

namespace {

const std::string kAfter = "): the lines after it are not read and will not stand in the corrected file";
const std::string kInside = "): the file ends inside it; it is not read and will not stand in the corrected file";

struct StopCase {
  std::string what;
  std::string name, data, input, code;
  int series;        // the series read and written
  std::string note;  // the line after the summary line; empty when none
};

// The Tucson cases on the run file, whose series `middle` (from 1) begins on
// line `middleLine` and whose last series begins on line `lastLine`.
std::vector<StopCase> tucsonStops(const RunFile& f, int middle, int middleLine, int lastLine) {
  // The middle series' end marker now stands first, alone on its line.
  std::string marked = splitLines(f.text)[static_cast<std::size_t>(middleLine) - 1];
  const std::string id = marked.substr(0, marked.find(' '));
  marked = marked.substr(0, 12) + "   999";
  const std::string input = typed(readAndWrite(f.name));
  return {
      {"an end marker before the first value of a middle series", f.name, withLine(f.text, middleLine, marked), input,
       "MR", middle - 1, " *** Reading stopped at series " + id + " (line " + std::to_string(middleLine) + kAfter},
      {"an end marker first in the last series, with no line after it", f.name, f.text + "LAST01  1990   999\n", input,
       "MR", f.count, ""},
      {"a file cut short inside its last series, " + f.last.id + " from line " + std::to_string(lastLine), f.name,
       withoutLastLine(f.text), input, "MR", f.count - 1,
       " *** Reading stopped at series " + f.last.id + " (line " + std::to_string(lastLine) + kInside},
      {"trailing blank lines after the last series are no series", f.name, f.text + "\n   \n\t\n", input, "MR",
       f.count, ""},
  };
}

void expectTheSeriesReadNamed(const std::vector<StopCase>& cases) {
  for (const auto& c : cases) {
    Site s = site(c.name, c.data);
    const Session r = runSession(c.input, s.dir);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out;
    const std::vector<std::string> lines = splitLines(r.out);
    const int summary = findPrefix(lines, " " + platform::fmtInt(c.series, 6) + " series from");
    ASSERT_GE(summary, 0) << c.what << "\n" << r.out;
    if (c.note.empty()) {
      EXPECT_EQ(countOf(r.out, "Reading stopped"), 0) << c.what;
    } else {
      EXPECT_EQ(lines[static_cast<std::size_t>(summary) + 1], c.note) << c.what;
    }
    EXPECT_TRUE(readFile(s.path()) == s.data) << c.what;
    // The corrected file is whole: the series read, every one of them.
    const ReadBack back = readBack(s.cor(), c.code.c_str()), original = readBack(s.path(), c.code.c_str());
    ASSERT_FALSE(back.end) << c.what << back.transcript;
    EXPECT_EQ(back.ids.size(), static_cast<std::size_t>(c.series)) << c.what;
    EXPECT_EQ(back.ids, original.ids) << c.what;
    EXPECT_TRUE(back.milli == original.milli) << c.what;
  }
}

}  // namespace

TEST(Safekeeping, AReadingThatStopsBeforeTheEndNamesTheSeriesWhereItStopped) {
  const std::string cdf = fixture("layouts/site.cdf");
  const std::vector<std::string> cdfLines = splitLines(cdf);
  const std::string cru = fixture("layouts/site.cru");
  // KTH07B, the 14th series of the made-up site, begins on line 712; KTH15B, the last, on line 1710.
  std::vector<StopCase> cases = tucsonStops(madeUpSite(), 14, 712, 1710);
  const StopCase others[] = {
      {"a header-described series of no values", "hashed.rwl",
       withLine(fixture("layouts/hashed.rwl"), 5, "N        0      1905  (6F8.3)"), typed(readAndWrite("hashed.rwl")),
       "MR", 1, " *** Reading stopped at series HDR00001 (line 5" + kAfter},
      {"a compact header with a negative count", "site.cdf",
       withLine(cdf, 5, "      -3=N    1895=I CDF00002" + std::string(40, ' ') + "-3(20F4.0)~") +
           joinLines({cdfLines.begin() + 1, cdfLines.begin() + 4}),
       typed(readAndWrite("site.cdf", COMPACT_GUESS)), "CD", 1,
       " *** Reading stopped at series CDF00002 (line 5" + kAfter},
      {"a CRU header whose last year lies before its first", "site.cru", withLine(cru, 6, "ZERO01  14  -5"),
       typed(readAndWrite("site.cru", CRU_MENU)), "CR", 1, " *** Reading stopped at series ZERO01 (line 6" + kAfter},
      {"a line marked for a header-described series, and no header before the end", "hashed.rwl",
       fixture("layouts/hashed.rwl") + platform::padTo("HDR00009 NO HEADER FOLLOWS", 79) + "#\n1.5 2.5\n",
       typed(readAndWrite("hashed.rwl")), "MR", 3, " *** Reading stopped at series HDR00009 (line 10" + kInside},
  };
  cases.insert(cases.end(), std::begin(others), std::end(others));
  expectTheSeriesReadNamed(cases);
}

TEST(Safekeeping, AReadingThatStopsBeforeTheEndNamesTheSeriesWhereItStoppedOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  // CAM091, the 14th series, begins on line 863; CAM211, the last, on line 2228.
  expectTheSeriesReadNamed(tucsonStops(publicSite(), 14, 863, 2228));
}
