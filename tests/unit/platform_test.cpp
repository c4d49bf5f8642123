// The platform floor: fixed-column fields read and written, text lines, the
// text units (line ends, rewinds, byte-order marks, temporary files, CR LF
// output) and free-form input from files and the console.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/fields.hpp"
#include "platform/freeform.hpp"
#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "support/scripted.hpp"
#include "support/session.hpp"

using namespace platform;
using testing_support::freshDir;
using testing_support::readFile;
using testing_support::ScriptedConsole;
using testing_support::writeFile;

// The cases fix how readInt reads a field: blanks count for nothing wherever they stand, so "1 2"
// gives 12 and " 9 9 9" gives 999, and an all-blank or empty field gives 0. One sign may come
// before the digits, and a lone "-" gives 0. Any other character, a point included, gives no
// value. The range is that of a 32-bit int, so 2147483648 gives none. The lowest value is written
// -2147483647 - 1 because 2147483648 alone is no int literal.
TEST(FixedFields, Integers) {
  struct Case {
    const char* field;
    // An empty optional is the expected rejection; a value, 0 included, is the expected reading.
    std::optional<int> value;
  } cases[] = {
      {"  1234", 1234}, {"      ", 0}, {"", 0},        {" -999", -999}, {"+12", 12},     {"1 2", 12},
      {" 9 9 9", 999},  {"12a", {}},   {"1-2", {}},    {"--1", {}},     {"1.0", {}},     {"-", 0},
      {"2147483647", 2147483647},      {"2147483648", {}}, {"-2147483648", -2147483647 - 1},
      {"99999999999", {}}, {"999999999", 999999999}, {"-999999999", -999999999}, {"+ 5", 5}, {"12 ", 12},
  };
  // The field is shown in quotes so that blank, empty and short fields can be told apart in a
  // failure message.
  for (const auto& c : cases) EXPECT_EQ(readInt(c.field), c.value) << '"' << c.field << '"';
}

// decimals counts the digits taken to follow an implied point when the field has none: "1234" with
// 2 gives 12.34 and " 998" gives 9.98. A point in the field wins over it, so "1.23" with 2 stays
// 1.23 and "  -.5" with 3 stays -0.5. A second point or a sign after the digits gives no value.
TEST(FixedFields, RealsWithImpliedDecimals) {
  struct Case {
    const char* field;
    int decimals;
    std::optional<double> value;
  } cases[] = {
      {"1234", 2, 12.34}, {" 998", 2, 9.98}, {"9990", 2, 99.90}, {"1.23", 2, 1.23}, {"    ", 2, 0.0},
      {"-999", 2, -9.99}, {"12.5", 0, 12.5}, {"125", 2, 1.25},   {"1234", 0, 1234}, {"1a", 0, {}},
      {"1.2.3", 1, {}},   {"5-", 0, {}},     {"  -.5", 3, -0.5},
  };
  for (const auto& c : cases) {
    auto v = readReal(c.field, c.decimals);
    // ASSERT ends the test on a mismatch, so *c.value below is only reached when the expected
    // optional holds a value too.
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.field;
    if (v) {
      // The double comparison allows a few units in the last place, since a value built from
      // digits and a decimal count need not equal the literal bit for bit.
      EXPECT_DOUBLE_EQ(*v, *c.value) << c.field;
    }
  }
}

// fmtInt puts the number at the right of w columns and, when the text needs more, writes w
// asterisks: -100 just fits 4 columns with its sign, while -1000 needs 5 and so gives "****".
TEST(FixedFields, RightJustifiedOutputShowsAsterisksWhenTooWide) {
  struct Case {
    long long v;
    int w;
    const char* text;
  } ints[] = {{7, 5, "    7"}, {-9999, 6, " -9999"}, {12345, 4, "****"}, {-100, 4, "-100"}, {-1000, 4, "****"}};
  for (const auto& c : ints) EXPECT_EQ(fmtInt(c.v, c.w), c.text);
  struct RCase {
    double v;
    int w, d;
    const char* text;
  } reals[] = {{25.0, 6, 0, "   25."}, {0.5, 6, 0, "    0."}, {2.5, 8, 3, "   2.500"}, {1900.5, 8, 3, "1900.500"},
               {-1000.0, 8, 3, "********"}, {-0.0001, 8, 3, "  -0.000"}, {0.5, 4, 3, ".500"}};
  for (const auto& c : reals) EXPECT_EQ(fmtFixed(c.v, c.w, c.d), c.text) << c.v;
}

// The loop runs from -100000 to 1000001: -99999 and 999999 are the widest values that fit six
// columns, and the values past them on either side need seven, so the asterisk case is compared as
// well.
TEST(FixedFields, TheSixColumnWriterWritesWhatAnyWidthWrites) {
  // Every number of six columns, the usual field of the writers, and a few
  // that take the general way.
  for (long long v = -100000; v <= 1000001; ++v) {
    // Neither buffer is terminated or cleared, and the comparison reads all six bytes, so each
    // writer must fill every column.
    char fast[6], any[6];
    putInt(fast, v, 6);
    putIntAny(any, v, 6);
    // ASSERT stops at the first difference, so a wrong writer reports one value instead of up to a
    // million failures.
    ASSERT_EQ(std::string(fast, 6), std::string(any, 6)) << v;
  }
}

// A tab moves to the next multiple of eight columns: in "a\tb" b lands in column 9, and after
// "12345678" the tab fills columns 9 to 16, so x lands in column 17. cols takes columns 2 to 5
// inclusive and pads the missing ones with blanks to 4 characters. padTo cuts a longer line down.
TEST(TextLines, CarriageReturnsDroppedTabsExpanded) {
  EXPECT_EQ(cookLine("ab\r\r"), "ab");
  EXPECT_EQ(cookLine("a\tb"), "a       b");
  EXPECT_EQ(cookLine("12345678\tx"), "12345678        x");
  EXPECT_EQ(cols("abc", 2, 5), "bc  ");
  EXPECT_EQ(padTo("abcdef", 3), "abc");
}

// The one way a field is taken from a line: columns that the line does not
// hold are left off, before column 1 as after its end.
TEST(TextLines, AFieldIsTheColumnsThatTheLineHolds) {
  const struct {
    const char* line;
    // A Cols holds a first column and a width. {0, 2} covers columns 0 and 1, of which only column
    // 1 exists, hence "a". fromTo(3, 2) ends before it starts and gives an empty field, not an
    // error.
    Cols cols;
    const char* field;
  } cases[] = {{"abcdef", {2, 3}, "bcd"}, {"abcdef", {6, 1}, "f"},       {"abc", {2, 5}, "bc"},
               {"abc", {4, 2}, ""},       {"abc", {0, 2}, "a"},          {"abc", Cols::fromTo(3, 2), ""},
               {"", {1, 8}, ""},          {"abc", Cols::fromTo(1, 3), "abc"}};
  for (const auto& c : cases)
    EXPECT_EQ(in(c.line, c.cols), c.field) << '"' << c.line << "\" from " << c.cols.from << ", " << c.cols.width;
}

TEST(TextUnits, LinesRewindBackspaceAndTheLastLineWithoutLineFeed) {
  std::string dir = freshDir();
  // The file mixes a CR LF end, a bare LF end and a last line with no end at all.
  writeFile(dir + "/f", "one\r\ntwo\nthree");
  // unit hands back a reference, not a fresh object, so the test closes it before the failing
  // opens at the end.
  TextUnit& u = unit(20);
  ASSERT_TRUE(u.openExisting(dir + "/f"));
  std::string line;
  EXPECT_EQ(u.readLine(line), Rd::Line);
  EXPECT_EQ(line, "one");
  EXPECT_EQ(u.readLine(line), Rd::Line);
  // After "two" is read, backspace steps back one line, so readField reads "two" again and pads it
  // with blanks to 5 columns.
  EXPECT_TRUE(u.backspace());
  EXPECT_EQ(u.readField(line, 5), Rd::Line);
  EXPECT_EQ(line, "two  ");
  EXPECT_EQ(u.readLine(line), Rd::Line);
  EXPECT_EQ(line, "three");
  // The last line needs no line feed to count, and the read after it reports Eof rather than an
  // empty line.
  EXPECT_EQ(u.readLine(line), Rd::Eof);
  EXPECT_TRUE(u.rewind());
  EXPECT_EQ(u.readLine(line), Rd::Line);
  EXPECT_EQ(line, "one");
  u.close();
  EXPECT_FALSE(u.openExisting(dir + "/missing"));
  EXPECT_FALSE(u.openExisting(dir));  // a directory is no data file
  EXPECT_FALSE(u.openExisting(""));
}

TEST(TextUnits, LineEndsOfEveryKindAndAPlaceToComeBackTo) {
  // A line that ends at the last byte of the unit's first buffer fill (64 KiB),
  // and one that ends three bytes before it.
  const std::string full(65535, 'a'), short3(65533, 'a');
  struct Case {
    const char* what;
    // The cases fix the line-end rules. A run of carriage returns followed directly by a line feed
    // is one line end. A carriage return followed by anything else ends a line each, so "a\r\rb"
    // gives an empty line between. A carriage return last in the file adds no empty line after it.
    // full is 65535 bytes, so its first CR is the last byte of a 65536-byte fill. short3 is 65533
    // bytes, so its five CRs straddle that boundary.
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"line feeds", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"carriage returns alone", "a\rb\rc", {"a", "b", "c"}},
      {"CR CR LF is one line end", "a\r\r\nb\r\r\n", {"a", "b"}},
      {"CR CR before another character: an empty line between", "a\r\rb\r", {"a", "", "b"}},
      {"a carriage return at the end of the file", "a\r", {"a"}},
      {"a line of carriage returns and a line feed after text", "\r\r\r\nx", {"", "x"}},
      {"CR LF across the end of a buffer fill", full + "\r\nb\n", {full, "b"}},
      {"CR CR LF across the end of a buffer fill", full + "\r\r\nb", {full, "b"}},
      {"CR CR and text across the end of a buffer fill", full + "\r\rc", {full, "", "c"}},
      {"a line feed first in the next buffer fill", full + "x\ny", {full + "x", "y"}},
      {"a carriage return last in the file and in a buffer fill", full + "\r", {full}},
      {"carriage returns across the end of a buffer fill, then text", short3 + "\r\r\r\r\rd",
       {short3, "", "", "", "", "d"}},
      {"carriage returns across the end of a buffer fill, then a line feed", short3 + "\r\r\r\r\r\ne", {short3, "e"}},
  };
  const std::string dir = freshDir();
  for (const auto& c : cases) {
    writeFile(dir + "/f", c.text);
    TextUnit& u = unit(20);
    ASSERT_TRUE(u.openExisting(dir + "/f")) << c.what;
    std::vector<std::string> lines;
    std::string line;
    while (u.readLine(line) == Rd::Line) lines.push_back(line);
    EXPECT_EQ(lines, c.lines) << c.what;
    // The count after reading to the end equals the lines read, so the Eof read adds nothing to
    // it.
    EXPECT_EQ(u.lineNumber(), static_cast<long>(c.lines.size())) << c.what;
    // Read ahead from the second line and come back: the line read last can still be read again.
    ASSERT_TRUE(u.rewind());
    ASSERT_EQ(u.readLine(line), Rd::Line);
    const TextUnit::Place here = u.place();
    while (u.readLine(line) == Rd::Line) {
    }
    ASSERT_TRUE(u.seek(here)) << c.what;
    EXPECT_EQ(u.lineNumber(), 1) << c.what;
    ASSERT_TRUE(u.backspace()) << c.what;
    ASSERT_EQ(u.readLine(line), Rd::Line);
    EXPECT_EQ(line, c.lines[0]) << c.what;
    u.close();
  }
}

TEST(TextUnits, OnlyRegularFilesOpenAndAByteOrderMarkIsNoText) {
  std::string dir = freshDir();
  TextUnit& u = unit(20);
  writeFile(dir + "/f", "one\n");
  // The path holds a NUL byte. Cut at the NUL it would name the existing file, yet it is reported
  // NotFound.
  EXPECT_EQ(u.openForReading(dir + "/f" + std::string(1, '\0')), Opened::NotFound);
  EXPECT_EQ(u.openForReading(dir), Opened::NotAFile);
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  // A FIFO is refused like a directory. The test can only finish if the check does not wait on the
  // pipe for a writer.
  EXPECT_EQ(u.openForReading(dir + "/fifo"), Opened::NotAFile);
  EXPECT_FALSE(u.isOpen());

  // Reading, stepping back and rewinding all start after the mark.
  writeFile(dir + "/bom", "\xEF\xBB\xBFone\ntwo\n");
  ASSERT_EQ(u.openForReading(dir + "/bom"), Opened::Ok);
  std::string line;
  EXPECT_EQ(u.readLine(line), Rd::Line);
  EXPECT_EQ(line, "one");
  EXPECT_TRUE(u.backspace());
  EXPECT_EQ(u.readLine(line), Rd::Line);
  EXPECT_EQ(line, "one");
  EXPECT_TRUE(u.rewind());
  EXPECT_EQ(u.readLine(line), Rd::Line);
  EXPECT_EQ(line, "one");
  // The first bytes of a mark alone are text.
  writeFile(dir + "/half", "\xEF\xBBx\n");
  ASSERT_TRUE(u.openExisting(dir + "/half"));
  EXPECT_EQ(u.readLine(line), Rd::Line);
  EXPECT_EQ(line, "\xEF\xBBx");
  u.close();
}

TEST(TextUnits, ATemporaryFileStandsUnderItsNameOnlyWhenCommitted) {
  std::string dir = freshDir();
  TextUnit& u = unit(21);
  writeFile(dir + "/out", "older\n");
  auto files = [&dir] {
    int n = 0;
    // Only regular files are counted, so the temporary file is seen next to the older one while
    // the unit is open.
    for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file();
    return n;
  };
  ASSERT_TRUE(u.createTemp(dir + "/out"));
  u.writeLine("abc");
  EXPECT_EQ(files(), 2);
  u.close();  // not committed: the older file stays, the temporary one goes
  EXPECT_EQ(readFile(dir + "/out"), "older\n");
  EXPECT_EQ(files(), 1);
  ASSERT_TRUE(u.createTemp(dir + "/out"));
  u.writeLine("abc");
  // commit puts the temporary file's contents under the given name, replacing the older file, and
  // closes the unit.
  EXPECT_TRUE(u.commit());
  EXPECT_FALSE(u.isOpen());
  // writeLine ends each line with CR LF, not a bare line feed.
  EXPECT_EQ(readFile(dir + "/out"), "abc\r\n");
  EXPECT_EQ(files(), 1);
}

TEST(TextUnits, WritesCrLfAndCloseDeleteRemoves) {
  std::string dir = freshDir();
  TextUnit& u = unit(21);
  ASSERT_TRUE(u.createReplace(dir + "/out"));
  u.writeLine("abc");
  // An empty line is written as a bare CR LF.
  u.writeLine("");
  EXPECT_TRUE(u.close());
  EXPECT_EQ(readFile(dir + "/out"), "abc\r\n\r\n");
  ASSERT_TRUE(u.createReplace(dir + "/out"));
  u.closeDelete();
  // After closeDelete the file cannot be opened, so nothing of it stays under the name.
  EXPECT_FALSE(std::ifstream(dir + "/out").good());
}

TEST(FreeForm, ItemsAndNumbers) {
  // Blanks and commas both separate items. A run of them, as ",,", yields no empty item.
  EXPECT_EQ(freeItems(" 1.1 0.9, 1.3 ,,x"), (std::vector<std::string>{"1.1", "0.9", "1.3", "x"}));
  struct Case {
    const char* item;
    std::optional<double> real;
    // parseFreeReal takes an exponent with E or D ("2.5D1" is 25). parseFreeInt takes only a sign
    // and digits, so "1e3" gives no whole number though its value is whole. A lone point or sign
    // is no number for either.
    std::optional<int> whole;
  } cases[] = {
      {"1900", 1900, 1900}, {"-5", -5, -5}, {"+3", 3, 3}, {"1900.5", 1900.5, {}}, {"1e3", 1000, {}},
      {"2.5D1", 25, {}},    {"abc", {}, {}}, {"3x", {}, {}}, {".", {}, {}},        {"-", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseFreeReal(c.item), c.real) << c.item;
    EXPECT_EQ(parseFreeInt(c.item), c.whole) << c.item;
  }
}

TEST(FreeForm, ConsoleSkipsEmptyLinesAndIgnoresTheRest) {
  // The script holds two blank lines, a line with two numbers and a line of text. askReal passes
  // both blank lines and takes 25, ignoring the 30 after it. askInt then gets "abc", returns no
  // value and does not ask again. The next askInt finds the script used up and ends the run.
  ScriptedConsole sc("\n   \n25 30\nabc\n");
  EXPECT_EQ(askReal(), 25.0);
  EXPECT_EQ(askInt(), std::nullopt);
  EXPECT_THROW(askInt(), RunEnd);  // the console is closed
}
