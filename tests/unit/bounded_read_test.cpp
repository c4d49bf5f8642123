// Lines kept to a bounded length, line numbers and read errors of the compact
// reader with header variants; and whole runs on endless lines, which take
// bounded memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "support/folder.hpp"
#include "support/readback.hpp"
#include "support/scripted.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/steps.hpp"
#include "support/textfiles.hpp"

using namespace ringex;
using namespace testing_support;
using platform::LINE_KEEP;
using platform::Rd;

namespace fs = std::filesystem;

namespace {

constexpr int U = 34;

// From now on every read of the open file at `path` that the unit's buffer
// cannot serve fails with EIO: the descriptor is replaced by one of
// /proc/self/mem, whose first bytes cannot be read.
void failFurtherReads(const std::string& path) {
  const fs::path file = fs::canonical(path);
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(e.path(), ec) != file || ec) continue;
    const int mem = open("/proc/self/mem", O_RDONLY);
    ASSERT_GE(mem, 0);
    ASSERT_GE(dup2(mem, std::stoi(e.path().filename().string())), 0);
    close(mem);
    return;
  }
  FAIL() << "no descriptor open on " << path;
}

std::string tilde(int n, int ify, const char* e, const char* layout) {
  return Columns().num(1, 8, n).at(9, "=N").num(11, 18, ify).at(19, "=I ").at(22, "ABC").at(69, e).at(72, layout)
      .at(80, "~");
}
std::string bar(int n, int ify) { return Columns().at(1, "|").at(2, "SITE01").num(10, 17, n).num(18, 25, ify); }

struct Datr {
  std::string NAME = std::string(8, ' ');
  int N = -1, IFY = -1;
  std::vector<float> X = std::vector<float>(MAXYR, -1.0f);
  void read() { DATR(NAME, N, X, IFY, U); }
};

}  // namespace

TEST(BoundedLines, KeptToTheirColumnsNumberedAcrossRewindAndBackspace) {
  const std::string path = openText(U, "first\n" + std::string(200000, 'a') + "\n" + std::string(70000, ' ') +
                                           "\t\t \n" + std::string("\0\0ab", 4) + "\n" + std::string(300, 'b') + std::string("la\0st", 5));
  platform::TextUnit& u = platform::unit(U);
  std::string line;
  EXPECT_EQ(u.lineNumber(), 0);
  ASSERT_EQ(u.readLine(line), Rd::Line);
  EXPECT_EQ(line, "first");
  EXPECT_FALSE(u.lineCut());
  ASSERT_EQ(u.readLine(line), Rd::Line);
  EXPECT_EQ(line, std::string(LINE_KEEP, 'a'));
  EXPECT_TRUE(u.lineCut());
  EXPECT_EQ(u.lineNumber(), 2);
  // Past the kept columns only blanks: nothing is lost.
  ASSERT_EQ(u.readLine(line), Rd::Line);
  EXPECT_EQ(line, std::string(LINE_KEEP, ' '));
  EXPECT_FALSE(u.lineCut());
  EXPECT_TRUE(u.backspace());
  EXPECT_EQ(u.lineNumber(), 2);
  ASSERT_EQ(u.readField(line, 3), Rd::Line);
  EXPECT_EQ(u.lineNumber(), 3);
  ASSERT_EQ(u.readLine(line), Rd::Line);
  EXPECT_EQ(line, std::string("\0\0ab", 4));
  // The last line lacks its line feed: its zero byte is kept all the same.
  ASSERT_EQ(u.readLine(line), Rd::Line);
  EXPECT_EQ(line, std::string(300, 'b') + std::string("la\0st", 5));
  EXPECT_EQ(u.lineNumber(), 5);
  EXPECT_EQ(u.readLine(line), Rd::Eof);
  EXPECT_FALSE(u.backspace());  // no line was read
  EXPECT_EQ(u.lineNumber(), 5);
  EXPECT_TRUE(u.rewind());
  EXPECT_EQ(u.lineNumber(), 0);
  ASSERT_EQ(u.readLine(line), Rd::Line);
  EXPECT_EQ(u.lineNumber(), 1);
  u.close();

  // Tabs expand only as far as the kept columns: 10000 tabs of 8 are 80000 blanks.
  EXPECT_EQ(platform::cookLine(std::string(10000, '\t') + "x"), std::string(LINE_KEEP, ' '));
}

TEST(BoundedLines, ATypedLineIsKeptToItsColumnsAndOneWithoutEndIsNoAnswer) {
  {
    ScriptedConsole sc(std::string(100000, 'n') + "\nnext\n");
    EXPECT_EQ(platform::con().readLine(), std::string(LINE_KEEP, 'n'));
    EXPECT_EQ(platform::con().readLine(), "next");
  }
  ScriptedConsole sc(std::string(std::size_t{3} << 20, '\0') + "\n");
  EXPECT_THROW(platform::con().readLine(), platform::RunEnd);
}

TEST(BoundedLines, DatrEndsTheRunOnAReadErrorAndOnAFreeFormLineTooLong) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // after a first line read before the reads fail
    bool failing;                     // reads past the lines fail
    std::string message;              // "" when the series reads
  } cases[] = {
      {"no header before the failing read", {"TEXT ONLY"}, true, "Input/output error"},
      {"tilde values stop at the failing read", {tilde(6, 1900, "  0", "(3F4.0)"), "  12  13  14"}, true,
       "Input/output error"},
      {"bar values stop at the failing read", {bar(5, 1950), "1.1 0.9"}, true, "Input/output error"},
      {"free-form values past the kept columns", {bar(3, 1950), "1.0" + std::string(70000, ' ') + "2.0 3.0"}, false,
       "line 3 is longer than 65536 characters"},
      {"fixed columns of a long line are read", {tilde(3, 1900, "  0", "(3F4.0)"), "  12  13  14" + std::string(70000, 'x')},
       false, ""},
  };
  for (const auto& c : cases) {
    const std::string path = openText(U, "FIRST LINE\n" + joinLines(c.lines));
    std::string first;
    ASSERT_EQ(platform::unit(U).readLine(first), Rd::Line);
    if (c.failing) failFurtherReads(path);
    ScriptedConsole sc;
    Datr d;
    const auto end = runEnd([&] { d.read(); });
    platform::unit(U).close();
    if (c.message.empty()) {
      EXPECT_FALSE(end) << c.what << sc.transcript();
      EXPECT_EQ(d.N, 3) << c.what;
      EXPECT_EQ(d.X[2], 14.0f) << c.what;
      continue;
    }
    ASSERT_TRUE(end) << c.what;
    EXPECT_EQ(end->status, 1) << c.what;
    EXPECT_EQ(splitLines(sc.transcript()), std::vector<std::string>{" *** Read error on " + path + ": " + c.message})
        << c.what;
  }
}

TEST(BoundedLines, DatrValuesThatItsPowerOfTenTakesPastSinglePrecisionAreAReadError) {
  const std::string next = tilde(1, 1800, "  0", "(3F4.0)");
  struct Case {
    const char* e;
    const char* values;
    bool read;
  } cases[] = {{" 99", "  12  13  14", false}, {" 38", "1234  13  14", false}, {" 38", "   3   1   2", true}};
  for (const auto& c : cases) {
    openText(U, joinLines({tilde(3, 1900, c.e, "(3F4.0)"), c.values, next, "   7"}));
    ScriptedConsole sc;
    Datr d;
    d.read();
    EXPECT_EQ(d.N, 3) << c.e << c.values;
    if (c.read) {
      EXPECT_EQ(sc.transcript(), "");
      EXPECT_FLOAT_EQ(d.X[0], 3e38f);
    } else {
      EXPECT_EQ(sc.transcript(), " >> Sbr DATR:  Read error\n") << c.e << c.values;
      EXPECT_TRUE(std::isfinite(d.X[0]) && d.X[0] >= 3.0f && d.X[0] <= 1234.0f) << "not scaled";
    }
    // The next call reads the next series.
    d.read();
    EXPECT_EQ(d.N, 1);
    EXPECT_EQ(d.IFY, 1800);
    EXPECT_EQ(d.X[0], 7.0f);
    platform::unit(U).close();
  }
}

// --- Endless lines in whole runs, in bounded memory ------------------------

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

TEST(BoundedLines, EndlessLinesTakeBoundedMemory) {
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

TEST(BoundedLines, EndlessLinesTakeBoundedMemoryOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  endlessLinesOn(publicSite());
}
