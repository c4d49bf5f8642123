// A whole run on a virtual screen, and the comparisons of what it read and wrote.
#include "screen_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "session.hpp"

namespace testing_support {

// The data file and the others are written before the run starts, and both files are read back
// only after the run has ended, so each ReadBack shows what the run left on disk; the corrected
// file is looked for under the data file's name with "_COR" appended.
Drive::Drive(const std::string& file, const std::string& script, const std::string& text, const char* dtype,
             const OnScreen& on, std::map<std::string, std::string> env, int timeoutSeconds,
             const std::map<std::string, std::string>& others) {
  const std::string dir = freshDir();
  writeFile(dir + "/" + file, text);
  for (const auto& [name, bytes] : others) writeFile(dir + "/" + name, bytes);
  run = runSessionOnScreen(script, dir, std::move(env), timeoutSeconds, on);
  lines = splitLines(run.out);
  original = readBack(dir + "/" + file, dtype);
  corrected = readBack(dir + "/" + file + "_COR", dtype);
}

// Removes the run's folder and everything in it, the corrected file included, so nothing in it can
// be read again once the object is gone.
Drive::~Drive() { std::filesystem::remove_all(run.dir); }

void expectCleanEnd(const Drive& r) {
  ASSERT_TRUE(screenUp(r.run));
  EXPECT_FALSE(r.run.timedOut);
  EXPECT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_TRUE(r.run.out.ends_with(" HASTA LA BYE BYE, BABY!\n\n")) << r.run.out;
  // ReadBack::end is set when READALL ended the run, which is what happens here when the corrected
  // file could not be read.
  ASSERT_FALSE(r.corrected.end.has_value()) << "no corrected file";
}

// The identifiers must match in full before anything else is compared, since the loop indexes
// first, last and milli of both by the same k.
void expectSameExcept(const ReadBack& a, const ReadBack& b, std::vector<std::size_t> except) {
  ASSERT_EQ(a.ids, b.ids);
  for (std::size_t k = 0; k < a.ids.size(); ++k) {
    if (std::find(except.begin(), except.end(), k) != except.end()) continue;
    EXPECT_EQ(a.first[k], b.first[k]) << a.ids[k];
    EXPECT_EQ(a.last[k], b.last[k]) << a.ids[k];
    EXPECT_EQ(a.milli[k], b.milli[k]) << a.ids[k];
  }
}

// `at` must be a valid index: {5, 6, 7} with `at` 1 gives {5, 7}.
std::vector<long> without(std::vector<long> v, std::size_t at) {
  v.erase(v.begin() + static_cast<long>(at));
  return v;
}

// Each search resumes one line past the last hit; lines.at throws when a match has fewer than
// three lines after it.
std::vector<std::string> failureLines(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (int at = findPrefix(lines, prefix); at >= 0; at = findPrefix(lines, prefix, at + 1)) {
    found.push_back(lines[static_cast<std::size_t>(at)]);
    EXPECT_EQ(lines.at(static_cast<std::size_t>(at) + 3), kMenu);
  }
  return found;
}

}  // namespace testing_support
