// One libFuzzer target; FUZZ_TARGET names its harness.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::Target run = fuzzing::target(FUZZ_TARGET);
  if (run == nullptr) std::abort();
  run(data, size);
  return 0;
}
