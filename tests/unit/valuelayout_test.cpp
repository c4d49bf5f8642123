// Values read under a layout text: its notation and the texts outside it,
// fields side by side and on over lines, failures that say where the read
// stopped; the count of free-form numbers; powers of ten in single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/textunit.hpp"
#include "platform/valuelayout.hpp"
#include "support/textfiles.hpp"

using namespace platform;
using testing_support::joinLines;
using testing_support::openText;

namespace {

constexpr int U = 31;

std::string nextLine() {
  std::string line;
  return unit(U).readLine(line) == Rd::Line ? line : "<none>";
}

}  // namespace

TEST(ValueLayoutText, NotationAndTextsOutsideIt) {
  struct Case {
    const char* text;
    bool valid;
    int repeat = 0;
    char type = ' ';
    int width = 0, decimals = 0;
  } cases[] = {
      {"(13F6.0)", true, 13, 'F', 6, 0},
      {"(F8.3)  ", true, 1, 'F', 8, 3},
      {" ( 2 0F 4 . 1 ) ", true, 20, 'F', 4, 1},
      {"(10I5)  ", true, 10, 'I', 5, 0},
      {"(10f8.3)", true, 10, 'F', 8, 3},
      {"(80F1.0)", true, 80, 'F', 1, 0},
      {"", false},           {"        ", false},  {"13F6.0", false},    {"(13F6.0", false},
      {"(13F6)", false},     {"(13I5.2)", false},  {"(0F6.0)", false},   {"(13F0.0)", false},
      {"(13F.0)", false},    {"(2(F4.0))", false}, {"(13E6.0)", false},  {"(F6.0,I2)", false},
      {"(5X,F6.0)", false},  {"(-1F6.0)", false},  {"(F6.-1)", false},   {"()", false},
      {"(9F10.0)", false},  // its fields reach past column 80
  };
  for (const auto& c : cases) {
    std::optional<ValueLayout> lay = parseValueLayout(c.text);
    ASSERT_EQ(lay.has_value(), c.valid) << '"' << c.text << '"';
    if (!lay) continue;
    EXPECT_EQ(lay->repeat, c.repeat) << c.text;
    EXPECT_EQ(lay->type, c.type) << c.text;
    EXPECT_EQ(lay->width, c.width) << c.text;
    EXPECT_EQ(lay->decimals, c.decimals) << c.text;
  }
}

TEST(ValueLayoutRead, FieldsSideBySideThenTheNextLine) {
  // Columns after r*w are not read; after the n-th value its line is done.
  openText(U, joinLines({"  12  34  56  99", "   7   8 999", "NEXT"}));
  std::vector<float> x(5, -1.0f);
  ValuesOutcome o = readUnderLayout(unit(U), "(3F4.0)", 5, x);
  EXPECT_EQ(o.status, ValuesRead::Ok);
  EXPECT_EQ(x, (std::vector<float>{12, 34, 56, 7, 8}));
  EXPECT_EQ(nextLine(), "NEXT");
}

TEST(ValueLayoutRead, ImpliedDecimalsWrittenPointsAndIntegerFields) {
  openText(U, joinLines({" 1234  1.5 -125     ", "  12 -34   5"}));
  std::vector<float> x(4);
  EXPECT_EQ(readUnderLayout(unit(U), "(4F5.2)", 4, x).status, ValuesRead::Ok);
  EXPECT_EQ(x, (std::vector<float>{12.34f, 1.5f, -1.25f, 0.0f}));
  std::vector<float> k(3);
  EXPECT_EQ(readUnderLayout(unit(U), "(3I4)", 3, k).status, ValuesRead::Ok);
  EXPECT_EQ(k, (std::vector<float>{12, -34, 5}));
}

TEST(ValueLayoutRead, FailuresSayWhereTheReadStopped) {
  struct Case {
    const char* layout;
    const char* text;
    int n;
    ValuesRead status;
    int count;
    const char* line;     // the line handed back
    const char* after;    // the line read next
  } cases[] = {
      // A short line counts as blank-padded: its third field reads as 0.
      {"(3F4.0)", "   1   2\n   3  4a   5\nrest\n", 5, ValuesRead::BadField, 4, "   3  4a   5", "rest"},
      {"(3F4.0)", "  12 12-\nrest\n", 3, ValuesRead::BadField, 1, "  12 12-", "rest"},
      {"(3I4)", " 1.5\nrest\n", 1, ValuesRead::BadField, 0, " 1.5", "rest"},
      // Numbers that single precision cannot hold: past its range, or made 0.
      {"(1F45.0)", "     4000000000000000000000000000000000000000\nrest\n", 1, ValuesRead::BadField, 0,
       "     4000000000000000000000000000000000000000", "rest"},
      {"(1F6.50)", "    12\nrest\n", 1, ValuesRead::BadField, 0, "    12", "rest"},
      {"(1F6.50)", "     0\nrest\n", 1, ValuesRead::Ok, 1, "", "rest"},
      {"(3F4.0)", "   1   2   3\n   4\n", 7, ValuesRead::Eof, 6, "", "<none>"},
      {"(3X4.0)", "   1\nrest\n", 1, ValuesRead::BadLayout, 0, "", "   1"},
      // No value to read: one line is passed over, and the layout is not looked at.
      {"(3X4.0)", "skipped\nrest\n", 0, ValuesRead::Ok, 0, "", "rest"},
      {"(3F4.0)", "skipped\nrest\n", -4, ValuesRead::Ok, 0, "", "rest"},
      {"(3F4.0)", "", 0, ValuesRead::Eof, 0, "", "<none>"},
  };
  for (const auto& c : cases) {
    openText(U, c.text);
    std::vector<float> x(8);
    ValuesOutcome o = readUnderLayout(unit(U), c.layout, c.n, x);
    EXPECT_EQ(o.status, c.status) << c.text;
    EXPECT_EQ(o.count, c.count) << c.text;
    EXPECT_EQ(o.line, c.line) << c.text;
    EXPECT_EQ(nextLine(), c.after) << c.text;
  }
}

TEST(ValueLayoutRead, KeepsWhatFitsAndReadsTheRest) {
  openText(U, joinLines({"   1   2   3", "   4   5", "NEXT"}));
  std::vector<float> x(2);
  ValuesOutcome o = readUnderLayout(unit(U), "(3F4.0)", 5, x);
  EXPECT_EQ(o.status, ValuesRead::Ok);
  EXPECT_EQ(o.count, 5);
  EXPECT_EQ(x, (std::vector<float>{1, 2}));
  EXPECT_EQ(nextLine(), "NEXT");
}

TEST(FreeNumbers, CountOverAsManyLinesAsItTakes) {
  openText(U, joinLines({"1.1 0.9, 1.3", "", "  0.8,1.0 77", "NEXT"}));
  std::vector<float> x(5);
  ValuesOutcome o = readFreeNumbers(unit(U), 5, x);
  EXPECT_EQ(o.status, ValuesRead::Ok);
  EXPECT_EQ(x, (std::vector<float>{1.1f, 0.9f, 1.3f, 0.8f, 1.0f}));
  EXPECT_EQ(nextLine(), "NEXT");

  openText(U, joinLines({"1 2", "3 x 5"}));
  o = readFreeNumbers(unit(U), 5, x);
  EXPECT_EQ(o.status, ValuesRead::BadField);
  EXPECT_EQ(o.count, 3);
  EXPECT_EQ(o.line, "3 x 5");

  openText(U, joinLines({"1 2", "3e39 4 5"}));
  o = readFreeNumbers(unit(U), 5, x);
  EXPECT_EQ(o.status, ValuesRead::BadField);
  EXPECT_EQ(o.count, 2);

  openText(U, joinLines({"1 2", "3"}));
  o = readFreeNumbers(unit(U), 5, x);
  EXPECT_EQ(o.status, ValuesRead::Eof);
  EXPECT_EQ(o.count, 3);
}

TEST(PowerOfTen, RepeatedSquaringInSinglePrecision) {
  struct Case {
    int e;
    float value;
  } cases[] = {{0, 1.0f}, {1, 10.0f}, {3, 1000.0f}, {10, 1e10f}, {-1, 1.0f / 10.0f}, {-3, 1.0f / 1000.0f}};
  for (const auto& c : cases) EXPECT_EQ(powerOfTen(c.e), c.value) << c.e;
  // 27 = 1 + 2 + 8 + 16: the squares 10, 100, 10^8 and 10^16, each rounded.
  const float e8 = 1e8f, e16 = e8 * e8;
  const float e27 = ((10.0f * 100.0f) * e8) * e16;
  EXPECT_EQ(powerOfTen(27), e27);
  EXPECT_EQ(powerOfTen(-27), 1.0f / e27);
  // Far out of range: an infinity and its reciprocal, no hang.
  EXPECT_TRUE(std::isinf(powerOfTen(999)));
  EXPECT_EQ(powerOfTen(-999), 0.0f);
}
