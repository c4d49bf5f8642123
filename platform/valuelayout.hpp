#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/textline.hpp"
#include "platform/textunit.hpp"

namespace platform {

// Formatted input under a layout known only at run time.
//
// A value layout text is "(" [r] letter w ["." d] ")": r fields of w columns side
// by side from column 1 of every line, each an F field (a real with d implied
// decimal places) or an I field (an integer). Blanks anywhere in the text count
// as nothing; the letter may be written in either case.
struct ValueLayout {
  int repeat = 1;
  char type = 'F';  // 'F' or 'I'
  int width = 1;
  int decimals = 0;
  // Field j of a line (j = 1 to repeat).
  constexpr Cols field(int j) const { return {(j - 1) * width + 1, width}; }
};

// The layout that a text describes; empty when it is not one field group of
// that form, or when its fields reach past column `columns` of a line.
std::optional<ValueLayout> parseValueLayout(std::string_view text, int columns = 80);

enum class ValuesRead {
  Ok,
  BadLayout,  // the layout text is not a valid layout; no line was read
  BadField,   // a field or item did not read as a number
  Eof,        // the file ended before the last value
};

struct ValuesOutcome {
  ValuesRead status = ValuesRead::Ok;
  int count = 0;     // values read before the read stopped
  std::string line;  // BadField: the line that holds the bad field, as read
};

// Reads n values from the lines after the current one under the layout text:
// field 1 to r of a line, then field 1 of the next line; after the n-th value
// the rest of its line is not read. n <= 0 reads no value (and needs no valid
// layout) but passes over one line. Values are stored in `out` as far as it has
// room; the rest are read and dropped, so the unit always ends up after the
// series. A line that cannot be read ends the run (readFailure). A number that
// single precision cannot hold (past its range, or one that would become 0) is
// a field that does not read.
ValuesOutcome readUnderLayout(TextUnit& u, std::string_view layoutText, int n, std::span<float> out);

// Reads n numbers in free form (separated by blanks or commas) from the lines
// after the current one, over as many lines as they take; empty lines are
// passed over and the rest of the line of the n-th number is not read. Lines are
// taken at their full length: one longer than LINE_KEEP columns ends the run as
// a read error. Storage, n <= 0 and read errors as for readUnderLayout.
ValuesOutcome readFreeNumbers(TextUnit& u, int n, std::span<float> out);

// 10 to the power e in single precision: 10^|e| by repeated squaring, each
// product rounded to single precision, and for a negative e its reciprocal.
float powerOfTen(int e);
// True when the scale factor, or one of the values (finite as read) times it,
// goes past single precision, or takes a value that is not 0 to 0.
bool lostWhenScaled(std::span<const float> values, float scale);

}  // namespace platform
