#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzing {

// One fuzz input run the way its target runs it: the bytes become a data file
// on unit 10 and the console reads a script. A fatal end of the run (RunEnd)
// is a normal outcome. A fault traps: a broken internal bound, a value outside
// the rows of its series, a reader that neither reads a line nor stops, or
// number reading that disagrees with itself.
using Target = void (*)(const std::uint8_t* data, std::size_t size);

// READALL over one layout's reader, the year alignment, the spline pass and
// the corrected file, which must read back the same as far as its layout
// carries the values:
//   tucson: TRRW (first byte "I" for "IR", anything else "MR");
//   rinfrn: RINFRN ("CR"); cdf: CDF ("CD", written back by WRCDF).
void tucson(const std::uint8_t* data, std::size_t size);
void rinfrn(const std::uint8_t* data, std::size_t size);
void cdf(const std::uint8_t* data, std::size_t size);
// DATAR and DATR called in turn until the file gives no further series.
void datar(const std::uint8_t* data, std::size_t size);
void datr(const std::uint8_t* data, std::size_t size);
// DATFMT on the file.
void datfmt(const std::uint8_t* data, std::size_t size);
// Fixed-column and free-form number reading on every line of the file, and
// the console's free-form reads with the file as the typed input.
void numbers(const std::uint8_t* data, std::size_t size);
// Values under a layout text: line 1 holds the count (columns 1-8) and the
// layout text (from column 9); the values follow, read under the layout and
// again in free form.
void valueLayout(const std::uint8_t* data, std::size_t size);

// The whole dialogue on a fixed file of three series (one over all 2000 rows of
// the table) with the bytes as the typed answers: whatever corrections they
// make, every series keeps to its own rows, and a corrected file reads back.
void dialogue(const std::uint8_t* data, std::size_t size);

struct Named {
  const char* name;
  Target run;
};
// Every target by its name.
const std::vector<Named>& targets();
Target target(const std::string& name);

}  // namespace fuzzing
