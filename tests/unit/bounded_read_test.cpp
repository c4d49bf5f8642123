// Lines kept to a bounded length, line numbers, read errors of the compact
// reader with header variants, and the check of the corrected file's columns.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/fields.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "series/writefit.hpp"
#include "support/readback.hpp"
#include "support/scripted.hpp"
#include "support/textfiles.hpp"

using namespace ringex;
using platform::LINE_KEEP;
using platform::Rd;
using testing_support::Columns;
using testing_support::joinLines;
using testing_support::openText;
using testing_support::runEnd;
using testing_support::ScriptedConsole;
using testing_support::splitLines;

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

namespace {

struct Unfit {
  int year;
  std::string what;
  bool operator==(const Unfit&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Unfit& u) { return o << u.year << " " << u.what; }

std::vector<Unfit> unfit(const char* code, int ify, const std::vector<float>& x, const std::vector<int>& nsamp = {0}) {
  std::vector<Unfit> found;
  const UnfitReport report = [&](int year, const std::string& what) { found.push_back({year, what}); };
  if (std::string(code) == "CD") {
    WRCDF_unfit(ify, static_cast<int>(x.size()), x.data(), report);
  } else {
    TRRW_unfit(Field<8>("ABCDEFGH"), ify, static_cast<int>(x.size()), x.data(), nsamp.data(), Field<2>(code), report);
  }
  return found;
}

}  // namespace

TEST(CorrectedFileColumns, EveryNumberThatItsFieldCannotHoldIsNamed) {
  struct Case {
    const char* what;
    const char* code;
    int ify;
    std::vector<float> x;
    std::vector<int> nsamp;
    std::vector<Unfit> found;
  } cases[] = {
      {"six columns of thousandths hold 999.999 mm and -99.999 mm", "MW", 1900, {999.999f, -99.999f, 0.999f}, {0}, {}},
      {"a millimetre more, or less, is too wide", "MW", 1900, {999.9995f, -100.0f, 1.0f}, {0},
       {{1900, "the value 999.9995"}, {1901, "the value -100"}}},
      {"a value that is no number", "MW", 1900, {std::nanf(""), INFINITY}, {0},
       {{1900, "the value nan"}, {1901, "the value inf"}}},
      {"a series to 9999 that fills its last line puts its end marker in 10000", "MW", 9990,
       std::vector<float>(10, 1.0f), {0}, {{10000, "the year"}}},
      {"to 9998 from 9991, the end marker stays on the line", "MW", 9991, std::vector<float>(8, 1.0f), {0}, {}},
      {"years down to -99999 take six columns", "MW", -99999, {1.0f}, {0}, {}},
      {"and no further", "MW", -100000, {1.0f}, {0}, {{-100000, "the year"}}},
      {"an index of 9.990 or more reads back as the end", "IW", 1905, {9.989f, 9.99f, 10.5f, -0.999f, -1.0f}, {0},
       {{1906, "the value 9.99"}, {1907, "the value 10.5"}, {1909, "the value -1"}}},
      {"index: a full last line is followed by fillers in the next decade", "IW", 9990, std::vector<float>(10, 1.0f),
       {0}, {{10000, "the year"}}},
      {"index counts in three columns", "IW", 1905, {1.0f, 1.0f}, {999, 1000}, {{1906, "the sample count 1000"}}},
      {"CRU: four columns hold 99.99 and 9990 (no end), 100. and -10. with their point, not 1000, -100 or 1.234",
       "CR", 1905, {99.99f, 99.9f, 100.0f, -9.99f, -10.0f, 1000.0f, -100.0f, 1.234f}, {0},
       {{1910, "the value 1000"}, {1911, "the value -100"}, {1912, "the value 1.234"}}},
      {"CRU: a last year of 10000, in the header and on the second line", "CR", 9999, {1.0f, 1.0f}, {0},
       {{10000, "the year"}, {10000, "the year"}}},
      {"CRU: five columns hold -9999, not -10000", "CR", -10000, {1.0f}, {0},
       {{-10000, "the year"}, {-10000, "the year"}}},
      {"compact: any finite value within six digits of the largest", "CD", 1850, {3e38f, -3e38f, 1e35f}, {0}, {}},
      {"compact: values that the largest leaves without their thousandths", "CD", 1850, {1000.0f, 0.001f, 1.234f, 2.5f},
       {0}, {{1851, "the value 0.001"}, {1852, "the value 1.234"}}},
      {"compact: a value beyond six digits of its own", "CD", 1850, {1234567.0f}, {0}, {{1850, "the value 1234567"}}},
      {"compact: four decimals beside a largest below 1000 keep their thousandths, halves as the writers take them",
       "CD", 1850, {110.0f, 0.8135f, 3.8555f, 7.2875f}, {0}, {}},
      {"compact: no number", "CD", 1850, {1.0f, -INFINITY}, {0}, {{1851, "the value -inf"}}},
      {"compact: a first year of nine digits", "CD", -10000000, {1.0f}, {0}, {{-10000000, "the year"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(unfit(c.code, c.ify, c.x, c.nsamp), c.found) << c.what;
}

TEST(CorrectedFileColumns, WhatPassesTheCheckReadsBackAsWritten) {
  // The edges that pass, written by the writers themselves and read back.
  struct Case {
    const char* code;
    const char* readAs;
    int ify;
    std::vector<float> x;
  } cases[] = {{"MW", "MR", 9991, {999.999f, -99.999f, 0.001f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
               {"MW", "MR", -99999, {5.0f, 6.0f}},
               {"IW", "IR", 9980, {9.989f, -0.999f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f}},
               {"CR", "CR", 9990, {99.99f, -9.99f, 99.9f, 0.123f, 123.0f, -10.0f}}};
  for (const auto& c : cases) {
    ASSERT_TRUE(unfit(c.code, c.ify, c.x).empty()) << c.code;
    const std::string path = testing_support::createOnUnit(U);
    platform::unit(U).writeLine("CORRECTED RING-WIDTH DATA: edges");
    TRRW_write(Field<8>("EDGE"), c.ify, static_cast<int>(c.x.size()), c.x.data(), nullptr, U, Field<2>(c.code),
               Field<3>());
    platform::unit(U).close();
    const testing_support::ReadBack back = testing_support::readBack(path, c.readAs);
    ASSERT_FALSE(back.end) << c.code << back.transcript;
    ASSERT_EQ(back.ids.size(), 1u) << c.code;
    EXPECT_EQ(back.first[0], c.ify) << c.code;
    ASSERT_EQ(back.milli[0].size(), c.x.size()) << c.code;
    for (std::size_t i = 0; i < c.x.size(); ++i)
      EXPECT_EQ(back.milli[0][i], std::lround(c.x[i] * 1000.0)) << c.code << " value " << i;
  }
  // The check's width rule is the writer's.
  for (long long v : {0LL, 9LL, -9LL, 99999LL, 999999LL, -99999LL, -100000LL, 1000000LL})
    for (int w = 1; w <= 7; ++w)
      EXPECT_EQ(platform::fitsInt(v, w), platform::fmtInt(v, w).find('*') == std::string::npos) << v << " " << w;
}
