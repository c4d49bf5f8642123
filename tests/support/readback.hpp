// A file read back through READALL into plain values, for comparing what runs
// read and wrote.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/runend.hpp"
#include "series/table.hpp"

namespace testing_support {

// What READALL made of a file, in plain values: every series with its
// identifier, years and values in thousandths (rounded), and the console text.
struct ReadBack {
  std::vector<std::string> ids;
  std::vector<int> first, last;
  std::vector<std::vector<long>> milli;
  int spanFirst = 0, spanLast = 0;
  std::string transcript;
  std::optional<platform::RunEnd> end;  // set when the run ended inside READALL
  const ringex::Grid* table = nullptr;   // the series table as READALL left it (until the next read)
};

// Opens `path` on unit 10 and reads it with READALL under the type code.
ReadBack readBack(const std::string& path, const char* dtype = "MR");

}  // namespace testing_support
