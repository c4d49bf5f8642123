// The console input of whole runs as step lists, and the steps that many runs
// share: layout answers, picks, ring corrections and the end of a run.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace testing_support {

// The console input of a whole run as a step list: the answers in the order
// in which the prompts ask for them, one a line with what it does beside it.
//   typed(Steps{name,  // file name
//               "",    // Tucson measurements: yes
//               ...})
struct Steps : std::vector<std::string> {
  using std::vector<std::string>::vector;
  // These steps, then those.
  friend Steps operator+(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

// The steps as typed: each answer ended by a line feed.
inline std::string typed(const Steps& steps) {
  std::string text;
  for (const std::string& answer : steps) text += answer + "\n";
  return text;
}

// The first `count` steps.
inline Steps firstSteps(const Steps& steps, std::size_t count) {
  return Steps(steps.begin(), steps.begin() + static_cast<long>(count));
}

// Answers at the layout prompt.
inline const Steps TUCSON_GUESS = {""};        // Return: the guess of a Tucson layout taken
inline const Steps COMPACT_GUESS = {"y"};      // the guess of the compact layout taken
inline const Steps MEASUREMENTS_MENU = {"1"};  // Tucson measurements, from the format menu
inline const Steps CRU_MENU = {"3"};           // the CRU layout, from the format menu

// At the selection prompt: the end of the run.
inline const Steps WRITE_AND_LEAVE = {"",   // no pick: the corrected file is written
                                      ""};  // Return after the farewell

// At the selection prompt: series `number` picked alone and drawn.
inline Steps pickAlone(int number) {
  return {std::to_string(number),  // pick it
          "",                      // end of the selection
          ""};                     // HIT RETURN TO CONTINUE: the plot is drawn
}

// At the menu of a plot: on to the examination prompt, a ring correction in
// the `pick`-th series picked, and on from the redrawn plot's menu to the
// selection prompt.
inline Steps correction(const std::string& option, int pick, int year, const std::string& shift) {
  return {"c",                   // continue at the plot options menu
          option,                // d: delete a ring, i: insert one
          std::to_string(pick),  // in the pick of this number
          std::to_string(year),  // in this year
          shift,                 // A: the years after it move, B: those before
          "c"};                  // continue at the redrawn plot's menu
}

// From the file name to the end without a correction.
inline Steps readAndWrite(const std::string& name, const Steps& layout = TUCSON_GUESS) {
  return Steps{name} + layout +  // file name, layout
         Steps{"n"} +             // no spline
         WRITE_AND_LEAVE;
}

}  // namespace testing_support
