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

// READALL over TRRW (first byte: "I" for "IR", anything else "MR"), the year alignment, the
// spline pass and the corrected file, which must read back the same.
void tucson(const std::uint8_t* data, std::size_t size);
// DATFMT on the file.
void datfmt(const std::uint8_t* data, std::size_t size);
// Fixed-column and free-form number reading on every line of the file, and
// the console's free-form reads with the file as the typed input.
void numbers(const std::uint8_t* data, std::size_t size);

struct Named {
  const char* name;
  Target run;
};
// Every target by its name.
const std::vector<Named>& targets();
Target target(const std::string& name);

}  // namespace fuzzing
