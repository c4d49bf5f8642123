// Inputs that once broke a reader, replayed through the fuzz harness of their
// target (tests/fixtures/fuzz/<target>/): each must end soundly, as a normal
// run or a fatal end of the run with its message.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/harness.hpp"
#include "support/session.hpp"

namespace fs = std::filesystem;

TEST(FuzzRegressions, EveryKeptInputRunsSoundly) {
  const fs::path root = testing_support::fixturePath("fuzz");
  int replayed = 0;
  for (const auto& dir : fs::directory_iterator(root)) {
    if (!dir.is_directory()) continue;
    const fuzzing::Target run = fuzzing::target(dir.path().filename().string());
    ASSERT_NE(run, nullptr) << "no fuzz target " << dir.path();
    for (const auto& file : fs::directory_iterator(dir.path())) {
      SCOPED_TRACE(file.path().string());
      const std::string bytes = testing_support::readFile(file.path().string());
      run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
}
