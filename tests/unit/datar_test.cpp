// DATAR, the reader of a header-described series in a Tucson file: its title
// line and header, its value lines under the header's layout, and its failures
// and limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "support/scripted.hpp"
#include "support/textfiles.hpp"

using namespace ringex;
using testing_support::Columns;
using testing_support::joinLines;
using testing_support::openText;
using testing_support::ScriptedConsole;

namespace {

// The unit number that `datar` opens the text on, hands to DATAR, and reads one more line from
// afterwards to see where DATAR left the file.
constexpr int U = 35;

// A header line: the lead text from column 1, the count N in columns 3 to 10, the first year in
// columns 13 to 20 and the layout text from column 23. For example, header("N", 3, 1850,
// "(10F5.0)") describes three values from 1850, ten per line in fields of five.
std::string header(std::string_view lead, int n, int first, std::string_view layout) {
  return Columns().at(1, lead).num(3, 10, n).num(13, 20, first).at(23, layout);
}
// A series' marked line: the text from column 1 and a "#" in column 80.
std::string marked(std::string_view text) { return Columns().at(1, text).at(80, "#"); }

// The outputs of one DATAR call. N and IFY start at -1 and X is filled with -1.0 over MAXYR
// entries, so any entry DATAR leaves alone still reads -1 in the checks.
struct Datar {
  Field<80> TITLE;
  int N = -1, IFY = -1;
  DescribedRead read;
  std::vector<float> X = std::vector<float>(MAXYR, -1.0f);
  std::string shown;
  std::string next;  // the line read after the call
};

// DATAR on a file whose first line is the marked line, which the caller has
// read into its line buffer and stepped back over.
Datar datar(const std::vector<std::string>& lines, int maxyr = MAXYR) {
  // The whole file is written to unit U. TITLE is then loaded from its first line, which is the
  // state the caller leaves before the call.
  openText(U, joinLines(lines));
  Datar d;
  d.TITLE.assign(lines.at(0));
  // The console is scripted before the call so that every message DATAR writes lands in the
  // transcript kept in `shown`.
  ScriptedConsole sc;
  d.read = DATAR(d.TITLE, d.N, d.X.data(), d.IFY, U, maxyr);
  d.shown = sc.transcript();
  std::string line;
  d.next = platform::unit(U).readLine(line) == platform::Rd::Line ? line : "<none>";
  return d;
}

}  // namespace

// Each layout must give the same result: N 3, first year 1850, the three values, "NEXT" as the
// following line and no console text. Only the title line that DATAR chooses differs between the
// cases.
TEST(HeaderDescribedSeries, TitleLineAndHeader) {
  const std::string h = header("N", 3, 1850, "(10F5.0)");
  const std::string values = "  1.5  999-9999";
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string title;
  } cases[] = {
      {"marked title line, then a header after N and two blanks", {marked("SITE0001 title"), h, values, "NEXT"},
       marked("SITE0001 title")},
      {"the marked line is the header itself",
       {Columns().at(1, "AB").num(3, 10, 3).num(13, 20, 1850).at(23, "(10F5.0)").at(80, "#"), values, "NEXT"},
       Columns().at(1, "AB").num(3, 10, 3).num(13, 20, 1850).at(23, "(10F5.0)").at(80, "#")},
      {"lines passed over: the last one not after N and two blanks is the title",
       {marked("SITE0001"), "N  note, not a title", "LATER TITLE", "N  another note", h, values, "NEXT"},
       "LATER TITLE"},
      {"a layout text without both parentheses is no header, and may be the title",
       {marked("SITE0001"), header("XY", 3, 1700, "10F5.0)"), h, values, "NEXT"}, header("XY", 3, 1700, "10F5.0)")},
  };
  for (const auto& c : cases) {
    Datar d = datar(c.lines);
    // TITLE is an 80-column field, so the expected title is padded to 80 before the two are
    // compared.
    EXPECT_EQ(d.TITLE.str(), platform::padTo(c.title, 80)) << c.what;
    EXPECT_EQ(d.N, 3) << c.what;
    EXPECT_EQ(d.IFY, 1850) << c.what;
    // Read as written: no scale and no end marker.
    EXPECT_EQ(std::vector<float>(d.X.begin(), d.X.begin() + 3), (std::vector<float>{1.5f, 999.0f, -9999.0f}))
        << c.what;
    EXPECT_EQ(d.next, "NEXT") << c.what;
    EXPECT_EQ(d.shown, "") << c.what;
  }
}

// Twenty-five values under (10F4.1) take three lines of 10, 10 and 5 values, and the last five
// fields of the third line are not used. Each field is an integer read with one implied decimal,
// so "  25" reads as 2.5.
TEST(HeaderDescribedSeries, ValueLinesUnderTheLayout) {
  std::vector<std::string> lines = {marked("SITE0002"), header("N", 25, 1900, "(10F4.1)")};
  for (int l = 0; l < 3; ++l) {
    std::string line;
    for (int k = 1; k <= 10; ++k) line += platform::fmtInt(l * 10 + k, 4);
    lines.push_back(line);
  }
  lines.push_back("NEXT");
  Datar d = datar(lines);
  ASSERT_EQ(d.N, 25);
  for (int i = 0; i < 25; ++i) EXPECT_FLOAT_EQ(d.X[static_cast<std::size_t>(i)], (i + 1) / 10.0f);
  // X[25] still holds its starting -1.0, which shows that nothing was stored past the count.
  EXPECT_EQ(d.X[25], -1.0f);
  EXPECT_EQ(d.next, "NEXT");  // the series took three lines
}

TEST(HeaderDescribedSeries, FailuresAndLimits) {
  const std::string h = header("N", 4, 1900, "(4F5.0)");
  // The two messages expected in every passed-over case, and also in the case of the unreadable
  // layout.
  const std::string FAILED = ">> Sbr DATAR:  Error reading data\n>> Sbr DATAR:  Series SITE passed over\n";
  // Short names for the outcomes that the table of cases repeats.
  constexpr Described READ = Described::Read, PASSED = Described::PassedOver;
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int maxyr;
    Described outcome;
    int n;                 // N, where the series is read or no header is found
    std::vector<float> x;  // the first entries of X
    std::string shown, next;
  } cases[] = {
      {"no header before the end of the file", {marked("SITE"), "no header", "N  nor this"}, MAXYR,
       Described::NoHeader, -999, {}, "", "<none>"},
      {"a value that does not read: passed over", {marked("SITE"), h, "    1    x    3    4", "NEXT"}, MAXYR, PASSED,
       0, {}, FAILED, "NEXT"},
      {"a bad value on the first of three value lines: the other two are passed over",
       {marked("SITE"), header("N", 10, 1900, "(4F5.0)"), "    1    x    3    4", "    5    6    7    8",
        "    9   10", "NEXT"},
       MAXYR, PASSED, 0, {}, FAILED, "NEXT"},
      {"a bad value on the last value line, which the count fills",
       {marked("SITE"), header("N", 8, 1900, "(4F5.0)"), "    1    2    3    4", "    5    6    7    x", "NEXT"},
       MAXYR, PASSED, 0, {}, FAILED, "NEXT"},
      {"a bad value and the file ends before the value lines do",
       {marked("SITE"), header("N", 12, 1900, "(4F5.0)"), "    x    2    3    4", "    5"}, MAXYR, PASSED, 0, {},
       FAILED, "<none>"},
      {"a bad value beyond the room: passed over all the same",
       {marked("SITE"), header("N", 6, 1900, "(2F5.0)"), "    1    2", "    3    x", "    5    6", "NEXT"}, 2,
       PASSED, 0, {}, FAILED, "NEXT"},
      {"a layout text with parentheses that is no layout: the unit stays after the header",
       {marked("SITE"), header("N", 2, 1900, "(4Q5.0)"), "  1  2", "NEXT"}, MAXYR, Described::LayoutUnread, 0, {},
       FAILED, "  1  2"},
      {"the file ends among the values", {marked("SITE"), header("N", 6, 1900, "(4F5.0)"), "    1    2    3    4"},
       MAXYR, READ, 6, {1.0f, 2.0f, 3.0f, 4.0f, -9.99f, -9.99f, -1.0f}, ">> Sbr DATAR:  Unexpected end reading data\n",
       "<none>"},
      {"a count past the value lines, up to the next series' marked line: read up to it, which begins the next",
       {marked("SITE"), header("N", 6, 1900, "(4F5.0)"), "    1    2    3    4", marked("NEXT")}, MAXYR, READ, 6,
       {1.0f, 2.0f, 3.0f, 4.0f, -9.99f, -9.99f, -1.0f},
       ">> Sbr DATAR:  Series SITE holds 4 of its 6 values: the next series begins on line 4\n", marked("NEXT")},
      {"a count past the value lines, up to a Tucson series: the values of that line are no values of this one",
       {marked("SITE"), header("N", 7, 1900, "(6F6.0)"), "     1     2     3     4     5     6",
        "TUC001  1900   100   101   102   103   104   105   106   107   108   109",
        "TUC001  1910   110   111   999"},
       MAXYR, READ, 7, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, -9.99f, -1.0f},
       ">> Sbr DATAR:  Series SITE holds 6 of its 7 values: the next series begins on line 4\n",
       "TUC001  1900   100   101   102   103   104   105   106   107   108   109"},
      {"a count past the value lines, up to a text line: the values before it, the rest missing; the text line "
       "is read again",
       {marked("SITE"), header("N", 6, 1900, "(4F5.0)"), "    1    2    3    4", "the next title"}, MAXYR, READ, 6,
       {1.0f, 2.0f, 3.0f, 4.0f, -9.99f, -9.99f, -1.0f},
       ">> Sbr DATAR:  Series SITE holds 4 of its 6 values: line 4 holds text\n", "the next title"},
      {"more values than the room: stored up to it, all read, the full count returned",
       {marked("SITE"), h, "    1    2    3    4", "NEXT"}, 3, READ, 4, {1.0f, 2.0f, 3.0f, -1.0f}, "", "NEXT"},
      {"a count of 0 reads no value and passes over one line",
       {marked("SITE"), header("N", 0, 1900, "(4F5.0)"), "passed over", "NEXT"}, MAXYR, READ, 0, {-1.0f}, "", "NEXT"},
  };
  // Where the count runs past the value lines, the expected X marks each unread value as -9.99 and
  // leaves the entry after the count at -1.0. With N 6 and four values read, entries 5 and 6 hold
  // -9.99 and entry 7 holds -1.0.
  for (const auto& c : cases) {
    Datar d = datar(c.lines, c.maxyr);
    EXPECT_EQ(d.read.outcome, c.outcome) << c.what;
    // N is checked only for a read series or a missing header, the two outcomes for which the
    // table gives a count. Passed-over and unread-layout cases leave it unchecked.
    if (c.outcome == READ || c.outcome == Described::NoHeader) {
      EXPECT_EQ(d.N, c.n) << c.what;
    }
    // Only the first entries that the case lists are compared. An empty list therefore checks no
    // value at all.
    EXPECT_EQ(std::vector<float>(d.X.begin(), d.X.begin() + static_cast<long>(c.x.size())), c.x) << c.what;
    EXPECT_EQ(d.shown, c.shown) << c.what;
    // The following line shows whether DATAR stopped after the header, after its value lines, or
    // before a line that begins the next series.
    EXPECT_EQ(d.next, c.next) << c.what;
  }
}
