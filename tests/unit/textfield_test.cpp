// The text-field routines LENSTR, BLANK and MKIFMT, and the menu that asks for
// the layout of a data file.
#include <gtest/gtest.h>

#include "examine/examine.hpp"
#include "platform/runend.hpp"
#include "series/field.hpp"
#include "support/scripted.hpp"

using namespace ringex;

// Each case starts the position at `start` so a case can tell a set result from an untouched one;
// by these cases mode 2 gives the last non-blank column ("  ab      " gives 4), mode 1 the column
// before the first blank, and mode 3 the column before the point ("12.5" gives 2).
TEST(Lenstr, AllModes) {
  struct Case {
    std::string text;
    int mode, start, expected;
  } cases[] = {
      {"ca533.rwl" + std::string(31, ' '), 2, -1, 9},
      {std::string(40, ' '), 2, -1, 0},
      {std::string(40, 'x'), 2, -1, 40},
      {"  ab      ", 2, -1, 4},
      {"12.5      ", 3, -1, 2},
      {"abcde", 3, 77, 77},        // neither blank nor point: unchanged
      {"ab cd", 1, -1, 2},
      {"abcde", 1, -1, 5},
      {"ab cd", 7, -1, 2},
      {"", 2, 5, 5},               // an empty text leaves the position as it was
      {"", 1, 5, 5},
      {"a.\tb", 2, -1, 4},         // a tab counts as a character
  };
  for (const auto& c : cases) {
    int npos = c.start;
    LENSTR(c.text, npos, c.mode);
    EXPECT_EQ(npos, c.expected) << '"' << c.text << "\" mode " << c.mode;
  }
}

// A Field keeps its width when blanked: eight characters stay as eight blanks, and an empty string
// or zero-width field stays empty.
TEST(Blank, FillsTheFieldWithBlanks) {
  Field<8> id("ABC12345");
  BLANK(id);
  EXPECT_EQ(id.str(), std::string(8, ' '));
  std::string empty;
  BLANK(empty);
  EXPECT_TRUE(empty.empty());
  Field<0> none;
  BLANK(none);
  EXPECT_EQ(none.size(), 0);
}

// For "   15     " MKIFMT shifts the digits to column 1 and writes "(I2)", which readIntLayout
// reads as 15; an all-blank field gets "(I0)" and reads as no value.
TEST(Mkifmt, LeftJustifiesAndBuildsTheWidth) {
  struct Case {
    std::string in, out, fmt;
    std::optional<int> value;
  } cases[] = {
      {"7         ", "7         ", "(I1)      ", 7},
      {"   15     ", "15        ", "(I2)      ", 15},
      {"1234567890", "1234567890", "(I10)     ", 1234567890},
      {"          ", "          ", "(I0)      ", std::nullopt},
      {" 1 2      ", "1         ", "(I2)      ", 1},   // blank, 1, blank, 2: width 2 reads "1 "
      {"4 5       ", "4 5       ", "(I2)      ", 4},   // no leading blank: unchanged, "4 " reads 4
      {"004       ", "004       ", "(I3)      ", 4},
      {"3x        ", "3x        ", "(I2)      ", std::nullopt},
  };
  for (const auto& c : cases) {
    // The format starts as ten '?' so the expected value also checks that MKIFMT pads the rest
    // with blanks.
    std::string str = c.in, fmt(10, '?');
    MKIFMT(str, fmt);
    EXPECT_EQ(str, c.out) << '"' << c.in << '"';
    EXPECT_EQ(fmt, c.fmt) << '"' << c.in << '"';
    EXPECT_EQ(readIntLayout(str, fmt), c.value) << '"' << c.in << '"';
  }
}

// A rejected answer shows the menu again: "0\n5\n12\n-1\n2\n" shows it five times, four refusals
// and then the accepted 2.
TEST(FormatMenu, AsksUntilANumberFromOneToFour) {
  struct Case {
    const char* script;
    int choice;
    int menus;  // how often the menu was shown
  } cases[] = {
      {"1\n", 1, 1},         {"2\n", 2, 1},      {"3\n", 3, 1},    {"4\n", 4, 1},  {"  2\n", 2, 1},
      {"+3\n", 3, 1},        {"03\n", 3, 1},     {"004\n", 4, 1},  {"0\n5\n12\n-1\n2\n", 2, 5},
      {"H\nh\nx\n1x\n\n1\n", 1, 6},              {" /\n4\n", 4, 2},
  };
  for (const auto& c : cases) {
    testing_support::ScriptedConsole sc(c.script);
    int choice = 0;
    FMTMENU(choice);
    EXPECT_EQ(choice, c.choice) << c.script;
    const std::string t = sc.transcript();
    int menus = 0;
    // Each header found counts one display of the menu, so a redisplay after a bad answer raises
    // the count.
    for (std::size_t p = 0; (p = t.find("Tree-ring measurement types", p)) != std::string::npos; ++p) ++menus;
    EXPECT_EQ(menus, c.menus) << c.script;
  }
}

// A leading '/' throws RunEnd with status 0 and no wait for Return, so FMTMENU never returns and
// the transcript ends at the prompt.
TEST(FormatMenu, SlashEndsTheRunAtOnceAndTheLinesStandInTheirColumns) {
  testing_support::ScriptedConsole sc("/whatever\n");
  int choice = 0;
  try {
    FMTMENU(choice);
    FAIL() << "the menu returned";
  } catch (const platform::RunEnd& end) {
    EXPECT_FALSE(end.waitForReturn);
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(sc.transcript(),
            "\n"
            "     Tree-ring measurement types (/ to exit, H for help):\n"
            "     Raw measurements  (TUCSON format)      1\n"
            "     Tree-ring indices (TUCSON format)      2\n"
            "     Enter your data format type       ==>  ");
}
