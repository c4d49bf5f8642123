// Whole runs of the binary with every plot window on a virtual screen and
// dismissed, the data file and its corrected file read back to compare.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "support/readback.hpp"
#include "support/xscreen.hpp"

namespace testing_support {

// A whole run on a screen of its own over the data file `file`, written from
// `text` into a fresh folder beside the `others` (name and bytes), with the
// windows dismissed and the binary started as `on` says. The file and its
// corrected file are read back under the type code; the folder goes with the
// object.
struct Drive {
  Drive(const std::string& file, const std::string& script, const std::string& text, const char* dtype = "MR",
        const OnScreen& on = {}, std::map<std::string, std::string> env = {}, int timeoutSeconds = 60,
        const std::map<std::string, std::string>& others = {});
  ~Drive();
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  ScreenSession run;
  std::vector<std::string> lines;
  ReadBack original, corrected;
};

// The run ended at its own end with the corrected file written.
void expectCleanEnd(const Drive& r);
// Every series of `b` as in `a`, except those at the places in `except`.
void expectSameExcept(const ReadBack& a, const ReadBack& b, std::vector<std::size_t> except);
// The values without the one at `at`.
std::vector<long> without(std::vector<long> v, std::size_t at);

// What the run says when a drawing fails, and the plot options menu that
// follows it, as it follows a dismissed window.
inline const std::string kFailed = "             *** The drawing failed: ";
inline const std::string kMenu = std::string(15, ' ') + "|************* plot options menu *************|";
// The lines that start with `prefix`, each of them followed by the menu.
std::vector<std::string> failureLines(const std::vector<std::string>& lines, const std::string& prefix);

}  // namespace testing_support
