// One libFuzzer target; FUZZ_TARGET names its harness.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FUZZ_TARGET(data, size);
  return 0;
}
